/*
 * Checks the path from a laid-out report to what the user gets. paginate turns a layout and its
 * data into a Document of placed items, writeReportPdf and renderReportPage draw it to a file or
 * an image, and ReportPreview shows it page by page and exports it through a scripted prompt.
 * PagedReport lays a long report out between events while the preview already shows the first
 * pages, so several tests pump the event loop until pages().complete() holds. Checks on PDF text
 * go through the pdftotext and pdfinfo tools and are skipped when pdftotext is absent.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QProgressDialog>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include "ReportFixtures.h"
#include "SampleList.h"
#include "FileSizeLimit.h"
#include "ScriptedPrompt.h"
#include "TestHome.h"
#include "core/reports/PagedReport.h"
#include "core/reports/ReportPainter.h"
#include "ui/kit/Files.h"
#include "ui/kit/LongWork.h"
#include "ui/kit/ReportPreview.h"

using namespace clb;
using namespace clb::reports;

namespace {

// Builds a list report of the given number of generated rows, with a fixed period text, so the
// texts checked below do not depend on the day the test runs.
Document listDocument(int rows)
{
    ReportData data;
    data.dataSets.insert(QStringLiteral("righe"), test::rows(rows));
    data.variables.insert(QStringLiteral("PERIODO"), QStringLiteral("Movimenti dal 01/05/2026 al 31/05/2026"));
    RenderOptions o;
    // A fixed print date keeps the printed date and every page that shows it the same from run to
    // run.
    o.printDate = QDateTime(QDate(2026, 5, 15), QTime(10, 30));
    return paginate(test::listLayout(), data, o);   // real font metrics
}

// The text pdftotext finds in a PDF; empty when the tool is missing.
QString pdfText(const QString& path)
{
    // Returns an empty string when the tool is not on the path; callers treat empty text as
    // "cannot check" and skip rather than fail.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) return {};
    QProcess p;
    // "-layout" keeps the columns in their printed places and "-" sends the text to standard
    // output instead of a file.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // Waits at most 30 seconds; if the tool hangs, the output read so far is returned and the
    // checks on it fail instead of the test blocking.
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

TEST(ReportOutput, PdfHoldsEveryPageAndItsTexts)
{
    QTemporaryDir dir;
    const Document doc = listDocument(100);
    // One hundred rows of this layout fill three pages; the page texts below ("1 di 3" and so on)
    // rely on this count.
    ASSERT_EQ(doc.pageCount(), 3);
    const QString path = dir.filePath(QStringLiteral("elenco.pdf"));
    QString error;
    ASSERT_TRUE(reports::writeReportPdf(doc, path, &error)) << error.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));

    const QString text = pdfText(path);
    if (text.isEmpty()) GTEST_SKIP() << "pdftotext is not installed";
    EXPECT_EQ(text.count(QLatin1Char('\f')), 3);   // one form feed per page
    // pdfinfo prints the document information fields, one "Name: value" per line, so the
    // expressions allow any run of spaces after the colon.
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {path});
    info.waitForFinished(30000);
    const QString meta = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_TRUE(meta.contains(QRegularExpression(QStringLiteral("Creator:\\s+Contalibro")))) << meta.toStdString();
    EXPECT_TRUE(meta.contains(QRegularExpression(QStringLiteral("Title:\\s+Elenco")))) << meta.toStdString();
    QProcess xmp;
    // "-meta" prints the XMP metadata, where the author is written as the first entry of the
    // dc:creator sequence.
    xmp.start(QStringLiteral("pdfinfo"), {QStringLiteral("-meta"), path});
    xmp.waitForFinished(30000);
    const QString author = QString::fromUtf8(xmp.readAllStandardOutput());
    EXPECT_TRUE(author.contains(QStringLiteral("<dc:creator><rdf:Seq><rdf:li>Contalibro</rdf:li>"))) << author.toStdString();
    // Each string has to survive the trip through the PDF: the period variable, every page number,
    // the first and last generated rows, the row count and the totals.
    for (const char* s : {"Movimenti dal 01/05/2026 al 31/05/2026", "1 di 3", "2 di 3", "3 di 3", "R001", "R100",
                          "N° Righe: 100", "€ 53.025,00", "15/05/2026", "€ 1.050,00"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s;
}

TEST(ReportOutput, UnwritablePathIsReported)
{
    QString error;
    // The folder does not exist, so the file cannot be created; the call has to return false and
    // leave a message in error.
    EXPECT_FALSE(reports::writeReportPdf(listDocument(1), QStringLiteral("/nonexistent/dir/x.pdf"), &error));
    EXPECT_FALSE(error.isEmpty());
}

// Painting puts ink where the items are: the title's line is dark, the margin white.
TEST(ReportOutput, PagePaintsItsItems)
{
    const Document doc = listDocument(3);
    // At 254 dots per inch a millimetre is 10 pixels, so a 210 by 297 mm page becomes the 2100 by
    // 2970 image checked next.
    const QImage img = reports::renderReportPage(doc.pages[0], 254);   // 10 px per mm
    ASSERT_EQ(img.size(), QSize(2100, 2970));
    const PlacedItem* rule = nullptr;
    // Keeps the last Line item of the page; any drawn rule will do for checking that ink lands
    // where the item is.
    for (const PlacedItem& it : doc.pages[0].items)
        if (it.kind == ElementKind::Line) rule = &it;
    ASSERT_NE(rule, nullptr);
    // Item rectangles are in millimetres, so multiplying by 10 gives the pixel; the top edge is
    // used because a line's rectangle can be only as tall as its stroke.
    const QPoint onRule(int(rule->rect.center().x() * 10), int(rule->rect.top() * 10));
    EXPECT_LT(qGray(img.pixel(onRule)), 128);
    // Pixel (50, 50) is 5 mm in from the corner, inside the margin, where nothing is drawn.
    EXPECT_EQ(img.pixel(50, 50), qRgb(255, 255, 255));
}

TEST(ReportPreview, ExportsThePdfUnderTheProposedName)
{
    QTemporaryDir dir;
    test::ScriptedPrompt prompt;
    ui::kit::FileFolders folders;
    ui::kit::ReportPreview preview(listDocument(100), prompt, folders);
    // The default name becomes the proposed file, with ".pdf" added, inside the export folder set
    // next.
    preview.setDefaultFileName(QStringLiteral("Contalibro"));
    preview.setExportDir(dir.path());
    auto* label = preview.findChild<QLabel*>(QStringLiteral("LPagina"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Pagina 1 di 3"));
    preview.findChild<QToolButton*>(QStringLiteral("BUltimaPagina"))->click();
    EXPECT_EQ(preview.currentPage(), 3);
    EXPECT_EQ(label->text(), QStringLiteral("Pagina 3 di 3"));
    EXPECT_EQ(preview.pageCount(), 3);
    // The worksheet button shows only when the window offers the export.
    EXPECT_TRUE(preview.findChild<QToolButton*>(QStringLiteral("BEsportaXls"))->isHidden());

    // Cancelled: nothing written.
    preview.findChild<QToolButton*>(QStringLiteral("BEsportaPdf"))->click();
    // The scripted prompt has no file queued yet, so the save question gets no answer and the
    // export stops there.
    ASSERT_EQ(prompt.filesAsked.size(), 1);
    EXPECT_EQ(prompt.filesAsked[0].proposed, dir.filePath(QStringLiteral("Contalibro.pdf")));
    EXPECT_EQ(prompt.filesAsked[0].filter, QStringLiteral("PDF (*.pdf)"));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());

    // Written, then where it went and the offer to open it (declined here).
    prompt.files << dir.filePath(QStringLiteral("scelto"));
    QList<QUrl> opened;
    folders.opener = [&](const QUrl& u) { opened << u; };
    // The chosen name has no extension; the check after it expects ".pdf" to be added to it.
    EXPECT_TRUE(preview.exportPdf());
    EXPECT_GT(QFileInfo(dir.filePath(QStringLiteral("scelto.pdf"))).size(), 1000);
    ASSERT_EQ(prompt.asked.size(), 1);
    // The message shows the path with the platform's separators, so the test compares against the
    // native form.
    EXPECT_TRUE(prompt.asked[0].text.contains(QDir::toNativeSeparators(dir.filePath(QStringLiteral("scelto.pdf")))));
    EXPECT_TRUE(opened.isEmpty());

    // "Annulla" half-way: no PDF, no temporary file, no question.
    using clb::ui::kit::LongWork;
    // The watcher sees each progress step; it cancels once half the work is done but never on the
    // last step, e.g. with 100 steps it cancels at step 50.
    LongWork::watcher() = [](LongWork& work, qint64 done, qint64 total) {
        if (done * 2 >= total && done < total) work.dialog()->cancel();
    };
    prompt.files << dir.filePath(QStringLiteral("annullato.pdf"));
    prompt.asked.clear();
    EXPECT_FALSE(preview.exportPdf());
    // Clearing the watcher keeps it from cancelling later long work in this process.
    LongWork::watcher() = {};
    // QDir::Hidden also lists dot files, so a hidden temporary file left by the cancelled export
    // would make the list differ.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("scelto.pdf")});
    EXPECT_TRUE(prompt.asked.isEmpty());
}

namespace {

// Unlike listDocument, lays the report out bit by bit; the pointer is shared so a test can keep it
// and ask for its final page count after the preview has finished it.
std::shared_ptr<PagedReport> pagedList(int rows)
{
    ReportData data;
    data.dataSets.insert(QStringLiteral("righe"), test::rows(rows));
    data.variables.insert(QStringLiteral("PERIODO"), QStringLiteral("Elenco lungo"));
    RenderOptions o;
    o.printDate = QDateTime(QDate(2026, 5, 15), QTime(10, 30));
    return std::make_shared<PagedReport>(test::listLayout(), data, o);
}

// Pages in a PDF as pdftotext sees them (a form feed ends each); -1 without the tool.
int pdfPages(const QString& path)
{
    // Counts form feeds, one per page; -1 tells the caller that pdftotext is missing.
    const QString text = pdfText(path);
    return text.isEmpty() ? -1 : int(text.count(QLatin1Char('\f')));
}

} // namespace

// A long report: the first page shows at once, with the page count still
// growing, while the rest is laid out between the user's clicks; going
// through every page the preview never holds more than a few of them.
TEST(ReportPreview, LongReportShowsItsFirstPageBeforeTheLastIsLaidOut)
{
    test::ScriptedPrompt prompt;
    ui::kit::FileFolders folders;
    // Laying the same rows out at once gives the page count the background layout has to reach;
    // the period variable is left out because it does not change the count.
    const int total = paginate(test::listLayout(), [] {
        ReportData d;
        d.dataSets.insert(QStringLiteral("righe"), test::rows(3000));
        return d;
    }()).pageCount();
    ASSERT_GT(total, 40);

    ui::kit::ReportPreview preview(pagedList(3000), prompt, folders);
    auto* label = preview.findChild<QLabel*>(QStringLiteral("LPagina"));
    auto* bar = preview.findChild<QProgressBar*>(QStringLiteral("PImpaginazione"));
    ASSERT_NE(label, nullptr);
    ASSERT_NE(bar, nullptr);
    // Right after construction only part of the report is laid out: the count is at least one page
    // and below the final one, and the label ends with an ellipsis.
    EXPECT_FALSE(preview.pages().complete());
    EXPECT_GE(preview.pageCount(), 1);
    EXPECT_LT(preview.pageCount(), total);
    EXPECT_EQ(label->text(), QStringLiteral("Pagina 1 di %1…").arg(preview.pageCount()));
    EXPECT_FALSE(bar->isHidden());
    EXPECT_NE(preview.shownPage().findText(QStringLiteral("R001")), nullptr);
    // While the total is unknown, the page itself shows "1 di …" instead of a number.
    EXPECT_NE(preview.shownPage().findText(QStringLiteral("1 di …")), nullptr);

    // Each turn lets the preview lay out another part; the cap of 10000 turns stops a stalled
    // layout from hanging the test.
    for (int turns = 0; !preview.pages().complete() && turns < 10000; ++turns)
        QCoreApplication::processEvents();
    ASSERT_TRUE(preview.pages().complete());
    EXPECT_EQ(preview.pageCount(), total);
    EXPECT_EQ(label->text(), QStringLiteral("Pagina 1 di %1").arg(total));
    EXPECT_TRUE(bar->isHidden());
    EXPECT_NE(preview.shownPage().findText(QStringLiteral("1 di %1").arg(total)), nullptr);

    auto* next = preview.findChild<QToolButton*>(QStringLiteral("BPaginaSuccessiva"));
    for (int page = 2; page <= total; ++page) {
        next->click();
        ASSERT_EQ(preview.currentPage(), page);
        EXPECT_NE(preview.shownPage().findText(QStringLiteral("%1 di %2").arg(page).arg(total)), nullptr);
        // Going forward one page at a time, the preview has to drop old pages so that no more than
        // kHeldPages are kept.
        EXPECT_LE(preview.heldPages(), ui::kit::ReportPreview::kHeldPages);
    }
    EXPECT_NE(preview.shownPage().findText(QStringLiteral("R3000")), nullptr);
    preview.findChild<QToolButton*>(QStringLiteral("BPrimaPagina"))->click();
    EXPECT_NE(preview.shownPage().findText(QStringLiteral("R001")), nullptr);
}

// The preview of a long report as it opens and once laid out, for looking at
// it; only when CLB_SHOT_DIR names a folder.
TEST(Screens, LongReportPreview)
{
    // Runs only when the variable names a folder, because it writes pictures there and checks
    // nothing.
    const QString out = QString::fromUtf8(qgetenv("CLB_SHOT_DIR"));
    if (out.isEmpty())
        GTEST_SKIP() << "CLB_SHOT_DIR not set";
    test::ScriptedPrompt prompt;
    ui::kit::FileFolders folders;
    ui::kit::ReportPreview preview(pagedList(20000), prompt, folders);
    preview.resize(1000, 780);
    preview.show();
    // The short wait lets the window paint before it is grabbed.
    QTest::qWait(100);
    preview.grab().save(out + QStringLiteral("/preview_opening.png"));
    for (int turns = 0; !preview.pages().complete() && turns < 100000; ++turns)
        QCoreApplication::processEvents();
    preview.findChild<QToolButton*>(QStringLiteral("BUltimaPagina"))->click();
    QTest::qWait(100);
    preview.grab().save(out + QStringLiteral("/preview_last.png"));
}

// "Esporta PDF" while the report is still being laid out writes every page;
// a full disk is an error that leaves the file already there untouched.
TEST(ReportPreview, PdfOfALongReportHoldsEveryPageAndAFullDiskKeepsTheOldFile)
{
    QTemporaryDir dir;
    test::ScriptedPrompt prompt;
    ui::kit::FileFolders folders;
    folders.opener = [](const QUrl&) {};
    // The report is kept so that its page count can be compared with the PDF once the export has
    // finished the layout.
    auto report = pagedList(3000);
    ui::kit::ReportPreview preview(report, prompt, folders);
    ASSERT_FALSE(preview.pages().complete());
    preview.setExportDir(dir.path());
    const QString path = dir.filePath(QStringLiteral("lungo.pdf"));
    prompt.files << path;
    // The export starts before the layout is complete; the next check expects the export to have
    // laid out the rest.
    ASSERT_TRUE(preview.exportPdf());
    EXPECT_TRUE(preview.pages().complete());
    const int pages = pdfPages(path);
    if (pages < 0) GTEST_SKIP() << "pdftotext is not installed";
    EXPECT_EQ(pages, report->pageCount());
    EXPECT_GT(report->pageCount(), 40);

    // Overwrites the exported file with a short known text so that the failed export can be shown
    // not to touch it.
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
    old.write("vecchio");
    old.close();
    prompt.files << path;
    prompt.asked.clear();
    {
        // The size limit exists only inside this block, so the file written before it and the
        // checks after it are not limited.
        test::FileSizeLimit full(64 * 1024);
        EXPECT_FALSE(preview.exportPdf());
    }
    ASSERT_EQ(prompt.asked.size(), 1);
    // The failure is told to the user with a critical icon, and it is the only question asked.
    EXPECT_EQ(prompt.asked[0].icon, ui::kit::PromptIcon::Critical);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("vecchio"));
    // Only the original file is left, so no partial or hidden temporary file stays behind after
    // the failure.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("lungo.pdf")});
}

// The sample list with real fonts: long texts wrap and their rows grow, the
// two-line reference keeps its line break, the totals close the last page.
TEST(ReportOutput, SampleLandscapeListWithGrowingRows)
{
    using namespace clb::test;
    const Layout layout = Layout::fromJson(sampleListJson());
    ReportData data;
    data.dataSets.insert(QStringLiteral("movimenti"), sampleMovements(30));
    data.variables.insert(QStringLiteral("PERIODO_MOV"), QStringLiteral("Movimenti dal 01/05/2026 al 31/05/2026"));
    data.variables.insert(QStringLiteral("RIPORTO"), QStringLiteral("Saldo al 30/04/2026     € 1.000,00 "));
    data.variables.insert(QStringLiteral("TOT_ENTRATE"), 1234.5);
    data.variables.insert(QStringLiteral("TOT_USCITE"), 0.0);
    // A negative balance is printed with the minus sign before the euro sign, e.g. -42.0 becomes
    // "-€ 42,00", and 1234.5 becomes "€ 1.234,50".
    data.variables.insert(QStringLiteral("SALDO"), -42.0);
    RenderOptions o;
    o.printDate = QDateTime(QDate(2026, 5, 15), QTime(10, 30));
    const Document doc = paginate(layout, data, o);
    // Thirty movements of this landscape list fill two pages, so the totals are looked for on the
    // second page.
    ASSERT_EQ(doc.pageCount(), 2);

    const PlacedItem* longRow = nullptr;
    // Takes the first placed item whose text starts with the long description, which is the one
    // that has to wrap.
    for (const PlacedItem& it : doc.pages[0].items)
        if (it.text.startsWith(QStringLiteral("Saldo della fornitura"))) {
            longRow = &it;
            break;
        }
    ASSERT_NE(longRow, nullptr);
    EXPECT_GE(longRow->lines.size(), 3);
    // A grown box is exactly as tall as its lines: the number of lines times the line height,
    // within a hundredth.
    EXPECT_NEAR(longRow->rect.height(), longRow->lines.size() * longRow->lineHeight, 0.01);
    // The reference text holds a carriage return, which the layout turns into a line break of its
    // own.
    const PlacedItem* rif = doc.pages[0].findText(QStringLiteral("Fatt. 5\rData Doc.: 02/05/2026"));
    ASSERT_NE(rif, nullptr);
    ASSERT_GE(rif->lines.size(), 2);   // the carriage return starts the document-date line
    EXPECT_EQ(rif->lines[0], QStringLiteral("Fatt. 5"));
    EXPECT_TRUE(rif->lines[1].startsWith(QStringLiteral("Data Doc.:")));
    // Grown boxes of the same row share their height.
    for (const PlacedItem& it : doc.pages[0].items)
        if (it.rect.top() == rif->rect.top() && it.rect.left() > 30 && it.rect.left() < 190) {
            EXPECT_DOUBLE_EQ(it.rect.height(), rif->rect.height());
        }
    EXPECT_NE(doc.pages[1].findText(QStringLiteral("N° Movimenti: 30")), nullptr);
    EXPECT_NE(doc.pages[1].findText(QStringLiteral("€ 1.234,50")), nullptr);
    EXPECT_NE(doc.pages[1].findText(QStringLiteral("-€ 42,00")), nullptr) << doc.pages[1].texts().join(QLatin1Char('|')).toStdString();
    EXPECT_NE(doc.pages[1].findText(QStringLiteral("2 di 2")), nullptr);

    QTemporaryDir dir;
    // Setting CLB_SAMPLE_PDF keeps the PDF at that path for looking at; otherwise it goes to the
    // temporary folder and is removed.
    const QString out = qEnvironmentVariableIsSet("CLB_SAMPLE_PDF") ? qEnvironmentVariable("CLB_SAMPLE_PDF")
                                                                     : dir.filePath(QStringLiteral("sample.pdf"));
    ASSERT_TRUE(reports::writeReportPdf(doc, out));
    const QString text = pdfText(out);
    if (text.isEmpty()) GTEST_SKIP() << "pdftotext is not installed";
    EXPECT_TRUE(text.contains(QStringLiteral("Data Doc.:")));
    EXPECT_TRUE(text.contains(QStringLiteral("Movimenti dal 01/05/2026 al 31/05/2026")));
}

// Window tests set a hook and receive what would have been shown.
TEST(ReportPreview, HookReceivesTheDocumentInsteadOfTheDialog)
{
    test::ScriptedPrompt prompt;
    int pages = 0;
    QString name;
    // With a hook set, showReportPreview hands the document and its name to the hook instead of
    // opening the preview window.
    ui::kit::setReportPreviewHook([&](const Document& d, const QString& n) {
        pages = d.pageCount();
        name = n;
    });
    ui::kit::FileFolders folders;
    ui::kit::showReportPreview(listDocument(100), prompt, folders, QStringLiteral("Anagrafiche"));
    // The hook is cleared so that later tests in the same process see the normal preview again.
    ui::kit::setReportPreviewHook({});
    EXPECT_EQ(pages, 3);
    EXPECT_EQ(name, QStringLiteral("Anagrafiche"));
}

// Every built-in layout compiled into the program reads without error, and
// loadLayout finds it by name unless the custom file beside the program is there.
TEST(BuiltinLayouts, AllReadAndCustomFileWins)
{
    // ":/reports" is the resource folder built into the program; only its ".json" files are
    // layouts.
    const QStringList names = QDir(QStringLiteral(":/reports")).entryList({QStringLiteral("*.json")}, QDir::Files);
    for (const QString& n : names) {
        try {
            const Layout l = Layout::loadFile(QStringLiteral(":/reports/") + n);
            EXPECT_FALSE(l.pages.empty()) << n.toStdString();
        } catch (const LayoutError& e) {
            ADD_FAILURE() << e.what();
        }
    }
    // The check for a custom file needs at least one built-in layout, so with none the rest is
    // skipped.
    if (names.isEmpty()) GTEST_SKIP() << "no built-in layouts yet";

    test::TestHome home;
    // chopped(5) drops the five characters of ".json", leaving the name loadLayout looks up.
    const QString name = names.first().chopped(5);
    const Layout builtin = loadLayout(name, QStringLiteral("rep_xx_pers.fr3"), home.paths());
    EXPECT_EQ(builtin.toJson(), Layout::loadFile(QStringLiteral(":/reports/") + names.first()).toJson());
    // With a file of that custom name in the test home, loadLayout has to return its contents
    // instead of the built-in layout.
    home.writeFile(QStringLiteral("rep_xx_pers.fr3"), test::listLayout().toJson());
    const Layout custom = loadLayout(name, QStringLiteral("rep_xx_pers.fr3"), home.paths());
    EXPECT_EQ(custom.toJson(), test::listLayout().toJson());
}
