/*
 * Converts a CsvProfile to and from a JSON object whose keys mirror its fields, and names a date
 * order for messages. Reading back is lenient: a missing or malformed value falls back to the
 * struct's default or is clamped into range. A partial or hand-edited file therefore still yields
 * a profile, though it may not be usable(). A profile whose columns are all below 1000 comes back
 * equal to the one written.
 */
#include "core/bank/CsvProfile.h"
#include <algorithm>

namespace clb::bank {

namespace {

// A missing or non-integer value gives -1 through toInt's fallback, and so does anything negative
// or 1000 and above; for example 1500 reads as -1, meaning the file has no such column.
int column(const QJsonObject& o, const char* key)
{
    const int v = o.value(QLatin1String(key)).toInt(-1);
    return v >= 0 && v < 1000 ? v : -1;
}

} // namespace

QJsonObject CsvProfile::toJson() const
{
    return {
        {QStringLiteral("nome"), nome},
        {QStringLiteral("forma"), forma},
        {QStringLiteral("separatore"), QString(separatore)},
        {QStringLiteral("virgola_decimale"), virgolaDecimale},
        {QStringLiteral("ordine_data"), int(ordineData)},
        {QStringLiteral("codifica"), int(codifica)},
        {QStringLiteral("righe_da_saltare"), righeDaSaltare},
        {QStringLiteral("intestazione"), intestazione},
        {QStringLiteral("col_data"), colData},
        {QStringLiteral("col_valuta"), colValuta},
        {QStringLiteral("col_importo"), colImporto},
        {QStringLiteral("col_dare"), colDare},
        {QStringLiteral("col_avere"), colAvere},
        {QStringLiteral("col_descrizione"), colDescrizione},
        {QStringLiteral("col_controparte"), colControparte},
        {QStringLiteral("col_iban"), colIban},
        {QStringLiteral("col_riferimento"), colRiferimento},
    };
}

CsvProfile CsvProfile::fromJson(const QJsonObject& o)
{
    CsvProfile p;
    p.nome = o.value(QLatin1String("nome")).toString();
    p.forma = o.value(QLatin1String("forma")).toString();
    const QString sep = o.value(QLatin1String("separatore")).toString();
    // A separator stored with any length other than one character is ignored, and the default ';'
    // is kept.
    if (sep.size() == 1)
        p.separatore = sep[0];
    p.virgolaDecimale = o.value(QLatin1String("virgola_decimale")).toBool(true);
    // Clamping keeps the enum cast within its enumerators: a stored 7 becomes 2 (AnnoMeseGiorno)
    // and -3 becomes 0.
    p.ordineData = DateOrder(std::clamp(o.value(QLatin1String("ordine_data")).toInt(0), 0, 2));
    p.codifica = Encoding(std::clamp(o.value(QLatin1String("codifica")).toInt(0), 0, 1));
    // A negative count becomes 0, and anything above 1000 is capped at 1000.
    p.righeDaSaltare = std::clamp(o.value(QLatin1String("righe_da_saltare")).toInt(0), 0, 1000);
    p.intestazione = o.value(QLatin1String("intestazione")).toBool(true);
    p.colData = column(o, "col_data");
    p.colValuta = column(o, "col_valuta");
    p.colImporto = column(o, "col_importo");
    p.colDare = column(o, "col_dare");
    p.colAvere = column(o, "col_avere");
    p.colDescrizione = column(o, "col_descrizione");
    p.colControparte = column(o, "col_controparte");
    p.colIban = column(o, "col_iban");
    p.colRiferimento = column(o, "col_riferimento");
    return p;
}

QString dateOrderName(CsvProfile::DateOrder o)
{
    switch (o) {
    case CsvProfile::DateOrder::GiornoMeseAnno: return QStringLiteral("gg/mm/aaaa");
    case CsvProfile::DateOrder::MeseGiornoAnno: return QStringLiteral("mm/gg/aaaa");
    case CsvProfile::DateOrder::AnnoMeseGiorno: return QStringLiteral("aaaa-mm-gg");
    }
    // Reached only for a value outside the three enumerators, such as one cast from an unchecked
    // int, and gives an empty name.
    return QString();
}

} // namespace clb::bank
