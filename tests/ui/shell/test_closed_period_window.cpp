/*
 * A closed-period test on one movement of 20/11/2025 in an archive with a password.
 * TFChiudiPeriodo closes up to 31/12/2025 and lists the change; the editor then refuses to change
 * that movement and writes nothing. Reopening asks for confirmation, refuses with an empty
 * password field, and succeeds with the archive's password, after which the list shows the closing
 * and the reopening.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include "WindowFixture.h"
#include "core/store/ArchiveSettings.h"
#include "core/store/ClosedPeriod.h"
#include "ui/journal/TFContalibro.h"
#include "ui/kit/EditorFields.h"
#include "ui/shell/TFChiudiPeriodo.h"

using namespace Qt::StringLiterals;
using namespace clb;
using namespace clb::test;
using ui::kit::PromptAnswer;

// As a user: close 2025, try to change a movement of 2025 (told, nothing
// written), then open it again with the archive's password; the list shows both.
TEST(ClosedPeriodWindow, CloseEditRefusedReopenWithThePassword)
{
    WindowFixture fx;
    fx.db().exec(u"INSERT INTO contalibro (ID_conto, ID_categoria, ID_controparte, tipo_movimento, data_operazione,"
                 " operazione, importo) VALUES (1, 1, 0, 0, '2025-11-20 00:00:00', 'Incasso', 10)"_s);
    const qint64 id = fx.db().lastInsertId();
    // The password is set before any window opens.
    store::ArchiveSettings(fx.db()).setPassword(u"segreta"_s);

    ui::shell::TFChiudiPeriodo w(fx.ctx);
    show(&w);
    EXPECT_EQ(child<QLabel>(&w, "LStato")->text(), u"Nessun periodo chiuso"_s);
    auto* day = child<ui::kit::DateField>(&w, "DEChiusoFinoAl");
    // The date is typed as text into the field's line edit, as a user would.
    typeIn(day->lineEdit(), u"31/12/2025"_s);
    click(&w, "BConferma");
    EXPECT_EQ(child<QLabel>(&w, "LStato")->text(), u"Periodo chiuso fino al 31/12/2025"_s);
    // Closing a period asks nothing.
    EXPECT_TRUE(fx.prompt.asked.isEmpty()) << fx.prompt.lastText().toStdString();
    auto* list = child<QTreeWidget>(&w, "TVModifiche");
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(2), u"Chiusura"_s);
    EXPECT_EQ(list->topLevelItem(0)->text(4), u"31/12/2025"_s);
    w.close();

    ui::journal::TFContalibro editor(fx.ctx);
    ASSERT_TRUE(editor.load(id, 0));
    show(&editor);
    child<QPlainTextEdit>(&editor, "MDescrizione")->setPlainText(u"Cambiato"_s);
    click(&editor, "BConferma");
    EXPECT_EQ(fx.prompt.lastText(),
              u"Periodo chiuso fino al 31/12/2025: impossibile modificare il movimento del 20/11/2025."_s);
    // The stored row is unchanged after the refusal.
    EXPECT_EQ(fx.db().scalar(u"SELECT operazione FROM contalibro WHERE ID = ?"_s, {id}).toString(), u"Incasso"_s);
    editor.close();

    // reopening: asked first; without the password refused, with it done
    fx.prompt.clear();
    ui::shell::TFChiudiPeriodo again(fx.ctx);
    show(&again);
    // One Yes for the confirmation; with EPassword still empty the next prompt is the
    // wrong-password message.
    fx.prompt.answers = {PromptAnswer::Yes};
    click(&again, "BRiapriTutto");
    ASSERT_EQ(fx.prompt.asked.size(), 2);
    EXPECT_EQ(fx.prompt.asked[0].text, u"Riaprire tutto il periodo chiuso fino al 31/12/2025?"_s);
    EXPECT_TRUE(fx.prompt.asked[1].text.startsWith(u"Password errata"_s)) << fx.prompt.asked[1].text.toStdString();
    // A refused reopening keeps the period closed.
    EXPECT_EQ(store::ClosedPeriod(fx.db()).until(), QDate(2025, 12, 31));

    fx.prompt.clear();
    fx.prompt.answers = {PromptAnswer::Yes};
    typeIn(child<QLineEdit>(&again, "EPassword"), u"segreta"_s);
    click(&again, "BRiapriTutto");
    EXPECT_FALSE(store::ClosedPeriod(fx.db()).until().isValid());
    EXPECT_EQ(child<QLabel>(&again, "LStato")->text(), u"Nessun periodo chiuso"_s);
    list = child<QTreeWidget>(&again, "TVModifiche");
    // Newest first: row 0 is the reopening, by the system user, from 31/12/2025 to "nessuno".
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(1), store::systemUserName());
    EXPECT_EQ(list->topLevelItem(0)->text(2), u"Riapertura"_s);
    EXPECT_EQ(list->topLevelItem(0)->text(3), u"31/12/2025"_s);
    EXPECT_EQ(list->topLevelItem(0)->text(4), u"nessuno"_s);
}
