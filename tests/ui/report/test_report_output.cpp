/*
 * Checks how a paginated list report leaves the program: as a PDF file, as a raster page image and
 * through the preview window. Each test builds its document with listDocument from the fixture
 * rows. The PDF contents are read back with the external pdftotext and pdfinfo tools, and the test
 * skips when pdftotext is absent. The preview test drives page navigation and the PDF export
 * through a ScriptedPrompt, which stands in for the file dialog.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>

#include "../../core/reports/ReportFixtures.h"
#include "ScriptedPrompt.h"
#include "kit/ReportPainter.h"
#include "kit/ReportPreview.h"

using namespace clb;
using namespace clb::reports;

namespace {

Document listDocument(int rows)
{
    // The layout reads its rows from the data set named "righe" and its heading from the PERIODO
    // variable, so these keys must match the fixture layout.
    ReportData data;
    data.dataSets.insert(QStringLiteral("righe"), test::rows(rows));
    data.variables.insert(QStringLiteral("PERIODO"), QStringLiteral("Movimenti dal 01/05/2026 al 31/05/2026"));
    RenderOptions o;
    // A fixed print date makes the "15/05/2026" text the PDF test looks for independent of the day
    // the tests run.
    o.printDate = QDateTime(QDate(2026, 5, 15), QTime(10, 30));
    return paginate(test::listLayout(), data, o);   // real font metrics
}

// The text pdftotext finds in a PDF; empty when the tool is missing.
QString pdfText(const QString& path)
{
    // An empty result means the tool is missing, and callers turn that into a skip.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) return {};
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // Waits at most 30 seconds, then returns whatever output was produced by then.
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

TEST(ReportOutput, PdfHoldsEveryPageAndItsTexts)
{
    QTemporaryDir dir;
    const Document doc = listDocument(100);
    // The 100 fixture rows fill exactly three pages, which the "1 di 3" to "3 di 3" checks below
    // depend on.
    ASSERT_EQ(doc.pageCount(), 3);
    const QString path = dir.filePath(QStringLiteral("elenco.pdf"));
    QString error;
    ASSERT_TRUE(ui::writeReportPdf(doc, path, &error)) << error.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));

    const QString text = pdfText(path);
    // pdfinfo is run below without its own check, so the test relies on it being installed
    // alongside pdftotext.
    if (text.isEmpty()) GTEST_SKIP() << "pdftotext is not installed";
    EXPECT_EQ(text.count(QLatin1Char('\f')), 3);   // one form feed per page
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {path});
    info.waitForFinished(30000);
    const QString meta = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_TRUE(meta.contains(QRegularExpression(QStringLiteral("Creator:\\s+Contalibro")))) << meta.toStdString();
    EXPECT_TRUE(meta.contains(QRegularExpression(QStringLiteral("Title:\\s+Elenco")))) << meta.toStdString();
    for (const char* s : {"Movimenti dal 01/05/2026 al 31/05/2026", "1 di 3", "2 di 3", "3 di 3", "R001", "R100",
                          "N° Righe: 100", "€ 53.025,00", "15/05/2026", "€ 1.050,00"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s;
}

TEST(ReportOutput, UnwritablePathIsReported)
{
    QString error;
    // The parent directory does not exist, so the write must fail and fill in the error text.
    EXPECT_FALSE(ui::writeReportPdf(listDocument(1), QStringLiteral("/nonexistent/dir/x.pdf"), &error));
    EXPECT_FALSE(error.isEmpty());
}

// Painting puts ink where the items are: the title's line is dark, the margin white.
TEST(ReportOutput, PagePaintsItsItems)
{
    const Document doc = listDocument(3);
    const QImage img = ui::renderReportPage(doc.pages[0], 254);   // 10 px per mm
    // At 10 px per mm, 2100 × 2970 pixels is a 210 × 297 mm page.
    ASSERT_EQ(img.size(), QSize(2100, 2970));
    const PlacedItem* rule = nullptr;
    for (const PlacedItem& it : doc.pages[0].items)
        if (it.kind == ElementKind::Line) rule = &it;
    ASSERT_NE(rule, nullptr);
    // Item rectangles are in millimetres, so multiplying by 10 gives pixels; the point is the
    // middle of the line's top edge.
    const QPoint onRule(int(rule->rect.center().x() * 10), int(rule->rect.top() * 10));
    EXPECT_LT(qGray(img.pixel(onRule)), 128);
    // Pixel (50, 50) lies 5 mm in from the corner, inside the margin, so it must stay pure white.
    EXPECT_EQ(img.pixel(50, 50), qRgb(255, 255, 255));
}

TEST(ReportPreview, ExportsThePdfUnderTheProposedName)
{
    QTemporaryDir dir;
    test::ScriptedPrompt prompt;
    ui::ReportPreview preview(listDocument(100), &prompt);
    preview.setDefaultFileName(QStringLiteral("Contalibro"));
    preview.setExportDir(dir.path());
    auto* label = preview.findChild<QLabel*>(QStringLiteral("LPagina"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Pagina 1 di 3"));
    preview.findChild<QToolButton*>(QStringLiteral("BUltimaPagina"))->click();
    EXPECT_EQ(preview.currentPage(), 3);
    EXPECT_EQ(label->text(), QStringLiteral("Pagina 3 di 3"));
    EXPECT_EQ(preview.view()->pageCount(), 3);
    // The worksheet button shows only when the window offers the export.
    EXPECT_TRUE(preview.findChild<QToolButton*>(QStringLiteral("BEsportaXls"))->isHidden());

    // Cancelled: nothing written.
    preview.findChild<QToolButton*>(QStringLiteral("BEsportaPdf"))->click();
    ASSERT_EQ(prompt.filesAsked.size(), 1);
    // The proposed path is the export directory joined with the default file name plus ".pdf".
    EXPECT_EQ(prompt.filesAsked[0].proposed, dir.filePath(QStringLiteral("Contalibro.pdf")));
    EXPECT_EQ(prompt.filesAsked[0].filter, QStringLiteral("PDF (*.pdf)"));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());

    // The queued answer has no extension, and the check below expects ".pdf" to be appended.
    prompt.files << dir.filePath(QStringLiteral("scelto"));
    EXPECT_TRUE(preview.exportPdf());
    EXPECT_GT(QFileInfo(dir.filePath(QStringLiteral("scelto.pdf"))).size(), 1000);
    // No other question may be raised during a plain export.
    EXPECT_TRUE(prompt.asked.isEmpty());
}
