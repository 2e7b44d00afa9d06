/*
 * Drives the attachments window on a folder made for the test, with file choices and Yes/No
 * answers scripted through the fixture's prompt service. Files are imported with BAllegati, opened
 * by double click and deleted with cxButton2, and each step is checked both on disk and in the
 * list the window shows. A URL handler catches the double click so that no desktop application
 * starts. A file placed beside the folder checks that none of these operations reaches outside it.
 */
#include <gtest/gtest.h>
#include <QDesktopServices>
#include <QFile>
#include <QUrl>
#include <QListWidget>
#include <QPushButton>
#include "EditorFixture.h"
#include "core/journal/Attachments.h"
#include "ui/journal/TFAllegati.h"
#include "ui/kit/PromptService.h"

using namespace clb;
using namespace clb::test;
using clb::ui::journal::TFAllegati;

namespace {
// Catches what the desktop would be asked to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // The URLs received, in the order they arrived.
    QList<QUrl> opened;
public slots:
    // Registered by name as the handler's method, so it must stay a slot for the call to reach it.
    void open(const QUrl& url) { opened << url; }
};

// Returns the file's bytes, or an empty array when the file cannot be opened.
QByteArray read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

TEST(AttachmentsWindow, ImportOverwriteQuestionAndDelete)
{
    EditorFixture fx;
    // The folder path is built from the attachment root and 5, and ensureFolder creates the folder
    // before the window lists it.
    const QString folder = journal::Attachments::folderFor(fx.a.dm->DBSourceAllegati(), 5);
    ASSERT_TRUE(journal::Attachments(folder).ensureFolder());
    fx.a.home.writeFile("fattura.pdf", "nuova");
    const QString src = fx.a.home.path() + "/fattura.pdf";

    TFAllegati w(fx.ctx, folder);
    show(&w);
    EXPECT_EQ(w.windowTitle(), "Allegati");
    auto* list = child<QListWidget>(&w, "cxShellListView1");
    EXPECT_EQ(list->count(), 0);
    click(&w, "cxButton2");                 // nothing to delete: nothing asked
    EXPECT_TRUE(fx.prompt.asked.isEmpty());

    // The scripted file dialog returns src, and its caption is recorded for the check below.
    fx.prompt.files = {src};
    click(&w, "BAllegati");
    ASSERT_EQ(fx.prompt.filesAsked.size(), 1);
    EXPECT_EQ(fx.prompt.filesAsked[0].caption, QStringLiteral("Selezionare il file da allegare"));
    EXPECT_EQ(w.shownFiles(), QStringList{"fattura.pdf"});
    EXPECT_FALSE(list->item(0)->icon().isNull());
    EXPECT_TRUE(fx.prompt.asked.isEmpty());  // no question for a new name

    // Same name again, answered No: the present copy stays.
    QFile::remove(src);
    fx.a.home.writeFile("fattura.pdf", "altra");
    fx.a.home.writeFile("nota.txt", "n");
    // keep sits in the parent of the attachments folder and is checked at the very end.
    QFile::copy(folder + "/fattura.pdf", folder + "/../keep");   // unrelated neighbour, untouched
    fx.prompt.files = {src};
    fx.prompt.answers = {ui::kit::PromptAnswer::No};
    click(&w, "BAllegati");
    ASSERT_EQ(fx.prompt.asked.size(), 1);
    EXPECT_EQ(fx.prompt.asked[0].text, "Attenzione sovrascrivere il file: fattura.pdf ?");
    EXPECT_EQ(fx.prompt.asked[0].icon, ui::kit::PromptIcon::Warning);
    EXPECT_EQ(read(folder + "/fattura.pdf"), "nuova");
    // Yes replaces it.
    fx.prompt.files = {src};
    fx.prompt.answers = {ui::kit::PromptAnswer::Yes};
    click(&w, "BAllegati");
    EXPECT_EQ(read(folder + "/fattura.pdf"), "altra");
    fx.prompt.files = {fx.a.home.path() + "/nota.txt"};
    click(&w, "BAllegati");
    EXPECT_EQ(w.shownFiles(), QStringList({"fattura.pdf", "nota.txt"}));

    // A double click opens the file with the desktop's application for it.
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler("file", &catcher, "open");
    QApplication::processEvents();   // the folder watcher's refresh, if any
    QListWidgetItem* nota = list->item(1);
    const QPoint at = list->visualItemRect(nota).center();
    // A single click selects the item before the double click, as a user's click would.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    // The handler is removed right away so that no later file URL is sent to a catcher that is
    // about to be destroyed.
    QDesktopServices::unsetUrlHandler("file");
    ASSERT_EQ(catcher.opened.size(), 1);
    EXPECT_EQ(catcher.opened[0], QUrl::fromLocalFile(folder + "/nota.txt"));

    // Delete: No keeps it, Yes removes it and says so.
    list->setCurrentRow(1);
    fx.prompt.clear();
    fx.prompt.answers = {ui::kit::PromptAnswer::No};
    click(&w, "cxButton2");
    EXPECT_EQ(fx.prompt.lastText(), "Sicuro di eliminare definitivamente il file: nota.txt?");
    EXPECT_EQ(fx.prompt.asked.last().buttons, ui::kit::PromptButtons::YesNoDefaultNo);
    EXPECT_TRUE(QFile::exists(folder + "/nota.txt"));
    fx.prompt.answers = {ui::kit::PromptAnswer::Yes};
    click(&w, "cxButton2");
    EXPECT_FALSE(QFile::exists(folder + "/nota.txt"));
    EXPECT_EQ(fx.prompt.lastText(), "File eliminato.");
    EXPECT_EQ(fx.prompt.asked.last().icon, ui::kit::PromptIcon::Information);
    EXPECT_EQ(w.shownFiles(), QStringList{"fattura.pdf"});
    EXPECT_EQ(w.focusWidget(), list);   // on the file that is left
    EXPECT_EQ(list->currentRow(), 0);

    // A file removed behind the window's back: the deletion reports the failure.
    list->setCurrentRow(0);
    // The file disappears while it is still listed. Answering Yes then makes the deletion fail,
    // and the list is refreshed to empty.
    QFile::remove(folder + "/fattura.pdf");
    fx.prompt.answers = {ui::kit::PromptAnswer::Yes};
    click(&w, "cxButton2");
    EXPECT_EQ(fx.prompt.lastText(), "Non è stato possibile eliminare il file selezionato.");
    EXPECT_TRUE(w.shownFiles().isEmpty());
    EXPECT_TRUE(QFile::exists(folder + "/../keep"));
}

#include "test_attachments_window.moc"
