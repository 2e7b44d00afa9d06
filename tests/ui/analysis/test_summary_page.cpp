/*
 * Drives the summary page against a small archive built by PageFixture and checks what it shows,
 * prints and exports. Each test builds its own fixture and calls pageShown to fill the tables for
 * the clock's month. It then changes the year, period, tab or radio buttons and reads back the
 * grids, the report documents caught through the preview hook, or the worksheets and text files
 * written to paths handed out by ScriptedPrompt. The expected money figures all follow from the
 * fixture's movements: Banca takes in 1220 plus a 100 transfer leg, while Cassa pays out 610, the
 * other 100 leg and 50 in April. The Screens test writes pictures and files only when CLB_SHOT_DIR
 * names a folder.
 */
#include <gtest/gtest.h>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTest>
#include <cstdio>
#include <QFile>
#include <QGroupBox>
#include <QMap>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include "ScriptedPrompt.h"
#include "XlsxReader.h"
#include "core/store/ArchiveSettings.h"
#include "TestHome.h"
#include "core/store/Dates.h"
#include "core/store/TDM.h"
#include "ui/analysis/TFRiepilogo.h"
#include "ui/kit/GridView.h"
#include "core/reports/ReportPainter.h"
#include "ui/kit/ReportPreview.h"

using namespace clb;
using clb::analysis::StampaKind;
using clb::ui::analysis::TFRiepilogo;
using clb::ui::kit::GridView;

namespace {

using clb::test::readSheet;
using clb::test::Sheet;

// Builds a timestamp on the hour, 9:00 unless told otherwise, so each movement falls well inside
// its day.
QDateTime at(int y, int m, int d, int h = 9) { return QDateTime(QDate(y, m, d), QTime(h, 0)); }

// A small archive on a fixed clock (15 May 2026), its page and a scripted prompt.
struct PageFixture {
    // Opens a fresh archive whose fixed clock, set in the constructor, makes "now" 15 May 2026, so
    // the page starts on May.
    test::OpenArchive a;
    test::ScriptedPrompt prompt;
    // Built from a and prompt, which are declared above it and so are constructed first; moving
    // this member above them would bind the context to objects not yet built.
    ui::kit::AppContext ctx{*a.dm, prompt};
    std::unique_ptr<TFRiepilogo> page;
    qint64 affitti = 0;

    // The settings text goes to the archive as its ini; tests pass gest_iva=1 or export_pers=1
    // here to change what the page offers.
    explicit PageFixture(const QByteArray& settings = QByteArray())
        : a(at(2026, 5, 15, 10), settings)
    {
        store::Database& db = a.db();
        // A main category (id_principale 0); its id becomes the parent of the subcategory inserted
        // next, which is why the synthetic view shows "Affitti -> Uffici".
        db.exec("INSERT INTO tab_cat_movimenti (tipo, descrizione, id_principale) VALUES (1, 'Affitti', 0)");
        affitti = db.lastInsertId();
        db.exec("INSERT INTO tab_cat_movimenti (tipo, descrizione, id_principale) VALUES (-1, 'Uffici', ?)", {affitti});
        const qint64 uffici = db.lastInsertId();
        db.exec("INSERT INTO anagrafiche (ID_tab_cat_anagrafiche, codice, denominazione) VALUES (1, 'R01', 'Rossi')");
        const qint64 rossi = db.lastInsertId();
        // Inserts one movement; in the expected totals tipo 1 counts as outgoing and tipo 0 as
        // incoming, on account 1 (Cassa) or 2 (Banca).
        auto mov = [&](qint64 conto, int tipo, const QDateTime& when, double amount, double iva, qint64 cat, qint64 cp,
                       const QString& text) {
            db.exec("INSERT INTO contalibro (ID_conto, ID_categoria, ID_controparte, tipo_movimento, data_operazione,"
                    " operazione, importo, iva) VALUES (?,?,?,?,?,?,?,?)",
                    {conto, cat, cp, tipo, store::dates::toDb(when), text, amount, iva});
        };
        // Cassa pays 610, of which 110 is VAT, on 3 May against Rossi; excluding VAT leaves 500.
        mov(1, 1, at(2026, 5, 3), 610.0, 110.0, uffici, rossi, "Affitto maggio");
        // Banca receives 1220 on 10 May, also against Rossi, whose net comes to 1220 - 610 = 610.
        mov(2, 0, at(2026, 5, 10), 1220.0, 220.0, 2, rossi, "Vendita");
        // The only April movement, so Cassa enters May with a previous balance of -50 and ends at
        // -50 - 710 = -760.
        mov(1, 1, at(2026, 4, 28), 50.0, 0.0, affitti, 0, "Affitto aprile");
        // The two legs of one transfer on 20 May, flagged by giro_conto and sharing ID_giro_conto
        // 1000: 100 out of Cassa here and 100 into Banca below; they cancel in the daily net and
        // in the overall total.
        db.exec("INSERT INTO contalibro (ID_conto, ID_categoria, ID_controparte, tipo_movimento, data_operazione,"
                " operazione, importo, giro_conto, ID_giro_conto) VALUES (1,0,0,1,?, '',100,1,1000)",
                {store::dates::toDb(at(2026, 5, 20))});
        db.exec("INSERT INTO contalibro (ID_conto, ID_categoria, ID_controparte, tipo_movimento, data_operazione,"
                " operazione, importo, giro_conto, ID_giro_conto) VALUES (2,0,0,0,?, '',100,1,1000)",
                {store::dates::toDb(at(2026, 5, 20))});
        // The page is built on the context only after every row exists; tests then call pageShown
        // to fill it.
        page = std::make_unique<TFRiepilogo>(ctx);
        page->resize(1000, 700);
    }
    // Finds a child of the page by object name and returns null when there is none; unlike
    // test::child it does not fail the test by itself.
    template <class T> T* find(const char* name) { return page->findChild<T*>(QLatin1String(name)); }
    QTabWidget* tabs() { return find<QTabWidget>("PCRiepilogo"); }
    GridView* grid(const char* name) { return find<GridView>(name); }
};

TEST(SummaryPage, ShowsTheCurrentMonthAndItsTables)
{
    PageFixture f;
    f.page->pageShown();
    EXPECT_EQ(f.find<QSpinBox>("EAnno")->value(), 2026);
    EXPECT_EQ(f.find<QComboBox>("CBPeriodo")->currentText(), "MAGGIO");
    // Index 0 is the whole year and index 4 is April, as later steps show, so the twelve months
    // follow one leading entry.
    EXPECT_EQ(f.find<QComboBox>("CBPeriodo")->count(), 13);
    EXPECT_EQ(f.find<QSpinBox>("EAnno")->minimum(), 1900);
    EXPECT_EQ(f.find<QSpinBox>("EAnno")->maximum(), 3000);
    EXPECT_EQ(f.tabs()->count(), 4);
    EXPECT_EQ(f.tabs()->tabText(3), "Saldo Giornaliero");

    GridView* conti = f.grid("DBGConti");
    ASSERT_EQ(conti->rowCount(), 2);   // Banca, Cassa
    EXPECT_EQ(conti->footerText("nome_conto"), "N° Conti: 2");
    EXPECT_EQ(conti->footerSum("entrate"), store::Money::fromDouble(1320.0));   // 1220 + the transfer's 100
    // Cassa's outgoings: the 610 payment plus the 100 transfer leg.
    EXPECT_EQ(conti->footerSum("uscite"), store::Money::fromDouble(710.0));
    // One row for each day of May.
    EXPECT_EQ(f.grid("DBGSaldoGiornaliero")->rowCount(), 31);
    EXPECT_EQ(f.grid("DBGAnagrafiche")->footerText("anagrafica"), "N° Anagrafiche: 1");

    // A change of period recomputes: April holds one payment only.
    f.find<QComboBox>("CBPeriodo")->setCurrentIndex(4);
    // Only the 28 April payment of 50 falls in April, so the change of period has recomputed the
    // tables.
    EXPECT_EQ(conti->footerSum("uscite"), store::Money::fromDouble(50.0));
    EXPECT_EQ(f.grid("DBGSaldoGiornaliero")->rowCount(), 30);
    EXPECT_EQ(f.page->TitoloRiepilogo(), "RIEPILOGO RELATIVO AL MESE: APRILE 2026");
}

TEST(SummaryPage, AmountBasisShownByTabAndVatSetting)
{
    // Runs the check with VAT handling off and on, each time on a fresh fixture.
    for (bool iva : {false, true}) {
        PageFixture f(iva ? "[Setting]\ngest_iva=1\n" : "");
        // Shown, because isVisible only reports the group's real state while the page itself is
        // visible.
        f.page->show();
        f.page->pageShown();
        auto* group = f.find<QGroupBox>("GBMostraImporti");
        // Ends on tab 0, so hiding the group again after a tab where it was shown is checked as
        // well.
        for (int tab : {1, 2, 3, 0}) {
            f.tabs()->setCurrentIndex(tab);
            EXPECT_EQ(group->isVisible(), iva && tab != 0) << "iva " << iva << " tab " << tab;
        }
    }
    // "Iva Esclusa" sums amounts less their VAT.
    PageFixture f("[Setting]\ngest_iva=1\n");
    f.page->pageShown();
    // Switching the basis recomputes at once: the 610 payment less its 110 VAT gives 500 outgoing
    // in the synthetic categories.
    f.find<QRadioButton>("RBIvaEsclusa")->setChecked(true);
    EXPECT_EQ(f.grid("DBGCategorieSintetica")->footerSum("uscite"), store::Money::fromDouble(500.0));
    EXPECT_EQ(f.grid("DBGConti")->footerSum("uscite"), store::Money::fromDouble(710.0));   // accounts: always gross
}

TEST(SummaryPage, CategoriesTabReturnsToTheSyntheticView)
{
    PageFixture f;
    f.page->show();
    f.page->pageShown();
    // The stack swaps between the synthetic and the detailed grid of the categories tab.
    auto* stack = f.find<QStackedWidget>("SCategorie");
    f.tabs()->setCurrentIndex(1);
    EXPECT_EQ(stack->currentWidget(), f.grid("DBGCategorieSintetica"));
    f.find<QRadioButton>("RBDettagliata")->setChecked(true);
    EXPECT_EQ(stack->currentWidget(), f.grid("DBGCategorieDettagliata"));
    // A period change while the detailed view is shown recomputes all five tables.
    f.find<QComboBox>("CBPeriodo")->setCurrentIndex(0);
    GridView* det = f.grid("DBGCategorieDettagliata");
    // The whole year: three movements plus the two transfer legs give five rows, and the first one
    // is selected.
    EXPECT_EQ(det->rowCount(), 5);
    EXPECT_EQ(det->currentRow(), 0);
    // 2026 is not a leap year, so the daily table has 365 rows.
    EXPECT_EQ(f.grid("DBGSaldoGiornaliero")->rowCount(), 365);
    // Leaving the tab and coming back resets the view to synthetic.
    f.tabs()->setCurrentIndex(2);
    f.tabs()->setCurrentIndex(1);
    EXPECT_TRUE(f.find<QRadioButton>("RBSintetica")->isChecked());
    EXPECT_EQ(stack->currentWidget(), f.grid("DBGCategorieSintetica"));
    // Synthetic groups by main category, with the subcategory under its main.
    GridView* syn = f.grid("DBGCategorieSintetica");
    bool found = false;
    // Scans every row, because the order of the synthetic rows is not asserted.
    for (int r = 0; r < syn->rowCount(); ++r)
        if (syn->value(r, "nome_categoria").toString() == "Affitti -> Uffici") {
            found = true;
            EXPECT_EQ(syn->value(r, "categoria_principale").toString(), "Affitti");
            EXPECT_EQ(syn->value(r, "numero_movimenti").toLongLong(), 1);
        }
    EXPECT_TRUE(found);
}

TEST(SummaryPage, CompetenceChoiceOnlyWithTheSetting)
{
    for (bool on : {false, true}) {
        PageFixture f;
        // Set before pageShown, so the page reflects it when it is filled.
        f.a.dm->Impostazioni().setAnalisiPeriodo(on);
        f.page->pageShown();
        // Uses isHidden rather than isVisible, because this page is never shown.
        EXPECT_EQ(!f.find<QGroupBox>("GBAnalizzaPer")->isHidden(), on);
        // With the option offered or not, the movement date stays selected and inputs() reports
        // it.
        EXPECT_TRUE(f.find<QRadioButton>("RBDataMovimento")->isChecked());
        EXPECT_EQ(f.page->inputs().date, clb::analysis::DateBasis::DataMovimento);
    }
}

TEST(SummaryPage, PrintoutsProposeTheirNamesAndPlaceTheirColumns)
{
    PageFixture f;
    f.page->pageShown();
    QStringList names;
    QString title;
    // Catches each preview instead of opening a window; title is overwritten on every call, so it
    // ends up holding the first text of the last printout.
    ui::kit::setReportPreviewHook([&](const reports::Document& doc, const QString& name) {
        names << name;
        title = doc.pages.front().texts().value(0);
    });
    // Prints every kind in kStampaKinds order, which is the order of the expected names.
    for (StampaKind kind : analysis::kStampaKinds)
        f.page->StampaRiepilogo(kind);
    // Clearing the hook keeps later code from calling this lambda, whose captured locals die with
    // the test.
    ui::kit::setReportPreviewHook({});
    EXPECT_EQ(names, QStringList({"Riepilogo completo", "Riepilgo Conti", "Categoria analisi sintetica",
                                  "Analisi anagrafiche", "Analisi giornaliera", "Categoria analisi dettagliata"}));
    EXPECT_EQ(title, "RIEPILOGO RELATIVO AL MESE: MAGGIO 2026");

    // The accounts section: columns from the left margin (10 mm) at the stated offsets.
    const reports::Document conti = f.page->printDocument(StampaKind::Conti);
    ASSERT_EQ(conti.pageCount(), 1);
    const reports::RenderedPage& p = conti.pages[0];
    const reports::PlacedItem* head = p.findText("Saldo preced.");
    ASSERT_TRUE(head);
    // Positions are in millimetres from the paper edge: the 10 mm margin plus the column's offset,
    // 95.5 for the previous-balance heading, which is 23 wide.
    EXPECT_NEAR(head->rect.left(), 10 + 95.5, 0.01);
    EXPECT_NEAR(head->rect.width(), 23, 0.01);
    const reports::PlacedItem* banca = p.findText("Banca");
    ASSERT_TRUE(banca);
    EXPECT_NEAR(banca->rect.left(), 10, 0.01);
    const reports::PlacedItem* count = p.findText("N° Conti: 2");
    ASSERT_TRUE(count);
    EXPECT_TRUE(count->font.bold);
    // Conti lists Banca first, and € 1.320,00 is Banca's incomings in the currency format.
    EXPECT_TRUE(p.findText("€ 1.320,00"));   // Banca's receipts, currency format

    // The complete printout: totals at the right, then the daily net on a page of its own.
    const reports::Document all = f.page->printDocument(StampaKind::Completo);
    ASSERT_GE(all.pageCount(), 2);
    const reports::PlacedItem* saldo = all.pages[0].findText("Saldo totale: ");
    ASSERT_TRUE(saldo);
    const reports::PlacedItem* total = all.pages[0].findNamed("SaldoTotale");
    ASSERT_TRUE(total);
    EXPECT_EQ(total->text, "€ 560,00");    // Banca 1320, Cassa -760: the transfer cancels
    // The total sits 157 mm to the right of the margin.
    EXPECT_NEAR(total->rect.left(), 10 + 157, 0.01);
    // The daily section is not on the first page; it starts a page of its own.
    EXPECT_FALSE(all.pages[0].findText("Riepilogo giornaliero"));
    EXPECT_TRUE(all.pages[1].findText("Riepilogo giornaliero"));
    // The daily net and its labelled sum in the currency format like the other tables, in both printouts.
    for (const reports::Document& days : {all, f.page->printDocument(StampaKind::SaldoGiornaliero)}) {
        const reports::RenderedPage& last = days.pages.back();
        EXPECT_TRUE(last.findText(QStringLiteral("€ 1.220,00")));
        const reports::PlacedItem* sum = last.findNamed(QStringLiteral("GiorniSomma"));
        ASSERT_TRUE(sum);
        EXPECT_EQ(sum->text, QStringLiteral("€ 610,00"));
        EXPECT_TRUE(last.findText(QStringLiteral("Totale saldo:")));
    }

    // The detailed printout is landscape; the transfer legs come first, under the empty category.
    const reports::Document det = f.page->printDocument(StampaKind::CategorieDettagliata);
    // Landscape means the paper is wider than it is tall.
    EXPECT_GT(det.pages[0].paperSize.width(), det.pages[0].paperSize.height());
    const reports::PlacedItem* dep = det.pages[0].findText("[Deposito sul conto: Banca]");
    ASSERT_TRUE(dep);
    // The transfer leg's description sits 118.2 mm right of the margin.
    EXPECT_NEAR(dep->rect.left(), 10 + 118.2, 0.01);
}

TEST(SummaryPage, WorksheetsReadBackAsNumbersAndDates)
{
    CLB_REQUIRE_UNZIP();
    PageFixture f;
    f.page->pageShown();
    QTemporaryDir dir;

    const QString conti = dir.filePath("conti.xlsx");
    // The next file dialog returns this path, as if the user had picked it.
    f.prompt.files = {conti};
    f.page->ExportRiepilogo(StampaKind::Conti);
    ASSERT_EQ(f.prompt.filesAsked.size(), 1);
    EXPECT_TRUE(f.prompt.filesAsked[0].proposed.endsWith("conti.xlsx"));
    const Sheet s = readSheet(conti);
    EXPECT_EQ(s.at("A1").value, "Conto");
    EXPECT_EQ(s.at("A2").value, "Banca");
    // Type "n" marks a number cell: Banca's 1320 is stored as a plain figure, and its display
    // format contains 0.00.
    EXPECT_EQ(s.at("C2").type, "n");
    EXPECT_EQ(s.at("C2").value, "1320");
    EXPECT_TRUE(s.at("C2").format.contains("0.00"));

    const QString giorni = dir.filePath("saldo_giornaliero.xlsx");
    f.prompt.files = {giorni};
    f.page->ExportRiepilogo(StampaKind::SaldoGiornaliero);
    const Sheet g = readSheet(giorni);
    EXPECT_EQ(g.at("A2").type, "n");
    EXPECT_EQ(g.at("A2").value, "46143");   // 1 May 2026 as a date serial
    EXPECT_EQ(g.at("A2").format, "dd/mm/yyyy");

    // The complete printout as a worksheet: the figures stay numbers, the
    // daily net's too (printed without a format, "0,25" on 12 May).
    f.a.db().exec("INSERT INTO contalibro (ID_conto, ID_categoria, ID_controparte, tipo_movimento, data_operazione,"
                  " operazione, importo) VALUES (1, 0, 0, 0, ?, 'Resto', 0.25)",
                  {store::dates::toDb(at(2026, 5, 12))});
    // Calcola recomputes with the new row before the export, adding 0.25 to Cassa: the total
    // becomes 560.25 and the daily sum 610.25.
    f.page->Calcola();
    const QString all = dir.filePath("riepilogo.xlsx");
    f.prompt.files = {all};
    f.page->ExportRiepilogo(StampaKind::Completo);
    EXPECT_TRUE(f.prompt.filesAsked.last().proposed.endsWith("riepilogo.xlsx"));
    const Sheet c = readSheet(all);
    const QString label = c.find("Saldo totale: ");
    ASSERT_FALSE(label.isEmpty());
    bool totalIsNumber = false, daysSumIsNumber = false;
    QStringList numbersAsText;
    // Matches figures written the Italian way, such as "1.320,00" or "0,25"; a string cell that
    // matches is a number stored as text.
    static const QRegularExpression number("^-?[\\d.]+(,\\d+)?$");
    for (auto it = c.cells.begin(); it != c.cells.end(); ++it) {
        if (it->type == "n" && it->value == "560.25" && it->format.contains("0.00"))
            totalIsNumber = true;
        if (it->type == "n" && it->value == "610.25")
            daysSumIsNumber = true;
        if (it->type == "s" && number.match(it->value).hasMatch())
            numbersAsText << it.key() + "=" + it->value;
    }
    EXPECT_TRUE(totalIsNumber);
    EXPECT_TRUE(daysSumIsNumber);
    EXPECT_TRUE(numbersAsText.isEmpty()) << numbersAsText.join(' ').toStdString();
    EXPECT_FALSE(c.find("RIEPILOGO RELATIVO AL MESE: MAGGIO 2026").isEmpty());

    // A cancelled dialog writes nothing.
    f.prompt.files.clear();
    // No file is scripted, so the dialog counts as cancelled and this path must stay absent.
    const QString none = dir.filePath("anagrafiche.xlsx");
    f.page->ExportRiepilogo(StampaKind::Anagrafiche);
    EXPECT_FALSE(QFile::exists(none));
}

// Every worksheet of the page read back: amounts are figures in the currency
// format, dates are dates, counts whole numbers, the kind a word.
TEST(SummaryPage, EveryWorksheetHoldsFiguresDatesAndWords)
{
    CLB_REQUIRE_UNZIP();
    PageFixture f;
    f.page->pageShown();
    QTemporaryDir dir;
    using test::Holds;
    // Each case names a printout kind, the sheet name it must get and the column rules
    // cellsNotCountable checks: money, whole numbers, dates, or words from a fixed list.
    const struct {
        StampaKind kind;
        const char* sheet;
        QVector<test::ColumnRule> rules;
    } cases[] = {
        {StampaKind::Conti, "Conti", {{"Saldo precedente", Holds::Money}, {"Entrate", Holds::Money}, {"Uscite", Holds::Money},
                      {"Saldo", Holds::Money}}},
        {StampaKind::CategorieSintetica, "Categorie sintetica", {{"N° Movimenti", Holds::Integer}, {"Entrate", Holds::Money},
                                    {"Uscite", Holds::Money}, {"Totale", Holds::Money}}},
        {StampaKind::Anagrafiche, "Anagrafiche", {{"N° Movimenti", Holds::Integer}, {"Entrate", Holds::Money}, {"Uscite", Holds::Money},
                            {"Totale", Holds::Money}}},
        {StampaKind::SaldoGiornaliero, "Saldo Giornaliero", {{"Data", Holds::Date}, {"Saldo", Holds::Money}}},
        {StampaKind::CategorieDettagliata, "Categorie dettagliata", {{"Tipo", Holds::Words, {"Entrata", "Uscita"}}, {"Data", Holds::Date},
                                      {"Entrate", Holds::Money}, {"Uscite", Holds::Money}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sheet);
        // Named after the kind's number, so each export writes a file of its own.
        const QString path = dir.filePath(QStringLiteral("%1.xlsx").arg(int(c.kind)));
        f.prompt.files = {path};
        // Gives No to a Yes/No box the export may ask, rather than relying on the script's
        // default.
        f.prompt.answers = {ui::kit::PromptAnswer::No};
        f.page->ExportRiepilogo(c.kind);
        ASSERT_TRUE(QFile::exists(path));
        const test::Sheet s = test::readSheet(path);
        EXPECT_EQ(s.name, QString::fromUtf8(c.sheet));
        EXPECT_GE(s.lastRow, 3) << "captions, rows and the footer";
        // Lists each cell that breaks its column's rule, so a failure names the cells.
        const QStringList bad = test::cellsNotCountable(s, c.rules);
        EXPECT_TRUE(bad.isEmpty()) << bad.join('\n').toStdString();
    }
    // The complete summary: no figure anywhere as text.
    const QString all = dir.filePath("riepilogo.xlsx");
    f.prompt.files = {all};
    f.prompt.answers = {ui::kit::PromptAnswer::No};
    f.page->ExportRiepilogo(StampaKind::Completo);
    // An empty rule list only checks that no figure anywhere is stored as text.
    const QStringList bad = test::cellsNotCountable(test::readSheet(all), {});
    EXPECT_TRUE(bad.isEmpty()) << bad.join('\n').toStdString();
}

TEST(SummaryPage, TextExportFollowsExportPers)
{
    {
        // With export_pers=1 no dialog is shown: the file goes into the home folder with a code
        // column and one balance each (Banca 1320, Cassa -760, Rossi 610), then a completion
        // message.
        PageFixture f("[Setting]\nexport_pers=1\n");
        f.page->pageShown();
        f.page->EsportaTesto();
        EXPECT_EQ(f.prompt.lastText(), "Operazione completata");
        QFile file(f.a.home.path() + "/DatiBilancioDaContalibro.txt");
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("Codice\tDescrizione\tSaldo\r\n"
                                             "\tBanca\t1320,00\r\n"
                                             "\tCassa\t-760,00\r\n"
                                             "R01\tRossi\t610,00\r\n"));
    }
    {
        PageFixture f;
        f.page->pageShown();
        QTemporaryDir dir;
        // Without the setting, a save dialog with a text filter asks for the path, and each
        // account gets previous balance, incomings, outgoings and balance: Cassa -50 + 0 - 710 =
        // -760.
        f.prompt.files = {dir.filePath("conti.txt")};
        f.page->EsportaTesto();
        ASSERT_EQ(f.prompt.filesAsked.size(), 1);
        EXPECT_EQ(f.prompt.filesAsked[0].filter, "Testo (*.txt)");
        QFile file(dir.filePath("conti.txt"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("Descrizione\tSaldoPreedente\tEntrate\tUscite\tSaldo\r\n"
                                             "Banca\t0,00\t1320,00\t0,00\t1320,00\r\n"
                                             "Cassa\t-50,00\t0,00\t710,00\t-760,00\r\n"));
    }
}

} // namespace

// Pictures of the page, its printouts and its exports for looking at them;
// only when CLB_SHOT_DIR names a folder. CLB_SHOT_ARCHIVE may name an archive
// (a generated one of 200,000 movements, say) and CLB_SHOT_YEAR its year.
TEST(Screens, SummaryPageAsTheUserSeesIt)
{
    // Without a folder the test skips, so ordinary runs write nothing.
    const QString out = QString::fromUtf8(qgetenv("CLB_SHOT_DIR"));
    if (out.isEmpty())
        GTEST_SKIP() << "CLB_SHOT_DIR not set";
    PageFixture f("[Setting]\ngest_iva=1\n");
    std::unique_ptr<store::TDM> other;
    std::unique_ptr<ui::kit::AppContext> otherCtx;
    const QString archive = QString::fromUtf8(qgetenv("CLB_SHOT_ARCHIVE"));
    if (!archive.isEmpty()) {
        // A second data service on the same home and clock, opened on the named archive with the
        // competence option on.
        other = std::make_unique<store::TDM>(f.a.home.paths(), f.a.clock);
        other->ConnectionDB(archive);
        other->Impostazioni().setAnalisiPeriodo(true);
        otherCtx = std::make_unique<ui::kit::AppContext>(*other, f.prompt);
        // Replaces the fixture's page with one on the other archive; the first page is destroyed
        // here.
        f.page = std::make_unique<TFRiepilogo>(*otherCtx);
    }
    f.page->resize(1200, 720);
    f.page->show();
    f.page->pageShown();
    // Zero when the variable is unset or not a number, which leaves the page on the clock's year.
    const int year = qEnvironmentVariableIntValue("CLB_SHOT_YEAR");
    if (year)
        f.find<QSpinBox>("EAnno")->setValue(year);
    QElapsedTimer t;
    t.start();
    // Times the whole-year recompute and prints it, to gauge the page on a large archive.
    f.find<QComboBox>("CBPeriodo")->setCurrentIndex(0);
    std::printf("page recompute (whole year): %lld ms\n", static_cast<long long>(t.elapsed()));
    auto shoot = [&](const QString& name) {
        // Waits so the repaint after the last change reaches the grab.
        QTest::qWait(200);
        f.page->grab().save(out + "/" + name + ".png");
    };
    const char* tabs[] = {"tab_conti", "tab_categorie", "tab_anagrafiche", "tab_saldo_giornaliero"};
    for (int i = 0; i < 4; ++i) {
        f.tabs()->setCurrentIndex(i);
        shoot(tabs[i]);
    }
    f.tabs()->setCurrentIndex(1);
    f.find<QRadioButton>("RBDettagliata")->setChecked(true);
    shoot("tab_categorie_dettagliata");
    f.find<QRadioButton>("RBDataCompetenza")->setChecked(true);
    f.find<QRadioButton>("RBSintetica")->setChecked(true);
    shoot("tab_categorie_competenza");
    f.find<QRadioButton>("RBDataMovimento")->setChecked(true);
    for (StampaKind k : analysis::kStampaKinds) {
        const int kind = int(k);
        const reports::Document doc = f.page->printDocument(k);
        reports::writeReportPdf(doc, out + QStringLiteral("/stampa_%1.pdf").arg(kind));
        // Saves at most the first two pages of each printout as pictures.
        for (int p = 0; p < std::min(doc.pageCount(), 2); ++p)
            reports::renderReportPage(doc.pages[size_t(p)], 80).save(out + QStringLiteral("/stampa_%1_p%2.png").arg(kind).arg(p + 1));
    }
    const struct { StampaKind kind; const char* stem; } sheets[] = {
        {StampaKind::Conti, "conti"},
        {StampaKind::CategorieSintetica, "categoria_sintetica"},
        {StampaKind::Anagrafiche, "anagrafiche"},
        {StampaKind::SaldoGiornaliero, "saldo_giornaliero"},
        {StampaKind::Completo, "riepilogo"},
        {StampaKind::CategorieDettagliata, "categoria_dettagliata"},
    };
    for (const auto& s : sheets) {
        // Each export is saved into the shot folder under its stem; the dialog returns that path.
        f.prompt.files = {out + "/" + s.stem + ".xlsx"};
        f.page->ExportRiepilogo(s.kind);
    }
}
