#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>
#include "core/analysis/PeriodSummary.h"

namespace clb::store {
class AppPaths;
}
namespace clb::analysis {

// "RIEPILOGO RELATIVO AL MESE: GENNAIO 2026" / "RIEPILOGO RELATIVO ALL'ANNO: 2026".
QString TitoloRiepilogo(int year, int period);

// An amount with the pattern "0.00" and the decimal comma: "-80,00", "1234,50".
QString importoTesto(store::Money m);

// The contact lines of the balance data: code, tab, name, tab, total.
QStringList RigheAnagrafiche(const std::vector<RigaAnagrafica>& rows);

// The lines of the text export for the setting export_pers: 0 the account
// list, 1 the balance data (accounts, then contacts); any other value gives
// no lines at all (nothing is written).
QStringList righeEsportaTesto(const Riepilogo& r, int exportPers);

// The file's bytes: UTF-8 without byte-order mark, every line ended by CR LF.
QByteArray testoFile(const QStringList& lines);

// Where the balance data goes: "DatiBilancioDaContalibro.txt" in the program folder.
QString fileDatiBilancio(const store::AppPaths& paths);

// Writes the bytes, replacing the file; false with *error set on failure.
bool scriviTesto(const QString& path, const QByteArray& bytes, QString* error);

} // namespace clb::analysis
