#pragma once
#include <QJsonObject>
#include <QString>

namespace clb::bank {

// How a bank's CSV export is laid out. Guessed from the file, corrected by
// the user, saved by name and proposed again for a file of the same shape.
struct CsvProfile {
    enum class DateOrder { GiornoMeseAnno = 0, MeseGiornoAnno = 1, AnnoMeseGiorno = 2 };
    enum class Encoding { Utf8 = 0, Windows1252 = 1 };

    QString nome;                  // empty while not saved
    QString forma;                 // the shape it is proposed for (separator and header)
    QChar separatore = QLatin1Char(';');
    bool virgolaDecimale = true;
    DateOrder ordineData = DateOrder::GiornoMeseAnno;
    Encoding codifica = Encoding::Utf8;
    int righeDaSaltare = 0;        // records before the header (or the first movement)
    bool intestazione = true;      // a header record follows the skipped ones
    // Columns from 0; -1 when the file has none. An amount is either one
    // signed column or "Dare" (out) and "Avere" (in).
    int colData = -1;
    int colValuta = -1;
    int colImporto = -1;
    int colDare = -1;
    int colAvere = -1;
    int colDescrizione = -1;
    int colControparte = -1;
    int colIban = -1;
    int colRiferimento = -1;

    bool usable() const { return colData >= 0 && (colImporto >= 0 || colDare >= 0 || colAvere >= 0); }
    QJsonObject toJson() const;
    static CsvProfile fromJson(const QJsonObject& o);
    bool operator==(const CsvProfile&) const = default;
};

QString dateOrderName(CsvProfile::DateOrder o);   // "gg/mm/aaaa", ...

} // namespace clb::bank
