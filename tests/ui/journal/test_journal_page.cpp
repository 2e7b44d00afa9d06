/*
 * Tests the journal list page TFElencoContalibro over a prepared archive. PageFixture fills it
 * with five movements and one transfer. page() builds, sizes and shows the page and calls
 * pageShown, after which the grid lists the default period, May 2026. The tests read cells,
 * colours and footers back through the grid's model and drive the filter controls. They run page
 * commands such as Delete, Edit, Print and Export against scripted prompt answers and check the
 * archive afterwards. Editors, previewer and file opener are replaced by lambdas so no real window
 * opens, and exported workbooks are read back with the XLSX reader.
 */
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QTableView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QTest>
#include <QXmlStreamReader>
#include "JournalFixture.h"
#include "core/store/ArchiveSettings.h"
#include "core/journal/Attachments.h"
#include "core/store/ProgramSettings.h"
#include <QDir>
#include <QFile>
#include "ScriptedPrompt.h"
#include "ui/journal/TFElencoContalibro.h"
#include "ui/kit/EditorFields.h"
#include "ui/kit/Files.h"
#include "XlsxReader.h"
#include <QRegularExpression>
#include <QUrl>
#include "ui/kit/GridView.h"

// Cases build their records with aggregates naming only the fields they need;
// the rest keep their defaults on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

using namespace clb;
using clb::test::at;
using clb::test::JournalArchive;
using clb::test::ScriptedPrompt;
using clb::ui::kit::GridModel;
using clb::ui::kit::PromptAnswer;
using clb::ui::kit::PromptIcon;
using clb::ui::journal::TFElencoContalibro;

namespace {

// The archive of the page tests, clock on 15 May 2026: the same movements as
// the journal query's case table.
struct PageFixture {
    JournalArchive a;
    ScriptedPrompt prompt;
    // Declared after a and prompt, so both are already built when the context is made from them.
    ui::kit::AppContext ctx{*a.dm, prompt};
    // The two IDs a.transfer returns; the edit test expects the second to reach the transfer
    // editor from row 3.
    std::pair<qint64, qint64> t1;
    qint64 rossi = 0, affitto = 0, casa = 0;

    PageFixture()
    {
        // Opening balances of 100 and 1000 make 1100, so the balance at 30 April is 1100 + 50
        // received − 20 paid = 1130, and the May close is 1130 + 200 − 30 − 5 = 1295, the transfer
        // netting out.
        a.db().exec("UPDATE tab_conti SET saldo_iniziale = 100 WHERE ID = 1");
        a.db().exec("UPDATE tab_conti SET saldo_iniziale = 1000 WHERE ID = 2");
        casa = a.category("Casa");
        affitto = a.category("Affitto", casa);
        rossi = a.contact("Rossi", "R01");
        // Fields in order: account, kind (0 receipt, 1 payment), date, amount, description,
        // category, then counterpart, reference and document date where given.
        a.movement({1, 0, at(2026, 4, 10), 50, "Stipendio aprile", 1});
        a.movement({1, 1, at(2026, 4, 20), 20, "Affitto aprile", affitto});
        a.movement({2, 1, at(2026, 5, 2), 30, "Lavori", casa, rossi});
        a.movement({2, 0, at(2026, 5, 10), 200, "Fattura", 2, 0, "F/10", QDate(2026, 5, 8)});
        // Both legs of the transfer fall on 12 May, so in the May list they are rows 2 and 3,
        // between Fattura and Luce.
        t1 = a.transfer(2, 1, at(2026, 5, 12), 40, QVariant());
        a.movement({2, 1, at(2026, 5, 14), 5, "Luce", affitto});
    }
    // The page is resized before it is shown, so the grid lays out at 1400 by 800. pageShown is
    // called as on showing the page, and the tests expect the rows loaded after it.
    std::unique_ptr<TFElencoContalibro> page()
    {
        auto p = std::make_unique<TFElencoContalibro>(ctx);
        p->resize(1400, 800);
        p->show();
        p->pageShown();
        return p;
    }
};

// Finds the column by field name, so cases do not depend on column order; returns the text as
// displayed, currency included.
QString display(const TFElencoContalibro& p, int row, const QString& field)
{
    clb::ui::kit::GridModel* m = p.grid()->model();
    return m->data(m->index(row, m->columnIndex(field)), Qt::DisplayRole).toString();
}

QColor foreground(const TFElencoContalibro& p, int row, const QString& field)
{
    clb::ui::kit::GridModel* m = p.grid()->model();
    return m->data(m->index(row, m->columnIndex(field)), Qt::ForegroundRole).value<QColor>();
}

// Strips tags and turns each &nbsp; into a space, so a label reads as the user sees it: the five
// &nbsp; after the date become the five spaces in the expected text.
QString plain(const QLabel* l)
{
    QString t = l->text();
    t.remove(QRegularExpression("<[^>]*>"));
    return t.replace("&nbsp;", " ");
}

} // namespace

TEST(JournalPage, ListLabelsFootersAndColours)
{
    PageFixture f;
    auto p = f.page();
    EXPECT_EQ(p->objectName(), "FElencoContalibro");
    // Five rows in May, in date order: Lavori, Fattura, the two transfer legs and Luce.
    ASSERT_EQ(p->grid()->rowCount(), 5);
    EXPECT_EQ(plain(p->findChild<QLabel*>("LPeriodo")), "Periodo selezionato: 01/05/2026 al 31/05/2026");
    EXPECT_EQ(plain(p->findChild<QLabel*>("LSaldo")), QString::fromUtf8("Saldo al 30/04/2026     € 1.130,00 "));
    EXPECT_TRUE(p->findChild<QLabel*>("LSaldo")->text().contains("<b>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;"));

    // Row 0 is the payment "Lavori": nothing under Entrate, the amount under Uscite.
    EXPECT_EQ(display(*p, 0, "entrate"), "");
    EXPECT_EQ(display(*p, 0, "uscite"), QString::fromUtf8("€ 30,00"));
    EXPECT_EQ(display(*p, 1, "uscite"), "");
    EXPECT_EQ(display(*p, 1, "entrate"), QString::fromUtf8("€ 200,00"));
    EXPECT_EQ(display(*p, 0, "denominazione"), "Rossi (R01)");
    EXPECT_EQ(display(*p, 4, "categoria"), "Casa -> Affitto");
    // Transfer legs show, in brackets, the account on the other side in place of a description.
    EXPECT_EQ(display(*p, 2, "operazione"), "[Deposito sul conto: Cassa]");
    EXPECT_EQ(display(*p, 3, "operazione"), "[Prelievo dal conto: Banca]");

    EXPECT_EQ(p->grid()->footerText("operazione"), QString::fromUtf8("N° Movimenti: 5"));
    // Entrate 240 is the 200 of Fattura plus the 40 of the transfer's receiving leg; Uscite 75 is
    // 30 + 5 + the 40 of the other leg.
    EXPECT_EQ(p->grid()->footerSum("entrate").toDouble(), 240);
    EXPECT_EQ(p->grid()->footerSum("uscite").toDouble(), 75);
    // The footer balance is 1130 carried + 240 − 75 = 1295, green because it is not negative.
    EXPECT_EQ(p->grid()->footerText("saldo"), QString::fromUtf8("€ 1.295,00"));
    EXPECT_EQ(p->grid()->footerColor("saldo"), QColor(0, 128, 0));

    // A balance of exactly 0 is green, below 0 red, and so is the footer.
    f.a.movement({1, 1, at(2026, 5, 15), 1295, "Tutto via"});
    f.a.movement({1, 1, at(2026, 5, 15, 11), 0.01, "Un centesimo"});
    p->CalcolaMov();
    // Paying out 1295 brings row 5's running balance to exactly 0, still green. The cent paid an
    // hour later makes row 6 and the footer −0,01, red. CalcolaMov is needed because the new rows
    // were written straight to the archive.
    ASSERT_EQ(p->grid()->rowCount(), 7);
    EXPECT_EQ(p->result().rows[5].saldo.toDouble(), 0);
    EXPECT_EQ(foreground(*p, 5, "saldo"), QColor(0, 128, 0));
    EXPECT_EQ(foreground(*p, 6, "saldo"), QColor(192, 0, 0));
    EXPECT_EQ(p->grid()->footerColor("saldo"), QColor(192, 0, 0));
}

// The page hands the grid the sums and extremes it made while building the
// rows; footers and column widths must be those the grid finds in the rows
// themselves, also when a sum goes past what an amount holds.
// With attachments on, a paperclip marks the movements whose folder holds a
// file; with them off the column is not offered.
TEST(JournalPage, PaperclipOnMovementsWithAttachments)
{
    // Each setting runs on a fresh archive; SCOPED_TRACE labels failures with the value of on.
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on);
        JournalArchive a;
        // attachments on as the settings page turns them on: the archive's folder is made then
        store::ProgramSettings settings = a.dm->settings();
        settings.gestAllegati = true;
        settings.currencyString = QStringLiteral("€");   // the page refuses saving without one
        ASSERT_EQ(a.dm->saveSettings(settings), QString());
        // Read while attachments are on, so the folder root is made even for the run that turns
        // them off.
        const QString root = a.dm->DBSourceAllegati();
        ASSERT_TRUE(root.startsWith(a.home.path())) << root.toStdString();   // never outside the test's folder
        if (!on) {
            // Turned off after the root was made, so the folders below still exist while the
            // column must be hidden.
            settings.gestAllegati = false;
            ASSERT_EQ(a.dm->saveSettings(settings), QString());
        }
        ScriptedPrompt prompt;
        ui::kit::AppContext ctx{*a.dm, prompt};
        const qint64 with = a.movement({1, 0, at(2026, 5, 3), 10, QStringLiteral("Con ricevuta")});
        // This movement gets a folder with no file in it, while the first one's folder holds
        // ricevuta.pdf: only a file, not a bare folder, earns the clip.
        const qint64 emptied = a.movement({1, 0, at(2026, 5, 4), 10, QStringLiteral("Ricevuta tolta")});
        a.movement({1, 0, at(2026, 5, 5), 10, QStringLiteral("Senza")});
        QDir().mkpath(clb::journal::Attachments::folderFor(root, with));
        QDir().mkpath(clb::journal::Attachments::folderFor(root, emptied));
        // An empty file is enough; opening it for writing creates it.
        QFile f(clb::journal::Attachments::folderFor(root, with) + QStringLiteral("/ricevuta.pdf"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        TFElencoContalibro p(ctx);
        p.resize(1400, 800);
        p.show();
        p.pageShown();
        GridModel* m = p.grid()->model();
        const int col = m->columnIndex(QStringLiteral("allegati"));
        ASSERT_GE(col, 0);
        ASSERT_EQ(p.grid()->rowCount(), 3);
        QStringList clips;
        // A null icon means no clip. The rows are in date order, 3, 4 and 5 May, so only the first
        // may show one, and only with attachments on.
        for (int r = 0; r < 3; ++r)
            clips << (m->data(m->index(r, col), GridModel::IconRole).value<QIcon>().isNull() ? QStringLiteral("-")
                                                                                             : QStringLiteral("clip"));
        EXPECT_EQ(clips, on ? (QStringList{QStringLiteral("clip"), QStringLiteral("-"), QStringLiteral("-")})
                            : (QStringList{QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-")}));
        EXPECT_EQ(p.grid()->isColumnShown(QStringLiteral("allegati")), on);
    }
}

TEST(JournalPage, FootersAndWidthsAsTheRowsGiveThem)
{
    PageFixture f;
    auto p = f.page();
    // Builds a second GridView from the page grid's own rows, columns, font and currency, and
    // hands it only the saldo footer amount. It then checks that the page grid's Entrate and
    // Uscite footers and column widths equal what this copy works out from the rows alone.
    auto same = [&](const std::string& what) {
        ui::kit::GridModel* m = p->grid()->model();
        QVector<ui::kit::GridRow> rows;
        for (int r = 0; r < m->sourceRowCount(); ++r)
            rows << m->row(r);
        ui::kit::GridView copy(p.get());   // the same style as the page's grid
        copy.setGridFont(p->grid()->findChild<QTableView*>("GridTable")->font());
        copy.setColumns(m->columns());
        copy.setCurrencySymbol(m->currencySymbol());
        copy.setRows(rows);
        const int saldo = m->columnIndex("saldo");
        copy.model()->setFooterAmount(saldo, *m->footerAmount(saldo));
        for (const char* field : {"entrate", "uscite"}) {
            EXPECT_EQ(p->grid()->footerText(field), copy.footerText(field)) << what << " " << field;
            EXPECT_EQ(p->grid()->contentWidth(field), copy.contentWidth(field)) << what << " " << field;
        }
        EXPECT_EQ(p->grid()->contentWidth("saldo"), copy.contentWidth("saldo")) << what;
    };
    same("month");
    EXPECT_EQ(p->grid()->footerText("entrate"), QString::fromUtf8("€ 240,00"));

    // Receipts that add up past the range, payments that keep the balance in it.
    for (int i = 0; i < 3; ++i) {
        // Each 4e14 receipt is followed half an hour later by a 4e14 payment, so the running
        // balance stays near its usual value while Entrate and Uscite each reach 1.2e15.
        f.a.movement({1, 0, at(2026, 5, 15, 10 + i), 4e14, "Grande"});
        f.a.movement({1, 1, at(2026, 5, 15, 10 + i, 30), 4e14, "Grande"});
    }
    p->CalcolaMov();
    same("past the range");
    EXPECT_EQ(p->grid()->footerText("entrate"), QString::fromLatin1(GridModel::kTooLarge));
    EXPECT_EQ(p->grid()->footerText("uscite"), QString::fromLatin1(GridModel::kTooLarge));

    // No rows at all.
    f.a.db().exec("DELETE FROM contalibro");
    // Every row was deleted; the footers then read zero in the currency format rather than empty.
    p->CalcolaMov();
    ASSERT_EQ(p->grid()->rowCount(), 0);
    for (const char* field : {"entrate", "uscite"})
        EXPECT_EQ(p->grid()->footerText(field), QString::fromUtf8("€ 0,00")) << field;
}

TEST(JournalPage, FilterControlsRecomputeAtOnce)
{
    PageFixture f;
    auto p = f.page();
    // Entrate keeps Fattura and the receiving leg of the transfer: two rows.
    p->findChild<QRadioButton*>("RBTipo1")->click();   // Entrate
    EXPECT_EQ(p->grid()->rowCount(), 2);
    // Back to every kind before the next filter.
    p->findChild<QRadioButton*>("RBTipo0")->click();

    // Typed letter by letter; 'fatt' matches 'Fattura' alone, so the text match ignores case.
    QTest::keyClicks(p->findChild<QLineEdit*>("cxOperazione"), "fatt");
    EXPECT_EQ(p->grid()->rowCount(), 1);
    p->findChild<QLineEdit*>("cxOperazione")->clear();

    // Category: a subcategory disables "Includi sottocategorie", a main one enables it.
    auto* cat = p->findChild<QComboBox*>("CBCategoria");
    auto* sub = p->findChild<QCheckBox*>("cxCBSottoCategorie");
    // Disabled while no category is chosen.
    EXPECT_FALSE(sub->isEnabled());
    cat->setCurrentIndex(cat->findData(f.affitto));
    EXPECT_FALSE(sub->isEnabled());
    // Affitto in May is Luce alone.
    EXPECT_EQ(p->grid()->rowCount(), 1);
    cat->setCurrentIndex(cat->findData(f.casa));
    EXPECT_TRUE(sub->isEnabled());
    // Casa without its subcategories is Lavori alone.
    EXPECT_EQ(p->grid()->rowCount(), 1);
    sub->click();
    // With subcategories, Luce under Affitto joins Lavori.
    EXPECT_EQ(p->grid()->rowCount(), 2);
    // 1080 = opening 1100 − April's rent of 20: under the filter, only April movements in Casa or
    // below are carried.
    EXPECT_EQ(p->result().carried.toDouble(), 1080);   // April's rent carried through the filter
    // Delete clears the combo to index −1, which drops the category filter: back to five rows.
    QTest::keyClick(cat, Qt::Key_Delete);
    EXPECT_EQ(cat->currentIndex(), -1);
    EXPECT_EQ(p->grid()->rowCount(), 5);

    // The custom period starts from today and enables its dates.
    p->findChild<QRadioButton*>("RBPeriodo9")->click();
    // The custom period starts today, 15 May; no May movement falls on or after it, hence the
    // empty list below.
    auto* dal = p->findChild<ui::kit::DateField*>("cxDateStart");
    EXPECT_TRUE(dal->isEnabled());
    EXPECT_EQ(dal->date(), QDate(2026, 5, 15));
    EXPECT_EQ(p->grid()->rowCount(), 0);
    // A typed date over the whole selected text, as a user corrects it.
    QTest::keyClick(dal->lineEdit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(dal->lineEdit(), "10/05/2026");
    QTest::keyClick(dal->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(dal->date(), QDate(2026, 5, 10));
    // From 10 May: Fattura, the two transfer legs and Luce.
    EXPECT_EQ(p->grid()->rowCount(), 4);
    p->findChild<QRadioButton*>("RBPeriodo8")->click();   // Tutto
    EXPECT_FALSE(dal->isEnabled());
    // Tutto lists all seven rows, April's two included, and the carried balance becomes the
    // opening 1100 with no date, since nothing comes before.
    EXPECT_EQ(p->grid()->rowCount(), 7);
    EXPECT_EQ(plain(p->findChild<QLabel*>("LSaldo")), QString::fromUtf8("Saldo      € 1.100,00 "));
}

TEST(JournalPage, CompetenceColumnsOnlyWhileTheAnalysisIsOn)
{
    PageFixture f;
    // The setting is read when a page is built, so each block below builds a new page.
    f.a.dm->Impostazioni().setAnalisiPeriodo(true);
    {
        auto p = f.page();
        EXPECT_TRUE(p->grid()->chooserFields().contains("data_competenza_inizio"));
        EXPECT_TRUE(p->grid()->setColumnShown("data_competenza_inizio", true));
        // Storing the layout before the page is destroyed at the brace is what lets the next page
        // find the column shown.
        p->storeLayout();
    }
    {
        auto p = f.page();
        // A new page restores the stored layout while the analysis is on.
        EXPECT_TRUE(p->grid()->isColumnShown("data_competenza_inizio"));
    }
    f.a.dm->Impostazioni().setAnalisiPeriodo(false);
    auto p = f.page();
    // With the analysis off, the stored choice is ignored and the field is not even offered.
    EXPECT_FALSE(p->grid()->isColumnShown("data_competenza_inizio"));
    EXPECT_FALSE(p->grid()->chooserFields().contains("data_competenza_inizio"));
    // saldo is never offered in the chooser here, while riferimento is.
    EXPECT_FALSE(p->grid()->chooserFields().contains("saldo"));
    EXPECT_TRUE(p->grid()->chooserFields().contains("riferimento"));
}

TEST(JournalPage, DeleteAskesAndRemovesATransferPairFromEitherRow)
{
    // Rows 2 and 3 are the two legs of the one transfer; deleting from either must remove both.
    for (int leg : {2, 3}) {
        PageFixture f;
        auto p = f.page();
        p->grid()->setCurrentRow(leg);
        // The first answer No leaves all five rows; the second run, answered Yes, deletes.
        f.prompt.answers = {clb::ui::kit::PromptAnswer::No};
        p->run(ui::kit::PageCommand::Delete);
        EXPECT_EQ(p->grid()->rowCount(), 5);
        f.prompt.answers = {clb::ui::kit::PromptAnswer::Yes};
        p->run(ui::kit::PageCommand::Delete);
        ASSERT_EQ(f.prompt.asked.size(), 2);
        EXPECT_EQ(f.prompt.asked[1].caption, "Attenzione!");
        EXPECT_EQ(f.prompt.asked[1].icon, clb::ui::kit::PromptIcon::Warning);
        EXPECT_EQ(f.prompt.asked[1].text,
                  QString("Eliminare il movimento %1 del 12/05/2026 e il movimento collegato di giro conto?")
                      .arg(leg == 2 ? "[Deposito sul conto: Cassa]" : "[Prelievo dal conto: Banca]"));
        // Three rows left: both legs are gone, as the giro_conto count confirms.
        EXPECT_EQ(p->grid()->rowCount(), 3);
        EXPECT_EQ(f.a.db().scalar("SELECT COUNT(*) FROM contalibro WHERE giro_conto = 1").toInt(), 0);
    }
    PageFixture f;
    auto p = f.page();
    p->grid()->setCurrentRow(0);
    f.prompt.answers = {clb::ui::kit::PromptAnswer::Yes};
    p->run(ui::kit::PageCommand::Delete);
    // A plain movement gets a shorter question, with No as the default button.
    EXPECT_EQ(f.prompt.lastText(), "Eliminare il movimento Lavori del 02/05/2026 ?");
    EXPECT_EQ(f.prompt.asked.last().buttons, clb::ui::kit::PromptButtons::YesNoDefaultNo);
    EXPECT_EQ(p->grid()->rowCount(), 4);
    // the list keeps the focus, on the row now first
    EXPECT_EQ(p->focusWidget(), p->grid()->tableView());
    // After the delete the former row 1 is now first and current.
    EXPECT_EQ(p->grid()->currentRow(), 0);

    // a row another program deleted after the list was read: told, not passed over
    for (int row : {0, 2}) {
        PageFixture g;
        auto q = g.page();
        q->grid()->setCurrentRow(row);
        clb::store::Database other;
        other.openRaw(g.a.archive, false);
        // giro_conto 0 removes every plain movement, Lavori on row 0 included; giro_conto 1
        // removes the transfer behind row 2.
        other.exec(row == 0 ? "DELETE FROM contalibro WHERE giro_conto = 0" : "DELETE FROM contalibro WHERE giro_conto = 1");
        g.prompt.answers = {clb::ui::kit::PromptAnswer::Yes};
        q->run(ui::kit::PageCommand::Delete);
        EXPECT_EQ(g.prompt.lastText(), row == 0 ? "Il movimento era già stato eliminato da un altro programma."
                                                : "Il giro conto era già stato eliminato da un altro programma.");
    }
}

TEST(JournalPage, EditOpensTheRightEditorAndRestoresThePosition)
{
    PageFixture f;
    auto p = f.page();
    QList<QPair<qint64, int>> opened;
    QList<qint64> transfers;
    // Lambdas stand in for the editors and record what the page asks them to open.
    p->movementEditor = [&](qint64 id, int tipo) { opened << qMakePair(id, tipo); };
    p->transferEditor = [&](qint64 id) { transfers << id; };

    p->grid()->setCurrentRow(3);
    p->run(ui::kit::PageCommand::Edit);
    // Row 3 is a transfer leg, so the transfer editor gets t1.second and the position stays on row
    // 3.
    EXPECT_EQ(transfers, QList<qint64>({f.t1.second}));
    EXPECT_EQ(p->grid()->currentRow(), 3);

    // Double click on a cell edits too.
    auto* view = p->grid()->tableView();
    // Column 5 of row 0, Lavori: the click makes it current, then the double click opens it as a
    // payment, kind 1.
    const QRect cell = view->visualRect(p->grid()->model()->index(0, 5));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].second, 1);
    EXPECT_EQ(p->grid()->currentRow(), 0);

    // An edit that leaves the list shorter than the position focuses nothing.
    p->movementEditor = [&](qint64, int) { f.a.db().exec("DELETE FROM contalibro WHERE data_operazione >= '2026-05-12'"); };
    // This editor deletes everything from 12 May on, leaving two rows, so position 4 no longer
    // exists and no row is current afterwards.
    p->grid()->setCurrentRow(4);
    p->run(ui::kit::PageCommand::Edit);
    EXPECT_EQ(p->grid()->rowCount(), 2);
    EXPECT_EQ(p->grid()->currentRow(), -1);

    p->movementEditor = [&](qint64 id, int tipo) { opened << qMakePair(id, tipo); };
    // A new transfer opens ID 0; NewPayment opens ID 0 with kind 1.
    p->run(ui::kit::PageCommand::NewTransfer);
    EXPECT_EQ(transfers.last(), 0);
    p->run(ui::kit::PageCommand::NewPayment);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[1], qMakePair(qint64(0), 1));
}

TEST(JournalPage, PrintoutTitleAndCarriedForwardLine)
{
    PageFixture f;
    auto p = f.page();
    std::optional<reports::Document> shown;
    // The previewer receives the report, and its rendered document is kept for inspection.
    p->previewer = [&](std::shared_ptr<reports::PagedReport> r) { shown = r->document(); };
    p->run(ui::kit::PageCommand::Print);
    ASSERT_TRUE(shown);
    ASSERT_GE(shown->pageCount(), 1);
    const reports::RenderedPage& page = shown->pages[0];
    EXPECT_GT(page.paperSize.width(), page.paperSize.height());   // landscape
    EXPECT_TRUE(page.findText("Movimenti dal 01/05/2026 al 31/05/2026"));
    const reports::PlacedItem* riporto = page.findNamed("RIPORTO");
    ASSERT_TRUE(riporto);
    // RIPORTO carries the same text as the LSaldo label, stripped of markup.
    EXPECT_EQ(riporto->text, QString::fromUtf8("Saldo al 30/04/2026     € 1.130,00 "));
    EXPECT_TRUE(page.findText(QString::fromUtf8("N° Movimenti: 5")));
    // The reference on its own line, the document date on the next (the
    // narrow column may wrap the date once more).
    bool ownLines = false;
    // The reference and the document date are checked through the item's broken lines, which the
    // column width decides.
    for (const reports::PlacedItem& it : page.items)
        if (it.text.startsWith("F/10"))
            ownLines = it.lines.size() >= 2 && it.lines[0] == "F/10"
                && it.lines.mid(1).join(" ") == "Data Doc.: 08/05/2026";
    EXPECT_TRUE(ownLines);
    const reports::PlacedItem* saldo = page.findNamed("SALDO");
    ASSERT_TRUE(saldo);
    EXPECT_EQ(saldo->text, QString::fromUtf8("€ 1.295,00"));

    // With Tutto the printout is made again; its title is still looked up by the word Movimenti.
    p->findChild<QRadioButton*>("RBPeriodo8")->click();
    p->run(ui::kit::PageCommand::Print);
    EXPECT_TRUE(shown->pages[0].findText("Movimenti")) << shown->pages[0].texts().join("|").toStdString();
    EXPECT_EQ(p->grid()->footerText("saldo"), QString::fromUtf8("€ 1.295,00"));
}

TEST(JournalPage, ExportWritesTheShownColumnsAndFooter)
{
    CLB_REQUIRE_UNZIP();
    PageFixture f;
    auto p = f.page();
    const QString path = f.a.home.path() + "/uscita.xlsx";
    // The scripted prompt answers the save dialog with path and the open question with Yes.
    f.prompt.files = {path};
    f.prompt.answers = {PromptAnswer::Yes};   // open it
    QList<QUrl> opened;
    // The opener records the URL instead of launching the file.
    f.ctx.files.opener = [&](const QUrl& u) { opened << u; };
    p->run(ui::kit::PageCommand::Export);
    ASSERT_EQ(f.prompt.filesAsked.size(), 1);
    EXPECT_TRUE(f.prompt.filesAsked[0].proposed.endsWith("/contalibro.xlsx"));
    EXPECT_EQ(f.prompt.filesAsked[0].filter, "Excel (*.xlsx)");
    ASSERT_EQ(f.prompt.asked.size(), 1);
    EXPECT_TRUE(f.prompt.asked[0].text.contains(path)) << f.prompt.asked[0].text.toStdString();
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(path)});

    // Read back: named after the window, landscape, one page wide, captions on
    // every page; the carried-forward line first; words for the kind; every
    // amount a figure in the currency format, the closing balance included.
    const test::Sheet s = test::readSheet(path);
    EXPECT_EQ(s.name, "Movimenti");
    EXPECT_EQ(s.orientation, "landscape");
    EXPECT_TRUE(s.fitToPage);
    EXPECT_EQ(s.fitToWidth, 1);
    EXPECT_EQ(s.fitToHeight, 0);
    EXPECT_EQ(s.printTitles, "Movimenti!$1:$1");
    // Row 1 holds the captions, row 2 the carried line, rows 3 to 7 the five movements and row 8
    // the footer, hence a last row of 8.
    const struct { const char* ref; const char* type; const char* value; } cells[] = {
        {"A1", "s", "Tipo"}, {"F1", "s", "Operazione"}, {"I1", "s", "Saldo"},
        {"F2", "s", "Saldo al 30/04/2026"}, {"I2", "n", "1130"},
        {"F8", "s", "N° Movimenti: 5"}, {"I8", "n", "1295"},
    };
    for (const auto& c : cells) {
        EXPECT_EQ(s.at(c.ref).type, c.type) << c.ref;
        EXPECT_EQ(s.at(c.ref).value, QString::fromUtf8(c.value)) << c.ref;
    }
    EXPECT_EQ(s.lastRow, 8);
    // The carried line's date is a number with a date format, not text.
    EXPECT_TRUE(s.at("B2").format.contains("dd/mm/yyyy"));   // the day before the period
    EXPECT_EQ(s.at("B2").type, "n");
    for (const char* amount : {"I2", "I8", "G8", "H8"}) {
        EXPECT_EQ(s.at(amount).type, "n") << amount;
        EXPECT_TRUE(s.at(amount).format.contains("#,##0.00")) << amount;
    }
    QStringList kinds;
    for (int r = 3; r <= 7; ++r)
        kinds << s.at(QString("A%1").arg(r)).value;
    EXPECT_TRUE(kinds.contains("Uscita")) << kinds.join(",").toStdString();
    // Each of the five movement rows names its kind in words, transfer legs included.
    EXPECT_EQ(kinds.filter(QRegularExpression("^(Entrata|Uscita)$")).size(), 5);
    using test::Holds;
    // Columns whose cells must be countable: words from a fixed set, dates, or amounts.
    const QVector<test::ColumnRule> rules = {
        {"Tipo", Holds::Words, {"Entrata", "Uscita"}}, {"Data", Holds::Date}, {"Entrate", Holds::Money},
        {"Uscite", Holds::Money}, {"Saldo", Holds::Money}};
    const QStringList bad = test::cellsNotCountable(s, rules);
    EXPECT_TRUE(bad.isEmpty()) << bad.join('\n').toStdString();
    // widths fit what the columns show
    EXPECT_GE(s.widths.value(2), 10);   // dd/mm/yyyy
    // Widths are indexed from 1: column 2 is Data, 6 Operazione, 9 Saldo, and each must hold its
    // longest shown text.
    EXPECT_GE(s.widths.value(9), QString::fromUtf8("€ 1.295,00").size());
    EXPECT_GE(s.widths.value(6), QString::fromUtf8("[Prelievo dal conto: Banca]").size());

    // The columns a user can add read back alike: document date and reference.
    ASSERT_TRUE(p->grid()->setColumnShown("data_documento", true));
    // Both extra columns must also export as values a spreadsheet can count.
    ASSERT_TRUE(p->grid()->setColumnShown("riferimento", true));
    const QString all = f.a.home.path() + "/tutte.xlsx";
    f.prompt.clear();
    f.prompt.files = {all};
    // No: the second file is written but not opened.
    f.prompt.answers = {PromptAnswer::No};
    p->run(ui::kit::PageCommand::Export);
    const test::Sheet wide = test::readSheet(all);
    QVector<test::ColumnRule> wideRules = rules;
    wideRules << test::ColumnRule{"Data Doc.", Holds::Date};
    const QStringList badWide = test::cellsNotCountable(wide, wideRules);
    EXPECT_TRUE(badWide.isEmpty()) << badWide.join('\n').toStdString();
    bool invoiceDate = false;   // 8 May 2026, as a date serial
    // The document date must appear as a serial number formatted dd/mm/yyyy, not as text.
    for (const test::Sheet::Cell& c : wide.cells) invoiceDate = invoiceDate || (c.value == "46150" && c.format == "dd/mm/yyyy");
    EXPECT_TRUE(invoiceDate);

    // The next export starts in the folder chosen last.
    f.prompt.clear();
    // Cancelling writes nothing.
    QFile::remove(path);
    // After clear() no file is scripted, so the save dialog returns no path; the page treats that
    // as cancelling and asks nothing further.
    p->run(ui::kit::PageCommand::Export);
    EXPECT_FALSE(QFile::exists(path));
    ASSERT_EQ(f.prompt.filesAsked.size(), 1);
    // The proposed name sits in the folder of tutte.xlsx, the last file chosen.
    EXPECT_EQ(f.prompt.filesAsked[0].proposed, f.a.home.path() + "/contalibro.xlsx");
    EXPECT_TRUE(f.prompt.asked.isEmpty());
}

// A picture of the page in a small window, for looking at it; only when
// CLB_SHOT_DIR names a folder.
TEST(Screens, JournalInASmallWindow)
{
    const QString out = QString::fromUtf8(qgetenv("CLB_SHOT_DIR"));
    if (out.isEmpty())
        GTEST_SKIP() << "CLB_SHOT_DIR not set";
    PageFixture f;
    // Amounts in the millions and a long description put pressure on the column widths in the
    // small window.
    f.a.movement({2, 0, at(2026, 5, 20), 1512345.67, "Incasso con un nome lungo", 2});
    f.a.movement({1, 1, at(2026, 5, 21), 987654.32, "Pagamento grande", f.affitto});
    auto p = f.page();
    p->resize(1024, 640);
    // pageShown again after the resize, so the grid lays out for 1024 by 640.
    p->pageShown();
    QTest::qWait(200);
    p->grab().save(out + "/journal_1024.png");
    auto* conto = p->findChild<QComboBox*>("CBConto");
    ASSERT_TRUE(conto);
    // Choosing the first account filters the grid for the second picture.
    conto->setCurrentIndex(0);
    QTest::qWait(200);
    p->grab().save(out + "/journal_1024_filtered.png");
}
