/*
 * Builds a printable report of one invoice: invoiceLayout gives the bands, and invoiceData gives
 * the rows those bands print. The three table sections are bound to data sets by name ("linee",
 * "riepilogo", "pagamenti"), and each value element is bound to a column of the same name, so the
 * Col fields in the layout must match the column lists in invoiceData. The header, totals and
 * warnings are built directly from the invoice as fixed texts, while table rows come only through
 * the data sets. Positions assume a body 190 units wide.
 */
#include "core/einvoice/InvoiceReport.h"
#include <QStringList>
#include "core/store/Dates.h"

namespace clb::einvoice {

namespace {

using reports::Band;
using reports::BandKind;
using reports::Element;
using reports::FontSpec;
using reports::HAlign;

FontSpec font(double size, bool bold = false)
{
    // Every text in the report uses Arial; only size and weight vary.
    FontSpec f;
    f.family = QStringLiteral("Arial");
    f.size = size;
    f.bold = bold;
    return f;
}

// A text from the file: printed as it is, wrapping and growing.
Element literal(const QString& name, QRectF rect, const QString& text, const FontSpec& f, HAlign align = HAlign::Left)
{
    // The file's texts may be of any length, so the element keeps its width and grows downward to
    // wrap rather than widening.
    Element e = Element::makeText(name, rect, text, f, align);
    e.expand = false;
    e.grow = true;
    return e;
}

QString partyText(const Party& p)
{
    QStringList l;
    l << p.displayName();
    if (!p.street().isEmpty())
        l << p.street();
    // The town line is postcode, then comune after a space, then province in parentheses: "00100",
    // "Roma" and "RM" give "00100 Roma (RM)"; a nation other than "IT" adds " – " and the code.
    QString town = p.cap;
    if (!p.comune.isEmpty())
        town += (town.isEmpty() ? QString() : QStringLiteral(" ")) + p.comune;
    if (!p.provincia.isEmpty())
        town += QStringLiteral(" (") + p.provincia + QLatin1Char(')');
    if (!p.nazione.isEmpty() && p.nazione != QLatin1String("IT"))
        town += QStringLiteral(" – ") + p.nazione;
    // An all-empty town line is left out instead of printing a blank line.
    if (!town.trimmed().isEmpty())
        l << town.trimmed();
    // Country and number are printed as stored, without the trimming and uppercasing that vatId()
    // applies.
    if (!p.partitaIva.isEmpty())
        l << QStringLiteral("Partita IVA: ") + p.paese + p.partitaIva;
    if (!p.codiceFiscale.isEmpty())
        l << QStringLiteral("Codice fiscale: ") + p.codiceFiscale;
    if (!p.email.isEmpty())
        l << QStringLiteral("E-mail: ") + p.email;
    if (!p.pec.isEmpty())
        l << QStringLiteral("PEC: ") + p.pec;
    // A codiceDestinatario of "0000000" is left out, just like an empty one.
    if (!p.codiceDestinatario.isEmpty() && p.codiceDestinatario != QLatin1String("0000000"))
        l << QStringLiteral("Codice destinatario: ") + p.codiceDestinatario;
    return l.join(QLatin1Char('\n'));
}

// One table column: field names both the data set column and the value element, x and w place it
// across the 190 width, and format is handed to the value element.
struct Col {
    const char* field;
    const char* caption;
    double x, w;
    HAlign align;
    const char* format;
};

// A section: its header with the captions under a title, one band per row.
reports::Section table(const QString& dataSet, const QString& title, const std::vector<Col>& cols)
{
    reports::Section s;
    s.dataSet = dataSet;
    Band head;
    head.kind = BandKind::ColumnHeader;
    head.name = dataSet + QStringLiteral("Intestazione");
    head.height = 11;
    // The header band (title at y 1, grey bar with captions at y 6) is repeated on every page a
    // long table spills onto.
    head.reprintOnNewPage = true;
    head.add(Element::makeText(QString(), QRectF(0, 1, 190, 4.5), title, font(9, true)));
    head.add(Element::makeRect(QRectF(0, 6, 190, 4.5), QColor(0xe6, 0xe6, 0xe6)));
    Band data;
    data.kind = BandKind::MasterData;
    data.name = dataSet;
    data.height = 4.5;
    for (const Col& c : cols) {
        Element cap = Element::makeText(QString(), QRectF(c.x, 6.3, c.w, 4), QString::fromUtf8(c.caption), font(8, true), c.align);
        cap.expand = false;
        head.add(cap);
        // Each value element is named after its field, and its text is the "[field]" placeholder
        // for that column of the current row.
        Element v = Element::makeText(QLatin1String(c.field), QRectF(c.x, 0.3, c.w, 4),
                                      QLatin1Char('[') + QLatin1String(c.field) + QLatin1Char(']'), font(8), c.align);
        v.format = QLatin1String(c.format);
        v.grow = true;
        data.add(v);
    }
    s.header = head;
    s.data = data;
    return s;
}

// A missing due date reaches the report as a null value, not as an invalid QDate.
QVariant dateOrNull(const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(); }

} // namespace

reports::Layout invoiceLayout(const Invoice& inv, Signature signature)
{
    reports::Layout l;
    l.title = typeName(inv.tipoDocumento) + QStringLiteral(" ") + inv.numero;
    reports::ReportPage page;
    page.font = font(9);

    Band title;
    title.kind = BandKind::ReportTitle;
    title.name = QStringLiteral("Intestazione");
    title.height = 52;
    title.add(literal(QStringLiteral("titolo"), QRectF(0, 0, 190, 7),
                      QStringLiteral("%1 N. %2 del %3").arg(typeName(inv.tipoDocumento), inv.numero,
                                                              store::dates::toItalian(inv.data)),
                      font(14, true)));
    // An invoice that names no currency is shown as EUR.
    QString sub = QStringLiteral("Tipo documento %1 · formato %2 · divisa %3")
                      .arg(inv.tipoDocumento, inv.formato, inv.divisa.isEmpty() ? QStringLiteral("EUR") : inv.divisa);
    // A file with no signature adds nothing to the subtitle.
    if (signature == Signature::Valid)
        sub += QStringLiteral(" · firmata digitalmente");
    else if (signature == Signature::Broken)
        sub += QStringLiteral(" · firma non corrispondente al contenuto");
    title.add(literal(QStringLiteral("sottotitolo"), QRectF(0, 8, 190, 4.5), sub, font(8)));
    // Two grey bars 93 wide with a 4 gap split the 190 width: the supplier on 0–93, the customer
    // on 97–190.
    title.add(Element::makeRect(QRectF(0, 14, 93, 5), QColor(0xe6, 0xe6, 0xe6)));
    title.add(Element::makeRect(QRectF(97, 14, 93, 5), QColor(0xe6, 0xe6, 0xe6)));
    title.add(literal(QString(), QRectF(1, 14.5, 91, 4.5), QStringLiteral("Cedente / prestatore"), font(8, true)));
    title.add(literal(QString(), QRectF(98, 14.5, 91, 4.5), QStringLiteral("Cessionario / committente"), font(8, true)));
    title.add(literal(QStringLiteral("cedente"), QRectF(1, 20, 91, 25), partyText(inv.cedente), font(9)));
    title.add(literal(QStringLiteral("cessionario"), QRectF(98, 20, 91, 25), partyText(inv.cessionario), font(9)));
    // The causale row at y 47 fits inside the 52-high band and appears only when the file gives
    // one.
    if (!inv.causale.isEmpty())
        title.add(literal(QStringLiteral("causale"), QRectF(0, 47, 190, 4.5), QStringLiteral("Causale: ") + inv.causale, font(8)));
    page.reportTitle = title;

    // The field names in these three tables must match the data set columns that invoiceData
    // creates.
    page.sections.push_back(table(QStringLiteral("linee"), QStringLiteral("Dettaglio"),
                                  {{"numero", "N.", 0, 8, HAlign::Right, ""},
                                   {"descrizione", "Descrizione", 10, 90, HAlign::Left, ""},
                                   {"quantita", "Quantità", 101, 18, HAlign::Right, ""},
                                   {"prezzo", "Prezzo unitario", 120, 24, HAlign::Right, ""},
                                   {"aliquota", "IVA %", 145, 14, HAlign::Right, ""},
                                   {"importo", "Importo", 160, 30, HAlign::Right, "%2.2m"}}));
    page.sections.push_back(table(QStringLiteral("riepilogo"), QStringLiteral("Riepilogo IVA"),
                                  {{"aliquota", "IVA %", 0, 20, HAlign::Right, ""},
                                   {"natura", "Natura", 24, 20, HAlign::Left, ""},
                                   {"esigibilita", "Esigibilità", 46, 24, HAlign::Left, ""},
                                   {"imponibile", "Imponibile", 100, 40, HAlign::Right, "%2.2m"},
                                   {"imposta", "Imposta", 150, 40, HAlign::Right, "%2.2m"}}));
    page.sections.push_back(table(QStringLiteral("pagamenti"), QStringLiteral("Pagamento"),
                                  {{"modalita", "Modalità", 0, 40, HAlign::Left, ""},
                                   {"scadenza", "Scadenza", 42, 24, HAlign::Left, "dd/MM/yyyy"},
                                   {"iban", "IBAN", 68, 80, HAlign::Left, ""},
                                   {"importo", "Importo", 150, 40, HAlign::Right, "%2.2m"}}));

    Band summary;
    summary.kind = BandKind::Summary;
    summary.name = QStringLiteral("Totali");
    summary.height = 22;
    summary.add(Element::makeLine(QRectF(100, 2, 90, 0)));
    const struct { const char* caption; store::Money value; bool bold; } totals[] = {
        {"Totale imponibile", inv.imponibile(), false},
        {"Totale IVA", inv.imposta(), false},
        {"Totale documento", inv.totale(), true},
    };
    // The rows step 5 from y 3, just under the rule at y 2: rows at 3, 8 and 13 leave y at 18, so
    // the warnings start at 19 in the 22-high band.
    double y = 3;
    for (const auto& t : totals) {
        summary.add(literal(QString(), QRectF(100, y, 50, 4.5), QString::fromUtf8(t.caption), font(9, t.bold)));
        summary.add(literal(QString(), QRectF(150, y, 40, 4.5), t.value.toCurrency(QStringLiteral("€")), font(9, t.bold),
                            HAlign::Right));
        y += 5;
    }
    // All of the invoice's disagreements go into one growing text, joined by "; ".
    const QStringList flags = inv.discrepancies();
    if (!flags.isEmpty())
        summary.add(literal(QStringLiteral("avvisi"), QRectF(0, y + 1, 190, 4.5),
                            QStringLiteral("Attenzione: ") + flags.join(QStringLiteral("; ")), font(8)));
    page.summary = summary;

    Band footer;
    footer.kind = BandKind::PageFooter;
    footer.name = QStringLiteral("PiePagina");
    footer.height = 6;
    // The bracketed placeholders are filled with the page number and the page count.
    footer.add(Element::makeText(QStringLiteral("pagina"), QRectF(0, 1, 190, 4), QStringLiteral("Pagina [Page#] di [TotalPages#]"),
                                 font(8), HAlign::Center));
    page.pageFooter = footer;
    l.pages.push_back(page);
    return l;
}

reports::ReportData invoiceData(const Invoice& inv)
{
    reports::ReportData d;
    reports::DataSet lines(QStringList{QStringLiteral("numero"), QStringLiteral("descrizione"), QStringLiteral("quantita"),
                                       QStringLiteral("prezzo"), QStringLiteral("aliquota"), QStringLiteral("importo")});
    for (const Line& l : inv.linee)
        lines.addRow(QVariantList{l.numero, l.descrizione, l.quantita, l.prezzoUnitario,
                                  l.natura.isEmpty() ? l.aliquota : l.aliquota + QStringLiteral(" ") + l.natura,
                                  QVariant::fromValue(l.prezzoTotale)});
    reports::DataSet sums(QStringList{QStringLiteral("aliquota"), QStringLiteral("natura"), QStringLiteral("esigibilita"),
                                      QStringLiteral("imponibile"), QStringLiteral("imposta")});
    for (const VatSummary& s : inv.riepilogo)
        sums.addRow(QVariantList{s.aliquota, s.natura, s.esigibilita, QVariant::fromValue(s.imponibile),
                                 QVariant::fromValue(s.imposta)});
    reports::DataSet pays(QStringList{QStringLiteral("modalita"), QStringLiteral("scadenza"), QStringLiteral("iban"),
                                      QStringLiteral("importo")});
    for (const Payment& p : inv.pagamenti)
        pays.addRow(QVariantList{p.modalita, dateOrNull(p.dataScadenza), p.iban, QVariant::fromValue(p.importo)});
    // These set names must match the dataSet names of the sections in invoiceLayout.
    d.dataSets.insert(QStringLiteral("linee"), lines);
    d.dataSets.insert(QStringLiteral("riepilogo"), sums);
    d.dataSets.insert(QStringLiteral("pagamenti"), pays);
    return d;
}

} // namespace clb::einvoice
