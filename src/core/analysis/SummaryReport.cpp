/*
 * Turns the period summary's tables into what the printouts read, and supplies the names and the
 * basis line that go with them. summaryReportData copies each of the five result tables row by row
 * into a named data set whose columns follow the struct's fields, with amounts as two-decimal
 * numbers and invalid dates as nulls, plus the TITOLO and BASE variables. competenceLeftOut
 * queries the movements itself to measure what the competence basis leaves out of the categories,
 * and summaryBasis turns that measure into the sentence meant for BASE.
 */
#include "core/analysis/SummaryReport.h"
#include "core/store/Database.h"
#include "core/store/Periods.h"

using namespace Qt::StringLiterals;

namespace clb::analysis {

namespace {

// Amounts go to the printouts as numbers (two decimals at most), which the
// report sums add up exactly.
QVariant money(store::Money m) { return m.rounded2().toDouble(); }
// An invalid date, such as a competence date while the competence analysis is off, becomes a null
// variant, so the printout shows an empty cell rather than an invalid date.
QVariant date(const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(); }

} // namespace

// Each kind names its built-in layout resource. The empty string after the switch is reached only
// by a value outside the enumeration, such as an integer cast to StampaKind.
QString layoutName(StampaKind k)
{
    switch (k) {
    case StampaKind::Completo: return QStringLiteral("riepilogo_completo");
    case StampaKind::Conti: return QStringLiteral("riepilogo_conti");
    case StampaKind::CategorieSintetica: return QStringLiteral("riepilogo_categorie_sintetica");
    case StampaKind::Anagrafiche: return QStringLiteral("riepilogo_anagrafiche");
    case StampaKind::SaldoGiornaliero: return QStringLiteral("riepilogo_saldo_giornaliero");
    case StampaKind::CategorieDettagliata: return QStringLiteral("riepilogo_categorie_dettagliata");
    }
    return {};
}

// The names the preview proposes for the saved PDF, one per kind. A value outside the enumeration
// gives an empty name.
QString pdfName(StampaKind k)
{
    switch (k) {
    case StampaKind::Completo: return QStringLiteral("Riepilogo completo");
    case StampaKind::Conti: return QStringLiteral("Riepilgo Conti");
    case StampaKind::CategorieSintetica: return QStringLiteral("Categoria analisi sintetica");
    case StampaKind::Anagrafiche: return QStringLiteral("Analisi anagrafiche");
    case StampaKind::SaldoGiornaliero: return QStringLiteral("Analisi giornaliera");
    case StampaKind::CategorieDettagliata: return QStringLiteral("Categoria analisi dettagliata");
    }
    return {};
}

CompetenceLeftOut competenceLeftOut(store::Database& db, const SummaryInputs& in)
{
    CompetenceLeftOut out;
    // The period is chosen by data_operazione whatever the date basis is, because these are the
    // movements the summary would place by competence but cannot. The join drops movements whose
    // account no longer exists, and COALESCE treats a null giro_conto as not a transfer.
    const store::PeriodBounds b = store::summaryPeriodBounds(in.year, in.period);
    store::Query q(db, QStringLiteral(
        "SELECT c.tipo_movimento, c.importo, c.iva FROM contalibro c JOIN tab_conti t ON t.ID = c.ID_conto"
        " WHERE c.data_operazione BETWEEN ? AND ? AND c.data_competenza_inizio IS NULL AND COALESCE(c.giro_conto, 0) = 0"));
    q.bind(b.dbStart()).bind(b.dbEnd());
    q.exec();
    while (q.next()) {
        // each amount rounded before it is summed, as the summary does
        store::Money amount = store::Money::fromVariantRounded2(q.value(1));
        // Both values are rounded separately before the subtraction. For example, an importo of
        // 122.004 and an iva of 22 give 122.00 - 22.00 = 100.00.
        if (in.amount == AmountBasis::IvaEsclusa)
            amount = amount - store::Money::fromVariantRounded2(q.value(2));
        // Every selected row is counted, but a tipo_movimento other than 0 or 1 adds its amount to
        // neither total.
        ++out.movimenti;
        if (q.value(0).toInt() == 0)
            out.entrate += amount;
        else if (q.value(0).toInt() == 1)
            out.uscite += amount;
    }
    return out;
}

// On the movement basis the sentence ends after the amount basis, and leftOut is not read. On the
// competence basis the count chooses the wording: 0 says nothing is left out, 1 takes the
// singular, and 3 gives "3 movimenti … non sono conteggiati nelle categorie (entrate …, uscite
// …)", with both totals formatted with the given currency symbol.
QString summaryBasis(const SummaryInputs& in, const CompetenceLeftOut& leftOut, const QString& currencySymbol)
{
    const QString amounts = in.amount == AmountBasis::IvaEsclusa ? QStringLiteral("Importi IVA esclusa")
                                                                 : QStringLiteral("Importi IVA inclusa");
    if (in.date != DateBasis::DataCompetenza)
        return amounts + QStringLiteral(", per data del movimento.");
    const QString s = amounts + QStringLiteral("; categorie per data di competenza, il resto per data del movimento. ");
    if (leftOut.movimenti == 0)
        return s + QStringLiteral("Nessun movimento del periodo è senza periodo di competenza.");
    return s
           + (leftOut.movimenti == 1 ? QStringLiteral("1 movimento del periodo senza periodo di competenza non è conteggiato")
                                     : QStringLiteral("%1 movimenti del periodo senza periodo di competenza non sono conteggiati")
                                           .arg(leftOut.movimenti))
           + QStringLiteral(" nelle categorie (entrate %1, uscite %2).")
                 .arg(leftOut.entrate.toCurrency(currencySymbol), leftOut.uscite.toCurrency(currencySymbol));
}

reports::ReportData summaryReportData(const Riepilogo& r, const QString& titolo, const QString& base)
{
    reports::ReportData d;
    d.variables.insert(QStringLiteral("TITOLO"), titolo);
    d.variables.insert(QStringLiteral("BASE"), base);

    // Each row's values must stay in the same order as these field names, because a value is
    // matched to its column by position.
    reports::DataSet conti(QStringList{u"ID_conto"_s, u"nome_conto"_s, u"saldo_precedente"_s, u"entrate"_s, u"uscite"_s, u"saldo"_s});
    for (const RigaConto& c : r.VTRiepilogoConti)
        conti.addRow(QVariantList{c.ID_conto, c.nome_conto, money(c.saldo_precedente), money(c.entrate),
                                  money(c.uscite), money(c.saldo)});
    d.dataSets.insert(QStringLiteral("conti"), conti);

    reports::DataSet categorie(QStringList{u"ID_categoria"_s, u"nome_categoria"_s, u"numero_movimenti"_s, u"entrate"_s, u"uscite"_s,
                                           u"saldo"_s, u"categoria_principale"_s});
    for (const RigaCategoria& c : r.VTRiepilogoCategorie)
        categorie.addRow(QVariantList{c.ID_categoria, c.nome_categoria, c.numero_movimenti, money(c.entrate),
                                      money(c.uscite), money(c.saldo), c.categoria_principale});
    d.dataSets.insert(QStringLiteral("categorie"), categorie);

    // The dates go through date(), so missing document or competence dates print as empty.
    // tipo_movimento is passed both as its number and as its text.
    reports::DataSet movimenti(QStringList{u"ID"_s, u"data_operazione"_s, u"conto"_s, u"denominazione"_s, u"categoria"_s, u"operazione"_s,
                                           u"entrate"_s, u"uscite"_s, u"tipo_movimento"_s, u"tipo_movimento_str"_s, u"riferimento"_s,
                                           u"data_documento"_s, u"riferimento_data_doc"_s, u"data_competenza_inizio"_s,
                                           u"data_competenza_fine"_s});
    for (const RigaMovimento& m : r.VTMovimenti)
        movimenti.addRow(QVariantList{m.ID, date(m.data_operazione), m.conto, m.denominazione, m.categoria, m.operazione,
                                      money(m.entrate), money(m.uscite), m.tipo_movimento, m.tipo_movimento_str,
                                      m.riferimento, date(m.data_documento), m.riferimento_data_doc,
                                      date(m.data_competenza_inizio), date(m.data_competenza_fine)});
    d.dataSets.insert(QStringLiteral("movimenti"), movimenti);

    reports::DataSet anagrafiche(QStringList{u"ID_anagrafica"_s, u"anagrafica"_s, u"n_movimenti"_s, u"entrate"_s, u"uscite"_s, u"saldo"_s,
                                             u"codice"_s, u"denominazione"_s});
    for (const RigaAnagrafica& a : r.VTRiepilogoAnagrafiche)
        anagrafiche.addRow(QVariantList{a.ID_anagrafica, a.anagrafica, a.n_movimenti, money(a.entrate), money(a.uscite),
                                        money(a.saldo), a.codice, a.denominazione});
    d.dataSets.insert(QStringLiteral("anagrafiche"), anagrafiche);

    reports::DataSet giorni(QStringList{u"Data"_s, u"Saldo"_s});
    // Data is passed as it is, without the null conversion the movement dates get.
    for (const RigaGiorno& g : r.VTSaldoGiornaliero)
        giorni.addRow(QVariantList{g.Data, money(g.Saldo)});
    d.dataSets.insert(QStringLiteral("giorni"), giorni);
    return d;
}

} // namespace clb::analysis
