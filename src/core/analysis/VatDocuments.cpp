/*
 * Builds the VAT register of a period's documents from two sources, booked movements with nonzero
 * VAT and imported e-invoices, each split into sales and purchases. vatDocuments validates the
 * period, fills both sides from movements and then from invoices, and only then runs finish on
 * each side, which sorts the documents and derives the per-rate and overall totals. The finished
 * VatDocuments feeds two renderers: one builds named data sets and variables for a printed report,
 * the other a worksheet of row groups and footers.
 */
#include "core/analysis/VatDocuments.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include "core/analysis/VatRegister.h"
#include "core/einvoice/Invoice.h"
#include "core/einvoice/InvoiceFiles.h"
#include "core/masterdata/Company.h"
#include "core/store/Database.h"
#include "core/store/Dates.h"
#include "core/store/Decimal.h"
#include "core/store/Periods.h"

namespace clb::analysis {

namespace {

// "22.00" → "22%", "5.50" → "5,5%"; a zero rate names its exemption.
QString rateText(const QString& aliquota, const QString& natura)
{
    // For example, "22.00" loses its zeros and dot to give "22%", "5.50" becomes "5,5%", and
    // "0.00" with natura "N2.2" gives "0% N2.2". Zeros are cut only when there is a dot, and the
    // cutting stops at the dot, so "10.00" gives "10".
    QString t = aliquota.trimmed();
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        if (t.endsWith(QLatin1Char('.'))) t.chop(1);
    }
    // An empty rate reads as zero, so it can still carry its natura.
    if (t.isEmpty()) t = QStringLiteral("0");
    t.replace(QLatin1Char('.'), QLatin1Char(','));
    QString out = t + QLatin1Char('%');
    if (natura.trimmed().size() > 0 && (t == QLatin1String("0"))) out += QLatin1Char(' ') + natura.trimmed();
    return out;
}

// Totals by rate in the rates' order (numeric, unknown last).
double rateValue(const QString& text)
{
    // Empty or unparsable rates sort after every real rate; "5,5%" reads as 5.5 and "0% N2.2"
    // reads as 0 from the part before the percent sign.
    if (text.isEmpty()) return 1e9;
    QString n = text.section(QLatin1Char('%'), 0, 0);
    n.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = n.toDouble(&ok);
    return ok ? v : 1e9;
}

void finish(VatSide& side)
{
    // The sort is stable and the rows of one invoice share date, number and id, so they keep the
    // order of the file's summary. Numbers compare as text, so "10" sorts before "9".
    std::stable_sort(side.documenti.begin(), side.documenti.end(), [](const VatDocument& a, const VatDocument& b) {
        if (a.data != b.data) return a.data < b.data;
        if (a.numero != b.numero) return a.numero < b.numero;
        return a.id < b.id;
    });
    // The key is value and text, so "0% N2.2" and "0% N3" stay separate totals, both among the
    // zero rates; a side with no documents gets no rate rows.
    std::map<std::pair<double, QString>, VatRateTotal> byRate;
    for (const VatDocument& d : side.documenti) {
        VatRateTotal& t = byRate[{rateValue(d.aliquota), d.aliquota}];
        t.aliquota = d.aliquota;
        t.imponibile += d.imponibile;
        t.iva += d.iva;
        // These add onto the side's existing totals, so finish must run only once per side.
        side.imponibile += d.imponibile;
        side.iva += d.iva;
    }
    for (auto& [key, t] : byRate)
        side.aliquote.push_back(t);
}

// Reads movements of kind 0 (sales) and 1 (purchases) whose operation date lies in the period. The
// VAT filter uses the same cents rounding as CalcolaRegistroIva, so a movement whose VAT rounds to
// 0.00 is left out of both.
void addMovements(store::Database& db, const store::PeriodBounds& b, VatDocuments& out)
{
    // Whole cents as the three totals count them, so both registers agree.
    store::Query q(db, QStringLiteral(
        "SELECT c.ID, c.tipo_movimento, c.data_operazione, c.data_documento, c.riferimento, c.iva_percentuale,"
        " CAST(round(round2(c.importo) * 100) AS INTEGER) AS importo_cent,"
        " CAST(round(round2(c.iva) * 100) AS INTEGER) AS iva_cent, a.denominazione"
        " FROM contalibro c LEFT JOIN anagrafiche a ON a.ID = c.ID_controparte"
        " WHERE c.tipo_movimento IN (0, 1) AND c.data_operazione BETWEEN ? AND ?"
        " AND CAST(round(round2(c.iva) * 100) AS INTEGER) <> 0"));
    q.bind(b.dbStart()).bind(b.dbEnd()).exec();
    while (q.next()) {
        VatDocument d;
        d.id = q.integer(QStringLiteral("ID"));
        const QDate documento = store::dates::dateFromDb(q.value(QStringLiteral("data_documento")));
        // The row is filtered by operation date but shown with the document date when that date is
        // valid.
        d.data = documento.isValid() ? documento : store::dates::dateFromDb(q.value(QStringLiteral("data_operazione")));
        d.numero = q.text(QStringLiteral("riferimento")).trimmed();
        d.controparte = q.text(QStringLiteral("denominazione"));
        d.iva = store::Money::fromCents(q.integer(QStringLiteral("iva_cent")));
        // The stored amount includes the VAT: 122,00 with 22,00 VAT gives a taxable amount of
        // 100,00.
        d.imponibile = store::Money::fromCents(q.integer(QStringLiteral("importo_cent"))) - d.iva;
        // Without a stored percentage the rate stays empty and later shows as "non indicata".
        if (!q.isNull(QStringLiteral("iva_percentuale")))
            d.aliquota = QString::number(q.integer(QStringLiteral("iva_percentuale"))) + QLatin1Char('%');
        (q.integer(QStringLiteral("tipo_movimento")) == 0 ? out.vendite : out.acquisti).documenti.push_back(std::move(d));
    }
}

// Adds invoices by document date, direction 0 as sales and 1 as purchases. Each gets one row per
// rate of the summary read from its kept file, or one row without a rate plus a warning when that
// summary cannot be had.
void addInvoices(store::Database& db, const QString& archivePath, const store::PeriodBounds& b, VatDocuments& out)
{
    store::Query q(db, QStringLiteral(
        "SELECT f.ID, f.direzione, f.numero, f.data_documento, f.tipo_documento, f.chiave_controparte,"
        " CAST(round(round2(f.imponibile) * 100) AS INTEGER) AS imponibile_cent,"
        " CAST(round(round2(f.iva) * 100) AS INTEGER) AS iva_cent, a.denominazione"
        " FROM fatture_elettroniche f LEFT JOIN anagrafiche a ON a.ID = f.ID_controparte"
        " WHERE f.direzione IN (0, 1) AND f.data_documento BETWEEN ? AND ? ORDER BY f.ID"));
    q.bind(b.dbStart()).bind(b.dbEnd()).exec();
    struct Row {
        qint64 id;
        bool emessa;
        VatDocument base;
        QString tipo;
        store::Money imponibile, iva;
    };
    // All rows are read out first, so the file loads, which use the same database, start only
    // after the query has been stepped to its end.
    std::vector<Row> rows;
    while (q.next()) {
        Row r;
        r.id = q.integer(QStringLiteral("ID"));
        r.emessa = q.integer(QStringLiteral("direzione")) == 0;
        r.tipo = q.text(QStringLiteral("tipo_documento"));
        r.base.id = r.id;
        r.base.fattura = true;
        r.base.numero = q.text(QStringLiteral("numero")).trimmed();
        r.base.data = store::dates::dateFromDb(q.value(QStringLiteral("data_documento")));
        r.base.controparte = q.text(QStringLiteral("denominazione"));
        // Without a linked contact, the counterparty key saved at the import is shown.
        if (r.base.controparte.isEmpty()) r.base.controparte = q.text(QStringLiteral("chiave_controparte"));
        r.imponibile = store::Money::fromCents(q.integer(QStringLiteral("imponibile_cent")));
        r.iva = store::Money::fromCents(q.integer(QStringLiteral("iva_cent")));
        rows.push_back(std::move(r));
    }
    for (const Row& r : rows) {
        VatSide& side = r.emessa ? out.vendite : out.acquisti;
        QString why;
        const auto stored = einvoice::InvoiceFiles::load(db, archivePath, r.id, &why);
        // Either the load failed, with its reason in why, or the file loaded but has no summary
        // lines; the warning text says which.
        if (!stored || stored->invoice.riepilogo.isEmpty()) {
            // The totals stored at the import, without their rate.
            VatDocument d = r.base;
            d.imponibile = r.imponibile;
            d.iva = r.iva;
            side.documenti.push_back(std::move(d));
            out.avvisi << QStringLiteral("Fattura N. %1 del %2: aliquote non lette (%3)")
                              .arg(r.base.numero, store::dates::toItalian(r.base.data),
                                   stored ? QStringLiteral("il file non ha il riepilogo") : why);
            continue;
        }
        // A credit note takes back what its invoice counted.
        const bool credit = einvoice::isCreditNote(r.tipo.isEmpty() ? stored->invoice.tipoDocumento : r.tipo);
        // The type stored with the row decides whether this is a credit note, and the file's own
        // document type is used only when that stored type is empty. Each rate's amounts are
        // rounded to cents here, as the movements' are in SQL.
        for (const einvoice::VatSummary& s : stored->invoice.riepilogo) {
            VatDocument d = r.base;
            d.aliquota = rateText(s.aliquota, s.natura);
            d.imponibile = credit ? -s.imponibile.rounded2() : s.imponibile.rounded2();
            d.iva = credit ? -s.imposta.rounded2() : s.imposta.rounded2();
            side.documenti.push_back(std::move(d));
        }
    }
}

} // namespace

VatDocuments vatDocuments(store::Database& db, const QString& archivePath, int year, int period)
{
    // Throws std::out_of_range for a bad year or period before any query runs.
    const store::PeriodBounds b = checkedVatPeriod(year, period);
    VatDocuments out;
    out.first = b.start;
    out.last = b.end;
    out.periodo = vatPeriodText(year, period);
    out.ditta = masterdata::Company::load(db).denominazione;
    // Both sources must be added before finish, which sorts and totals whatever the sides hold at
    // that point.
    addMovements(db, b, out);
    addInvoices(db, archivePath, b, out);
    finish(out.vendite);
    finish(out.acquisti);
    return out;
}

reports::ReportData vatDocumentsReportData(const VatDocuments& docs)
{
    // The column order here matches the order of the values each addRow below passes.
    const QStringList docColumns{QStringLiteral("data"), QStringLiteral("numero"), QStringLiteral("controparte"),
                                 QStringLiteral("imponibile"), QStringLiteral("aliquota"), QStringLiteral("iva")};
    const QStringList rateColumns{QStringLiteral("aliquota"), QStringLiteral("imponibile"), QStringLiteral("iva")};
    reports::ReportData data;
    // Each side gives two data sets: its documents under name and its per-rate totals under rates.
    auto add = [&](const QString& name, const QString& rates, const VatSide& side) {
        reports::DataSet ds(docColumns);
        for (const VatDocument& d : side.documenti)
            ds.addRow(QVariantList{d.data, d.numero, d.controparte, QVariant::fromValue(d.imponibile), d.aliquota,
                                   QVariant::fromValue(d.iva)});
        data.dataSets.insert(name, ds);
        reports::DataSet rs(rateColumns);
        // An empty rate is shown as "non indicata", both in the printout and in the sheet.
        for (const VatRateTotal& t : side.aliquote)
            rs.addRow(QVariantList{t.aliquota.isEmpty() ? QStringLiteral("non indicata") : t.aliquota,
                                   QVariant::fromValue(t.imponibile), QVariant::fromValue(t.iva)});
        data.dataSets.insert(rates, rs);
    };
    add(QStringLiteral("vendite"), QStringLiteral("aliquote_vendite"), docs.vendite);
    add(QStringLiteral("acquisti"), QStringLiteral("aliquote_acquisti"), docs.acquisti);
    data.variables.insert(QStringLiteral("DITTA"), docs.ditta);
    data.variables.insert(QStringLiteral("PERIODO"), docs.periodo);
    data.variables.insert(QStringLiteral("IMPONIBILE_VENDITE"), QVariant::fromValue(docs.vendite.imponibile));
    data.variables.insert(QStringLiteral("IVA_VENDITE"), QVariant::fromValue(docs.vendite.iva));
    data.variables.insert(QStringLiteral("IMPONIBILE_ACQUISTI"), QVariant::fromValue(docs.acquisti.imponibile));
    data.variables.insert(QStringLiteral("IVA_ACQUISTI"), QVariant::fromValue(docs.acquisti.iva));
    // Owed less recoverable VAT; negative when purchases carry more VAT than sales.
    data.variables.insert(QStringLiteral("SALDO"), QVariant::fromValue(docs.vendite.iva - docs.acquisti.iva));
    return data;
}

reports::XlsxSheet vatDocumentsSheet(const VatDocuments& docs, const QString& currencySymbol)
{
    using reports::CellFormat;
    using reports::SheetRow;
    using reports::SheetRowKind;
    reports::XlsxSheet s;
    s.name = QStringLiteral("Registro IVA");
    s.currencySymbol = currencySymbol;
    // Seven columns: data rows fill all seven, while footer rows give only six values and leave
    // Origine empty.
    s.columns = {{QStringLiteral("Data"), CellFormat::Date, 12, QString()},
                 {QStringLiteral("Numero"), CellFormat::Text, 16, QString()},
                 {QStringLiteral("Controparte"), CellFormat::Text, 36, QString()},
                 {QStringLiteral("Imponibile"), CellFormat::Money, 16, QString()},
                 {QStringLiteral("Aliquota"), CellFormat::Text, 12, QString()},
                 {QStringLiteral("Iva"), CellFormat::Money, 14, QString()},
                 {QStringLiteral("Origine"), CellFormat::Text, 20, QString()}};
    s.repeatCaptions = true;
    const QString heading = (docs.ditta.isEmpty() ? QString() : docs.ditta + QStringLiteral(" - "))
        + QStringLiteral("Registro IVA dei documenti - ") + docs.periodo;
    // The heading starts with the firm's name and a dash only when the name is known.
    s.rows.push_back({SheetRowKind::Group, {heading}});
    auto block = [&](const QString& caption, const QString& totalCaption, const VatSide& side) {
        s.rows.push_back({SheetRowKind::Group, {caption}});
        for (const VatDocument& d : side.documenti)
            s.rows.push_back({SheetRowKind::Data,
                              {d.data, d.numero, d.controparte, QVariant::fromValue(d.imponibile), d.aliquota,
                               QVariant::fromValue(d.iva),
                               d.fattura ? QStringLiteral("Fattura elettronica") : QStringLiteral("Movimento")}});
        // After each side's documents comes its total row with the document count, then one row
        // per rate with the rate text in the Aliquota column.
        s.rows.push_back({SheetRowKind::Footer,
                          {totalCaption, QStringLiteral("Documenti: %1").arg(side.documenti.size()), QString(),
                           QVariant::fromValue(side.imponibile), QString(), QVariant::fromValue(side.iva)}});
        for (const VatRateTotal& t : side.aliquote)
            s.rows.push_back({SheetRowKind::GroupFooter,
                              {QStringLiteral("Aliquota"), QString(), QString(), QVariant::fromValue(t.imponibile),
                               t.aliquota.isEmpty() ? QStringLiteral("non indicata") : t.aliquota,
                               QVariant::fromValue(t.iva)}});
    };
    block(QStringLiteral("Vendite (Iva a debito)"), QStringLiteral("Totale vendite"), docs.vendite);
    block(QStringLiteral("Acquisti (Iva a credito)"), QStringLiteral("Totale acquisti"), docs.acquisti);
    // The last row is the VAT balance, sales VAT less purchases VAT.
    s.rows.push_back({SheetRowKind::Footer,
                      {QStringLiteral("Saldo Iva"), QString(), QString(), QString(), QString(),
                       QVariant::fromValue(docs.vendite.iva - docs.acquisti.iva)}});
    return s;
}

} // namespace clb::analysis
