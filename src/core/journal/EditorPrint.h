#pragma once
#include <QMap>
#include <QString>
#include <QVariantMap>
#include "core/store/Database.h"

namespace clb::journal {
struct Movement;
struct Transfer;

// What an editor prints: the layout (built-in name and the custom file that
// replaces it when present beside the program), the texts put into the
// layout's named boxes, and the one data row.
struct PrintSheet {
    QString builtinName;          // ":/reports/<name>.json"
    QString customFileName;       // beside the program
    QMap<QString, QString> texts; // box name -> text; missing boxes are skipped
    QVariantMap row;              // the one row of the data set "dati"
};

// The firm's name and town as the sheets head them (masterdata::Company reads them).
struct Firm {
    QString denominazione;
    QString citta;
};

// The movement sheet over the movement as shown, unsaved edits included. An
// empty firm name prints as "Movimento".
PrintSheet movementSheet(const Firm& firm, const Movement& m, const QString& conto, const QString& categoria,
                         const QString& controparte);
// The transfer sheet; an empty firm name stays empty.
PrintSheet transferSheet(const Firm& firm, const Transfer& t, const QString& contoPrelievo,
                         const QString& contoDeposito);

} // namespace clb::journal
