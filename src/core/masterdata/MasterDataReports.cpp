/*
 * Builds the two built-in printouts, the contact list and the account list, together with the data
 * sets that feed them. Each layout section names a data set (kContactsDataSet, kAccountsDataSet),
 * and its bracketed texts refer to that set's columns or to report variables. The column names in
 * the ReportData functions must therefore match the placeholders in the layouts. A custom contacts
 * layout file replaces the built-in one when it exists and loads.
 */
#include "core/masterdata/MasterDataReports.h"
#include <QFileInfo>
#include "core/store/AppPaths.h"

namespace clb::masterdata {

using reports::Band;
using reports::BandKind;
using reports::Element;
using reports::FontSpec;
using reports::HAlign;

namespace {

FontSpec arial(double size, bool bold = false, bool underline = false)
{
    FontSpec f;
    f.family = QStringLiteral("Arial");
    f.size = size;
    f.bold = bold;
    f.underline = underline;
    return f;
}

// A one-line text: long values are cut at the edge, not wrapped over the next line.
Element line(const QString& name, double x, double y, double w, double h, const QString& text, double size,
             bool bold = false)
{
    // Turning wrapping off keeps every field on a single line, so the fixed vertical positions of
    // the band never overlap.
    Element e = Element::makeText(name, QRectF(x, y, w, h), text, arial(size, bold));
    e.wrap = false;
    return e;
}

} // namespace

reports::Layout contactsLayout()
{
    reports::Layout layout;
    layout.title = QStringLiteral("Anagrafiche");
    reports::ReportPage page;
    page.font = arial(9);

    Band title;
    title.kind = BandKind::ReportTitle;
    title.name = QStringLiteral("ReportTitle1");
    title.height = 10;
    title.add(line(QStringLiteral("Titolo"), 0, 0, 190, 6, QStringLiteral("Elenco Anagrafiche"), 14.25, true));
    page.reportTitle = title;

    reports::Section section;
    section.dataSet = QString::fromLatin1(kContactsDataSet);
    // Rows stack about 4.4 apart (0, 5, 10.5, 14.9 ... 37.1). Left-column fields are 94 wide and
    // right-column fields start at 95, so each pair fills the 190 width. The separator at 41.8
    // stays inside the band's height of 43.
    Band& d = section.data;
    d.kind = BandKind::MasterData;
    d.name = QStringLiteral("MasterData1");
    d.height = 43;
    // den_cod is a data set column, so this prints the name, two blanks and the code in brackets.
    // The grey fill marks the start of each contact.
    Element name = line(QStringLiteral("Denominazione"), 0, 0, 190, 4.6, QStringLiteral("[den_cod]"), 9, true);
    name.fill = QColor(0xE0, 0xE0, 0xE0);
    d.add(name);
    d.add(line(QStringLiteral("Indirizzo"), 0, 5, 190, 4.6, QStringLiteral("[indirizzo_completo]"), 9));
    d.add(line(QStringLiteral("Referente"), 0, 10.5, 190, 4.2, QStringLiteral("Referente: [referente]"), 8));
    d.add(line(QStringLiteral("Telefono"), 0, 14.9, 94, 4.2, QStringLiteral("Telefono: [telefono]"), 8));
    d.add(line(QStringLiteral("Fax"), 95, 14.9, 95, 4.2, QStringLiteral("Fax: [fax]"), 8));
    d.add(line(QStringLiteral("Cellulare"), 0, 19.3, 94, 4.2, QStringLiteral("Cellulare: [cellulare]"), 8));
    d.add(line(QStringLiteral("Altro"), 95, 19.3, 95, 4.2, QStringLiteral("Altro: [altro]"), 8));
    d.add(line(QStringLiteral("Email"), 0, 23.7, 190, 4.2, QStringLiteral("E-Mai: [email]"), 8));
    d.add(line(QStringLiteral("Pec"), 0, 28.1, 94, 4.2, QStringLiteral("Pec: [pec]"), 8));
    // the tax identifiers and the bank account beside the addresses they go with
    d.add(line(QStringLiteral("Fiscale"), 95, 28.1, 95, 4.2, QStringLiteral("P. IVA: [partita_iva]   C.F.: [codice_fiscale]"), 8));
    d.add(line(QStringLiteral("Web"), 0, 32.5, 94, 4.2, QStringLiteral("Web: [web]"), 8));
    d.add(line(QStringLiteral("Iban"), 95, 32.5, 95, 4.2, QStringLiteral("IBAN: [iban]"), 8));
    Element note = Element::makeText(QStringLiteral("Note"), QRectF(0, 37.1, 190, 4.2), QStringLiteral("Note: [note]"),
                                     arial(8));
    // Only the notes may grow, so a long note enlarges this contact's band instead of being cut.
    note.grow = true;
    d.add(note);
    Element sep = Element::makeLine(QRectF(0, 41.8, 191, 0), 0.2, QColor(0xC0, 0xC0, 0xC0));
    sep.name = QStringLiteral("Linea");
    d.add(sep);
    page.sections.push_back(section);

    Band foot;
    foot.kind = BandKind::PageFooter;
    foot.name = QStringLiteral("PageFooter1");
    foot.height = 6;
    // The site text neither wraps nor expands, keeping the footer to one line of fixed width.
    Element site = Element::makeText(QStringLiteral("Sito"), QRectF(0, 1, 56, 4.6), QString::fromLatin1(kMakerSite),
                                     arial(9, false, true));
    site.wrap = false;
    site.expand = false;
    foot.add(site);
    Element pages = Element::makeText(QStringLiteral("Pagina"), QRectF(56.5, 1, 77, 4.6),
                                      QStringLiteral("[Page#] di [TotalPages#]"), arial(9), HAlign::Center);
    pages.wrap = false;
    foot.add(pages);
    Element date = Element::makeText(QStringLiteral("DataStampa"), QRectF(165, 1, 25, 4.6), QStringLiteral("[Date]"),
                                     arial(9), HAlign::Right);
    // The print date is shown day first, e.g. "05/03/2024".
    date.format = QStringLiteral("dd/MM/yyyy");
    date.wrap = false;
    foot.add(date);
    page.pageFooter = foot;

    layout.pages.push_back(page);
    return layout;
}

reports::Layout contactsReportLayout(const store::AppPaths& paths, QString* warning)
{
    const QString custom = paths.file(QString::fromLatin1(kContactsCustomLayout));
    // A missing file falls back silently. Only a LayoutError is caught: its message goes to
    // *warning when a pointer was given, and the built-in layout is used. Any other exception
    // propagates to the caller.
    if (QFileInfo::exists(custom)) {
        try {
            return reports::Layout::loadFile(custom);
        } catch (const reports::LayoutError& e) {
            if (warning)
                *warning = QString::fromUtf8(e.what());
        }
    }
    return contactsLayout();
}

reports::ReportData contactsReportData(const QList<Contact>& contacts)
{
    // Column order must match the value order in addRow below. The last five names are matched to
    // the layout's placeholders by name.
    reports::DataSet ds(QStringList{
        QStringLiteral("ID"), QStringLiteral("codice"), QStringLiteral("denominazione"), QStringLiteral("indirizzo"),
        QStringLiteral("cap"), QStringLiteral("citta"), QStringLiteral("provincia"), QStringLiteral("nazione"),
        QStringLiteral("referente"), QStringLiteral("telefono"), QStringLiteral("cellulare"), QStringLiteral("fax"),
        QStringLiteral("altro"), QStringLiteral("email"), QStringLiteral("pec"), QStringLiteral("web"),
        QStringLiteral("note"), QStringLiteral("ID_tab_cat_anagrafiche"), QStringLiteral("lkp_categoria"),
        QStringLiteral("indirizzo_completo"), QStringLiteral("den_cod"), QStringLiteral("partita_iva"),
        QStringLiteral("codice_fiscale"), QStringLiteral("codice_destinatario"), QStringLiteral("iban")});
    // The partita_iva column receives vatId() rather than the raw number. den_cod uses two blanks
    // before the bracket, e.g. "Rossi  (C01)".
    for (const Contact& c : contacts)
        ds.addRow(QVariantList{c.id, c.codice, c.denominazione, c.indirizzo, c.cap, c.citta, c.provincia, c.nazione,
                               c.referente, c.telefono, c.cellulare, c.fax, c.altro, c.email, c.pec, c.web, c.note,
                               c.idCategoria, c.categoria, addressLine(c),
                               QString(c.denominazione + QStringLiteral("  (") + c.codice + QLatin1Char(')')), c.vatId(),
                               c.codiceFiscale, c.codiceDestinatario, c.iban});
    reports::ReportData data;
    data.dataSets.insert(QString::fromLatin1(kContactsDataSet), ds);
    return data;
}

reports::Layout accountsLayout()
{
    reports::Layout layout;
    layout.title = QStringLiteral("Lista Conti");
    reports::ReportPage page;
    page.font = arial(10);

    Band title;
    title.kind = BandKind::ReportTitle;
    title.name = QStringLiteral("ReportTitle1");
    // The title band's height of 48 holds the firm's name at 0, the town at 12, "Lista Conti:" at
    // 30, the column headings at 42 and the rule at 47.5, printed once at the start of the report.
    title.height = 48;
    // [AZIENDA] and [CITTA] are report variables, not data set columns; accountsReportData
    // supplies them.
    Element firm = line(QStringLiteral("Azienda"), 0, 0, 190, 11, QStringLiteral("[AZIENDA]"), 26.25);
    firm.align = HAlign::Center;
    title.add(firm);
    Element town = line(QStringLiteral("Citta"), 0, 12, 190, 6, QStringLiteral("[CITTA]"), 12);
    town.align = HAlign::Center;
    title.add(town);
    title.add(line(QStringLiteral("ListaConti"), 0, 30, 190, 6, QStringLiteral("Lista Conti:"), 12));
    title.add(line(QStringLiteral("IntestazioneTipo"), 0, 42, 51, 5, QStringLiteral("Tipo"), 10, true));
    title.add(line(QStringLiteral("IntestazioneNome"), 52, 42, 138, 5, QStringLiteral("Nome Conto"), 10, true));
    Element rule = Element::makeLine(QRectF(0, 47.5, 190, 0), 0.2);
    title.add(rule);
    page.reportTitle = title;

    reports::Section section;
    section.dataSet = QString::fromLatin1(kAccountsDataSet);
    section.data.kind = BandKind::MasterData;
    section.data.name = QStringLiteral("MasterData1");
    // Each account prints as one line of height 5.5, with type and name placed under their
    // headings at x 0 and 52.
    section.data.height = 5.5;
    section.data.add(line(QStringLiteral("Tipo"), 0, 0.5, 51, 4.6, QStringLiteral("[lkp_tipo]"), 10));
    section.data.add(line(QStringLiteral("Nome"), 52, 0.5, 138, 4.6, QStringLiteral("[nome]"), 10));
    page.sections.push_back(section);
    layout.pages.push_back(page);
    return layout;
}

reports::ReportData accountsReportData(const QList<Account>& accounts, const QString& firmName,
                                       const QString& firmTown)
{
    reports::DataSet ds(QStringList{QStringLiteral("ID"), QStringLiteral("tipo"), QStringLiteral("lkp_tipo"),
                                    QStringLiteral("nome"), QStringLiteral("saldo_iniziale"), QStringLiteral("note")});
    for (const Account& a : accounts)
        ds.addRow(QVariantList{a.id, a.tipo ? QVariant(*a.tipo) : QVariant(), accountKindText(a.tipo.value_or(-1)),
                               a.nome, QVariant::fromValue(a.saldoIniziale), a.note});
    reports::ReportData data;
    data.dataSets.insert(QString::fromLatin1(kAccountsDataSet), ds);
    // The names must match the bracketed placeholders in the title band exactly.
    data.variables.insert(QStringLiteral("AZIENDA"), firmName);
    data.variables.insert(QStringLiteral("CITTA"), firmTown);
    return data;
}

} // namespace clb::masterdata
