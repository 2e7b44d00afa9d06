/*
 * Tests the movement and transfer editors against an archive that a second connection changes or
 * deletes after the editor has loaded and before Conferma. Each case loads an editor on the
 * fixture's receipt or on a saved transfer. It then alters the rows through the fixture's second
 * Database and clicks BConferma. Finally it checks the prompt the scripted service recorded, the
 * dialog's result and visibility, and what the archive now holds. The first case confirms a second
 * time to show that, after a conflict, the editor saves on top of the reloaded values. The
 * screenshot case swaps in the real dialog prompt service and captures the message box from a
 * timer while the click waits on the box.
 */
#include <QComboBox>
#include <QPlainTextEdit>
#include <QScreen>
#include "EditorFixture.h"
#include "core/journal/Transfer.h"
#include "core/store/Dates.h"
#include "ui/journal/TFContalibro.h"
#include "ui/journal/TFGiroConto.h"
#include "ui/kit/PromptService.h"

using namespace clb;
using namespace clb::test;
using clb::ui::journal::TFContalibro;
using clb::ui::journal::TFGiroConto;
using clb::ui::kit::MoneyField;

namespace {

// The editors' archive with one receipt of 10 on Cassa, and a second
// connection: another program writing the same file.
struct ConflictFixture : EditorFixture {
    ConflictFixture()
    {
        // The receipt goes in through the fixture's own connection, so lastInsertId on that same
        // connection gives its ID; versione is not named and keeps whatever the table gives it.
        db().exec("INSERT INTO contalibro (ID_conto, ID_categoria, ID_controparte, tipo_movimento, data_operazione,"
                  " operazione, importo, iva_percentuale, iva) VALUES (1, 1, 0, 0, '2026-05-10 00:00:00', 'Incasso', 10, 22, 1.8)");
        id = db().lastInsertId();
        // A second Database on the same archive file stands for the other program: its writes come
        // from outside the editor's connection, after the editor has read the row.
        other.openRaw(a.archive, false);
    }
    // ID of the receipt inserted above; 0 only until the constructor stores lastInsertId.
    qint64 id = 0;
    store::Database other;
};

} // namespace

// A changed movement: Conferma writes nothing, tells it, and the editor shows
// the other program's values; a second Conferma saves on top of those.
TEST(EditorConflicts, AMovementChangedElsewhereIsToldAndShown)
{
    ConflictFixture fx;
    TFContalibro f(fx.ctx);
    ASSERT_TRUE(f.load(fx.id, 0));
    show(&f);
    child<QPlainTextEdit>(&f, "MDescrizione")->setPlainText("Mio testo");
    // Amount, description and versione change together; raising versione by one is what the test
    // relies on to make the loaded row count as changed elsewhere.
    fx.other.exec("UPDATE contalibro SET importo = 25, operazione = 'Loro', versione = versione + 1 WHERE ID = ?", {fx.id});

    // Exactly one prompt is expected, a warning. The editor stays open, and the stored row still
    // holds the other program's 'Loro', so nothing of the user's was written.
    click(&f, "BConferma");
    ASSERT_EQ(fx.prompt.asked.size(), 1);
    EXPECT_EQ(fx.prompt.asked.first().icon, ui::kit::PromptIcon::Warning);
    EXPECT_TRUE(fx.prompt.lastText().startsWith("Il movimento è stato modificato da un altro programma"))
        << fx.prompt.lastText().toStdString();
    EXPECT_TRUE(fx.prompt.lastText().contains("Ora la finestra mostra i valori salvati dall'altro programma"));
    EXPECT_TRUE(f.isVisible());
    // The user's unsaved 'Mio testo' is replaced by what the other program stored, the amount 25
    // included.
    EXPECT_EQ(child<QPlainTextEdit>(&f, "MDescrizione")->toPlainText(), "Loro");
    EXPECT_EQ(child<MoneyField>(&f, "EImporto")->value(), *store::Money::parse("25"));
    EXPECT_EQ(fx.db().scalar("SELECT operazione FROM contalibro WHERE ID = ?", {fx.id}).toString(), "Loro");

    // The second Conferma goes against the reloaded version and succeeds: the description becomes
    // the user's, while the amount stays the other program's 25.
    child<QPlainTextEdit>(&f, "MDescrizione")->setPlainText("Mio testo");
    click(&f, "BConferma");
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(fx.db().scalar("SELECT operazione FROM contalibro WHERE ID = ?", {fx.id}).toString(), "Mio testo");
    EXPECT_EQ(fx.db().scalar("SELECT importo FROM contalibro WHERE ID = ?", {fx.id}).toDouble(), 25.0);
}

// A deleted movement: told, nothing inserted in its place, the editor closes.
TEST(EditorConflicts, AMovementDeletedElsewhereIsNotSavedAgain)
{
    ConflictFixture fx;
    TFContalibro f(fx.ctx);
    ASSERT_TRUE(f.load(fx.id, 0));
    show(&f);
    // Deleting every row removes the only receipt, so a count of 0 afterwards shows Conferma
    // inserted nothing in its place.
    fx.other.exec("DELETE FROM contalibro");
    click(&f, "BConferma");
    EXPECT_TRUE(fx.prompt.lastText().startsWith("Il movimento è stato eliminato da un altro programma"))
        << fx.prompt.lastText().toStdString();
    // Rejected rather than Accepted: the editor closes without having saved.
    EXPECT_EQ(f.result(), QDialog::Rejected);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(fx.count("SELECT COUNT(*) FROM contalibro"), 0);
}

// A transfer whose legs another program deleted: told, never written again.
TEST(EditorConflicts, ATransferDeletedElsewhereIsNotRebuilt)
{
    ConflictFixture fx;
    // Saved through the fixture's connection as the archive's first transfer; the DELETE below
    // removes its two legs by giro_conto 1.
    journal::Transfer t = journal::Transfer::nuovo(QDate(2026, 5, 1));
    t.contoPrelievo = 1;
    t.contoDeposito = 2;
    t.importo = *store::Money::parse("40");
    t.save(fx.db());
    TFGiroConto f(fx.ctx);
    ASSERT_TRUE(f.load(t.link));
    show(&f);
    fx.other.exec("DELETE FROM contalibro WHERE giro_conto = 1");
    click(&f, "BConferma");
    EXPECT_TRUE(fx.prompt.lastText().startsWith("Il giro conto è stato eliminato da un altro programma"))
        << fx.prompt.lastText().toStdString();
    EXPECT_EQ(f.result(), QDialog::Rejected);
    EXPECT_EQ(fx.count("SELECT COUNT(*) FROM contalibro WHERE giro_conto = 1"), 0);
}

// What the user sees: the editor with the other program's values behind the
// real message box (CLB_SHOT_DIR names the folder for the pictures).
TEST(Screens, TheConflictMessageOverTheEditor)
{
    // Without the variable the test is skipped, so ordinary runs never open a real message box.
    const QString out = QString::fromUtf8(qgetenv("CLB_SHOT_DIR"));
    if (out.isEmpty())
        GTEST_SKIP() << "CLB_SHOT_DIR not set";
    ConflictFixture fx;
    // The real DialogPromptService takes the place of the scripted one, through a context of its
    // own, so Conferma shows an actual modal box.
    ui::kit::DialogPromptService real;
    ui::kit::AppContext ctx(*fx.a.dm, real);
    TFContalibro f(ctx);
    ASSERT_TRUE(f.load(fx.id, 0));
    show(&f);
    child<QPlainTextEdit>(&f, "MDescrizione")->setPlainText("Mio testo");
    fx.other.exec("UPDATE contalibro SET importo = 25, operazione = 'Loro', versione = versione + 1 WHERE ID = ?", {fx.id});
    bool shot = false;
    // The click does not return while the message box is open, so a timer polling every 100 ms is
    // what finds the box, takes its pictures and closes it to let the click finish.
    QTimer timer;
    timer.setInterval(100);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        // The editor is itself the active modal widget until the box appears, so polls that find
        // the editor or nothing return early.
        if (!box || box == &f || !box->isVisible())
            return;
        timer.stop();
        // A 200 ms wait lets the box paint before it is grabbed.
        QTest::qWait(200);
        box->grab().save(out + "/conflict_message.png");
        // The whole screen is grabbed only when a primary screen exists; shot records whether
        // saving that picture worked.
        if (QScreen* s = QGuiApplication::primaryScreen())
            shot = s->grabWindow(0).save(out + "/conflict_screen.png");
        box->close();
    });
    timer.start();
    click(&f, "BConferma");
    EXPECT_TRUE(shot);
    // After the box closes the editor shows the reloaded values, which this last picture keeps.
    f.grab().save(out + "/conflict_editor.png");
}
