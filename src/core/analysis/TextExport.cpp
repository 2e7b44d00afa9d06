/*
 * Builds the plain-text export of a summary and writes it to a file. righeEsportaTesto makes
 * tab-separated lines with importoTesto's comma-decimal amounts, testoFile joins them with CRLF
 * endings into UTF-8 bytes, and scriviTesto writes those bytes to a path such as
 * fileDatiBilancio's.
 */
#include "core/analysis/TextExport.h"
#include "core/store/OutputFile.h"
#include <cstdlib>
#include "core/store/AppPaths.h"
#include "core/store/Periods.h"

namespace clb::analysis {

QString TitoloRiepilogo(int year, int period)
{
    // Only periods 1..12 name a month. Period 0, or any other value, gives the year title.
    if (period >= 1 && period <= 12)
        return QStringLiteral("RIEPILOGO RELATIVO AL MESE: ") + store::summaryPeriodCaptions().at(period)
            + QLatin1Char(' ') + QString::number(year);
    return QStringLiteral("RIEPILOGO RELATIVO ALL'ANNO: ") + QString::number(year);
}

QString importoTesto(store::Money m)
{
    // The sign is written separately from the absolute value, so a value below one unit keeps its
    // minus. For example, cents = -5 gives a = 5, then "-0,05", whereas -5 / 100 would print as 0.
    const std::int64_t cents = m.rounded2().units() / 100;
    const std::int64_t a = std::llabs(cents);
    return QString::asprintf("%s%lld,%02lld", cents < 0 ? "-" : "", static_cast<long long>(a / 100),
                             static_cast<long long>(a % 100));
}

QStringList RigheAnagrafiche(const std::vector<RigaAnagrafica>& rows)
{
    QStringList out;
    out.reserve(qsizetype(rows.size()));
    for (const RigaAnagrafica& r : rows)
        out << r.codice + QLatin1Char('\t') + r.denominazione + QLatin1Char('\t') + importoTesto(r.saldo);
    return out;
}

// With 0, the list holds the account table with five columns. With 1, it holds accounts with an
// empty code column (hence the leading tab) followed by the contacts. Any other value gives an
// empty list.
QStringList righeEsportaTesto(const Riepilogo& r, int exportPers)
{
    QStringList out;
    if (exportPers == 0) {
        out << QStringLiteral("Descrizione\tSaldoPreedente\tEntrate\tUscite\tSaldo");
        for (const RigaConto& c : r.VTRiepilogoConti)
            out << c.nome_conto + QLatin1Char('\t') + importoTesto(c.saldo_precedente) + QLatin1Char('\t')
                    + importoTesto(c.entrate) + QLatin1Char('\t') + importoTesto(c.uscite) + QLatin1Char('\t')
                    + importoTesto(c.saldo);
    } else if (exportPers == 1) {
        out << QStringLiteral("Codice\tDescrizione\tSaldo");
        for (const RigaConto& c : r.VTRiepilogoConti)
            out << QLatin1Char('\t') + c.nome_conto + QLatin1Char('\t') + importoTesto(c.saldo);
        out << RigheAnagrafiche(r.VTRiepilogoAnagrafiche);
    }
    return out;
}

// Every line, the last included, ends with CRLF, and an empty list gives empty bytes.
QByteArray testoFile(const QStringList& lines)
{
    QByteArray out;
    for (const QString& l : lines)
        out += l.toUtf8() + "\r\n";
    return out;
}

QString fileDatiBilancio(const store::AppPaths& paths)
{
    return paths.file(QStringLiteral("DatiBilancioDaContalibro.txt"));
}

bool scriviTesto(const QString& path, const QByteArray& bytes, QString* error)
{
    // The rule of every output file: a failed write leaves the old file as it was.
    return store::writeOutputFile(path, bytes, error);
}

} // namespace clb::analysis
