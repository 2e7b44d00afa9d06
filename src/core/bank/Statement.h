#pragma once
#include <QByteArray>
#include <QDate>
#include <QString>
#include <vector>
#include "core/store/Money.h"

namespace clb::bank {

// Bounds on what a statement file may make the program read.
struct Limits {
    qint64 maxFileBytes = 64LL * 1024 * 1024;
    int maxLineChars = 64 * 1024;      // one CSV record or OFX line
    int maxLines = 1000000;            // movements of one file
    int maxFieldChars = 4096;          // one description, name or reference
};

// One movement as the bank's file tells it, before the archive is looked at.
struct StatementLine {
    int riga = 0;                  // where it is in the file: line (CSV, OFX) or entry (CAMT)
    QDate data;                    // booking date
    QDate valuta;                  // value date; invalid when the file gives none
    store::Money importo;          // signed: positive comes in
    QString descrizione;
    QString controparte;
    QString iban;                  // the counterparty's account
    QString riferimento;           // the bank's own reference; empty when the format has none
    bool storno = false;           // a reversal of an earlier entry
    QString chiave;                // the key against importing twice (assignKeys)

    int tipo() const { return importo < store::Money() ? 1 : 0; }   // 0 Entrata, 1 Uscita
};

struct Statement {
    QString formato;               // "CAMT.053.001.02", "OFX 1", "OFX 2", "CSV"
    QString iban;                  // the account the file belongs to, when it says
    QString valuta;                // currency of the amounts
    std::vector<StatementLine> lines;
};

// A file read, or the Italian reason it could not be.
struct Reading {
    Statement statement;
    QString error;
    bool ok() const { return error.isEmpty(); }
    static Reading failed(const QString& message)
    {
        Reading r;
        r.error = message;
        return r;
    }
};

// Sets every line's key: "R:" and the bank's reference when there is one;
// else "K:" with date, amount, a digest of the text and a counter of the
// same date, amount and text met earlier in the file, so two identical
// coffees on one day stay two movements. Unique within one account.
void assignKeys(Statement& s);

// Upper case, single spaces, no accents: the form texts are compared in.
QString foldText(const QString& text);
// "IT60 x054..." to "IT60X054...": upper case, no blanks.
QString compactIban(const QString& text);

// Bytes to text: UTF-8 with or without BOM when they are valid UTF-8, else
// Windows-1252 (the one other encoding banks' exports use).
QString decodeText(const QByteArray& bytes, bool* wasUtf8 = nullptr);
QString decodeWindows1252(const QByteArray& bytes);

} // namespace clb::bank
