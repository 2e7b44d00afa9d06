/*
 * Tests the VAT register window against a fresh archive on a 15 May 2026 clock. VatWindow adds
 * movements of 100 on account 1 with a given date, type and VAT. The tests read the window's
 * labels, catch its printouts through the preview hook, or export its documents register to a path
 * scripted in ScriptedPrompt. In the expected figures, VAT on type 0 counts as debit and on type 1
 * as credit, and the balance is debit less credit. The Screens test writes files only when
 * CLB_SHOT_DIR is set, and the last test opens the window through the shell's dialog table.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QTimer>
#include <gtest/gtest.h>
#include "ScriptedPrompt.h"
#include "TestHome.h"
#include "XlsxReader.h"
#include "core/masterdata/Company.h"
#include "core/reports/ReportPainter.h"
#include "ui/analysis/TFRegistroIva.h"
#include "ui/kit/AppContext.h"
#include "ui/kit/ReportPreview.h"
#include "ui/shell/PageFactories.h"

using namespace clb;

namespace {

struct VatWindow {
    VatWindow() : a(QDateTime(QDate(2026, 5, 15), QTime(10, 30))) {}
    // The date goes in as raw "yyyy-MM-dd hh:mm:ss" text, so a test can put a movement on the last
    // second of a month.
    void add(const char* when, int tipo, double iva)
    {
        a.db().exec("INSERT INTO contalibro (ID_conto, tipo_movimento, data_operazione, importo, iva) VALUES (1, ?, ?, 100, ?)",
                    {tipo, QString::fromLatin1(when), iva});
    }
    test::OpenArchive a;
    test::ScriptedPrompt prompt;
    // Built after a and prompt, which are declared above it and so exist first.
    ui::kit::AppContext ctx{*a.dm, prompt};
};

// Returns the named label's text, or an empty string along with a failed expectation when there is
// no such label.
QString label(QWidget& w, const char* name)
{
    auto* l = w.findChild<QLabel*>(QLatin1String(name));
    EXPECT_NE(l, nullptr) << name;
    return l ? l->text() : QString();
}

} // namespace

TEST(VatRegisterWindow, OpensOnTheCurrentMonthAndFollowsEveryChange)
{
    VatWindow f;
    f.add("2026-03-10 09:00:00", 0, 22.0);
    // The last second of March, which must still count in March.
    f.add("2026-03-31 23:59:59", 1, 30.0);
    f.add("2026-05-02 12:00:00", 0, 5.0);
    ui::analysis::TFRegistroIva w(f.ctx);
    EXPECT_EQ(w.objectName(), "FRegistroIva");
    EXPECT_EQ(w.windowTitle(), "Registro Iva");
    auto* anno = w.findChild<QSpinBox*>("SEAnno");
    auto* periodo = w.findChild<QComboBox*>("CBPeriodo");
    ASSERT_TRUE(anno && periodo);
    EXPECT_EQ(anno->value(), 2026);
    EXPECT_EQ(anno->minimum(), 1900);
    EXPECT_EQ(anno->maximum(), 3000);
    // Seventeen periods; the tests pick months and quarters by their text, not by index.
    EXPECT_EQ(periodo->count(), 17);
    EXPECT_EQ(periodo->currentText(), "MAGGIO");
    // Only the 2 May row, with VAT 5 on an incoming, falls in May.
    EXPECT_EQ(label(w, "LIvaDebito"), QString::fromUtf8("€ 5,00"));
    EXPECT_EQ(label(w, "LSaldo"), QString::fromUtf8("€ 5,00"));

    periodo->setCurrentIndex(periodo->findText("MARZO"));
    // March: 22 debit from the 10 March incoming and 30 credit from the 31 March outgoing, so the
    // balance is 22 - 30 = -8.
    EXPECT_EQ(label(w, "LIvaDebito"), QString::fromUtf8("€ 22,00"));
    EXPECT_EQ(label(w, "LIvaCredito"), QString::fromUtf8("€ 30,00"));
    EXPECT_EQ(label(w, "LSaldo"), QString::fromUtf8("-€ 8,00"));
    for (const char* name : {"LIvaDebito", "LIvaCredito", "LSaldo"})
        EXPECT_TRUE(w.findChild<QLabel*>(name)->alignment() & Qt::AlignRight) << name;

    periodo->setCurrentIndex(periodo->findText(QString::fromUtf8("1° TRIMESTRE")));
    // The first quarter holds both March rows and nothing else, so the balance stays -8.
    EXPECT_EQ(label(w, "LSaldo"), QString::fromUtf8("-€ 8,00"));
    anno->setValue(2025);
    // There are no movements in 2025, so every label shows zero.
    for (const char* name : {"LIvaDebito", "LIvaCredito", "LSaldo"})
        EXPECT_EQ(label(w, name), QString::fromUtf8("€ 0,00")) << name;
    // None of these recomputes raised a message box.
    EXPECT_TRUE(f.prompt.asked.isEmpty());
    // Fixed in size (no resize handle), yet wide enough for what it shows.
    w.layout()->activate();
    // Equal minimum and maximum sizes mean the window cannot be resized.
    EXPECT_EQ(w.minimumSize(), w.maximumSize());
    EXPECT_GE(w.width(), w.layout()->minimumSize().width());
}

TEST(VatRegisterWindow, EngineErrorIsShownAndLabelsKeepTheirTexts)
{
    VatWindow f;
    f.add("2026-05-02 12:00:00", 0, 5.0);
    ui::analysis::TFRegistroIva w(f.ctx);
    ASSERT_EQ(label(w, "LIvaDebito"), QString::fromUtf8("€ 5,00"));
    // With the table renamed, the next recompute's query fails.
    f.a.db().exec("ALTER TABLE contalibro RENAME TO altro");
    // Changing the year triggers that recompute.
    w.findChild<QSpinBox*>("SEAnno")->setValue(2027);
    // Exactly one critical box, captioned "Contalibro", and the labels keep the last good values.
    ASSERT_EQ(f.prompt.asked.size(), 1);
    EXPECT_EQ(f.prompt.asked.first().caption, "Contalibro");
    EXPECT_EQ(f.prompt.asked.first().icon, ui::kit::PromptIcon::Critical);
    EXPECT_EQ(label(w, "LIvaDebito"), QString::fromUtf8("€ 5,00"));
}

TEST(VatRegisterWindow, PrintoutCarriesTheLabelsOnOnePage)
{
    VatWindow f;
    f.add("2026-04-10 09:00:00", 0, 1234.5);
    // Second quarter: 1234.5 debit in April and 34.5 credit in June, so the balance is 1200.
    f.add("2026-06-10 09:00:00", 1, 34.5);
    ui::analysis::TFRegistroIva w(f.ctx);
    auto* periodo = w.findChild<QComboBox*>("CBPeriodo");
    periodo->setCurrentIndex(periodo->findText(QString::fromUtf8("2° TRIMESTRE")));

    reports::Document shown;
    QString name;
    // Catches the printout instead of showing a preview; the hook is cleared right after the
    // click, so no later code reaches this lambda.
    ui::kit::setReportPreviewHook([&](const reports::Document& d, const QString& n) { shown = d; name = n; });
    QTest::mouseClick(w.findChild<QAbstractButton*>("BStampa"), Qt::LeftButton);
    ui::kit::setReportPreviewHook({});

    ASSERT_EQ(shown.pageCount(), 1);
    EXPECT_EQ(name, "Registro Iva");
    const reports::RenderedPage& p = shown.pages.front();
    // The paper is 210 mm wide, within half a millimetre.
    EXPECT_NEAR(p.paperSize.width(), 210, 0.5);
    struct Item { const char* name; const char* text; double left, top, width; bool bold; reports::HAlign align; };
    // Offsets are measured from the 10 mm margin; the title spans 190 mm, the full width between
    // margins on 210 mm paper.
    const Item items[] = {
        {"titolo", "Registro Iva", 0, 0, 190, true, reports::HAlign::Center},
        {"periodo", "2026 - 2° TRIMESTRE", 16, 19, 174, false, reports::HAlign::Left},
        {"iva_entrate", "€ 1.234,50", 154, 35, 36, false, reports::HAlign::Right},
        {"iva_uscite", "€ 34,50", 154, 43, 36, false, reports::HAlign::Right},
        {"saldo", "€ 1.200,00", 154, 55, 36, true, reports::HAlign::Right},
    };
    for (const Item& it : items) {
        const reports::PlacedItem* placed = p.findNamed(it.name);
        ASSERT_NE(placed, nullptr) << it.name;
        EXPECT_EQ(placed->text, QString::fromUtf8(it.text)) << it.name;
        EXPECT_NEAR(placed->rect.left(), 10 + it.left, 0.01) << it.name;
        EXPECT_NEAR(placed->rect.top(), 10 + it.top, 0.01) << it.name;
        EXPECT_NEAR(placed->rect.width(), it.width, 0.01) << it.name;
        EXPECT_EQ(placed->font.bold, it.bold) << it.name;
        EXPECT_EQ(placed->align, it.align) << it.name;
    }
    EXPECT_EQ(p.findNamed("titolo")->font.size, 14);
    for (const char* fixed : {"Periodo: ", "Iva a debito (entrate):", "Iva a credito (uscite):", "Saldo:"})
        EXPECT_NE(p.findText(QString::fromUtf8(fixed)), nullptr) << fixed;
}

// The register of the documents beside the totals: its printout and its
// worksheet follow the year and period chosen.
TEST(VatRegisterWindow, DocumentsRegisterPrintoutAndWorksheet)
{
    VatWindow f;
    masterdata::CompanyData firm = masterdata::Company::load(f.a.db());
    firm.denominazione = QStringLiteral("Ditta Prova Srl");
    masterdata::Company::save(f.a.db(), firm);
    // 122 gross with 22 VAT gives a net of 100 on V/7 in April.
    f.a.db().exec(QStringLiteral("INSERT INTO contalibro (ID_conto, tipo_movimento, data_operazione, riferimento, importo,"
                                 " iva_percentuale, iva) VALUES (1, 0, '2026-04-10 09:00:00', 'V/7', 122, 22, 22)"));
    // 110 gross with 10 VAT gives a net of 100 on F/3 in May; both rows fall in the second
    // quarter.
    f.a.db().exec(QStringLiteral("INSERT INTO contalibro (ID_conto, tipo_movimento, data_operazione, riferimento, importo,"
                                 " iva_percentuale, iva) VALUES (1, 1, '2026-05-03 09:00:00', 'F/3', 110, 10, 10)"));
    ui::analysis::TFRegistroIva w(f.ctx);
    auto* periodo = w.findChild<QComboBox*>(QStringLiteral("CBPeriodo"));
    periodo->setCurrentIndex(periodo->findText(QString::fromUtf8("2° TRIMESTRE")));

    reports::Document shown;
    QString name;
    ui::kit::setReportPreviewHook([&](const reports::Document& d, const QString& n) { shown = d; name = n; });
    QTest::mouseClick(w.findChild<QAbstractButton*>(QStringLiteral("BStampaDocumenti")), Qt::LeftButton);
    ui::kit::setReportPreviewHook({});
    ASSERT_EQ(shown.pageCount(), 1);
    EXPECT_EQ(name, QStringLiteral("Registro Iva documenti"));
    const QStringList texts = shown.pages[0].texts();
    // The texts include the firm, the period, both references, the April date, both rates, the net
    // 100, the 22 of VAT and 12, which is 22 less 10.
    for (const char* s : {"Ditta Prova Srl", "Periodo: 2026 - 2° TRIMESTRE", "V/7", "F/3", "10/04/2026", "22%", "10%",
                          "€ 100,00", "€ 22,00", "€ 12,00"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(s))) << s;

    QTemporaryDir dir;
    f.prompt.files << dir.filePath(QStringLiteral("documenti.xlsx"));
    // Replaced by a no-op taking a URL, so nothing is opened outside the test.
    f.ctx.files.opener = [](const QUrl&) {};
    QTest::mouseClick(w.findChild<QAbstractButton*>(QStringLiteral("BEsportaDocumenti")), Qt::LeftButton);
    ASSERT_EQ(f.prompt.filesAsked.size(), 1);
    EXPECT_TRUE(f.prompt.filesAsked[0].proposed.endsWith(QStringLiteral("Registro Iva documenti.xlsx")));
    CLB_REQUIRE_UNZIP();
    const test::Sheet sheet = test::readSheet(dir.filePath(QStringLiteral("documenti.xlsx")));
    // Row 2 holds the title built from firm, register and period; row 4 holds the first document,
    // V/7, with its net 100.
    EXPECT_EQ(sheet.at(QStringLiteral("A2")).value, QString::fromUtf8("Ditta Prova Srl - Registro IVA dei documenti - 2026 - 2° TRIMESTRE"));
    EXPECT_EQ(sheet.at(QStringLiteral("B4")).value, QStringLiteral("V/7"));
    EXPECT_EQ(sheet.at(QStringLiteral("D4")).value.toDouble(), 100.0);
}

// The window and the documents' printout as pictures and a PDF, for looking
// at them; only when CLB_SHOT_DIR names a folder.
TEST(Screens, VatRegisterWithItsDocuments)
{
    const QString out = QString::fromUtf8(qgetenv("CLB_SHOT_DIR"));
    if (out.isEmpty())
        GTEST_SKIP() << "CLB_SHOT_DIR not set";
    VatWindow f;
    masterdata::CompanyData firm = masterdata::Company::load(f.a.db());
    firm.denominazione = QStringLiteral("Ditta Prova Srl");
    masterdata::Company::save(f.a.db(), firm);
    // Thirty documents in May: every third one outgoing, days cycling from 1 to 28, and rates
    // alternating 10 and 22 with the VAT taken out of the gross at that rate.
    for (int i = 0; i < 30; ++i)
        f.a.db().exec(QStringLiteral("INSERT INTO contalibro (ID_conto, tipo_movimento, data_operazione, riferimento,"
                                     " importo, iva_percentuale, iva) VALUES (1, ?, ?, ?, ?, ?, ?)"),
                      {i % 3 == 0 ? 1 : 0, QStringLiteral("2026-05-%1 10:00:00").arg(1 + i % 28, 2, 10, QLatin1Char('0')),
                       QStringLiteral("DOC/%1").arg(i + 1), 122.0 + i, i % 2 ? 22 : 10,
                       i % 2 ? (122.0 + i) * 22 / 122 : (122.0 + i) * 10 / 110});
    ui::analysis::TFRegistroIva w(f.ctx);
    w.show();
    QTest::qWait(200);
    w.grab().save(out + QStringLiteral("/registro_iva.png"));
    QString error;
    // documentsDocument builds the register without a preview, so it can be written straight to
    // PDF; on failure the error text is reported.
    ASSERT_TRUE(reports::writeReportPdf(w.documentsDocument(), out + QStringLiteral("/registro_iva_documenti.pdf"), &error))
        << error.toStdString();
}

TEST(VatRegisterWindow, TheRibbonsDialogTableOpensIt)
{
    VatWindow f;
    const ui::shell::DialogRunner run = ui::shell::dialogRunner(ui::shell::Dialog::RegistroIva);
    // The table must have a runner for this dialog.
    ASSERT_TRUE(run);
    QString seen;
    // Queued with zero delay, so it runs once events are processed, which happens inside the modal
    // window that run opens; closing that window lets run return.
    QTimer::singleShot(0, [&] {
        if (QWidget* m = QApplication::activeModalWidget()) {
            seen = m->objectName();
            m->close();
        }
    });
    run(f.ctx, nullptr);
    EXPECT_EQ(seen, "FRegistroIva");
}
