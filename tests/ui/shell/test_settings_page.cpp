#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include "WindowFixture.h"
#include "ui/journal/TFContalibro.h"
#include "ui/shell/SettingsPage.h"

using namespace clb;
using namespace clb::test;

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A click on the box itself, where a user ticks it.
void tick(QWidget* w, const char* name)
{
    auto* box = child<QCheckBox>(w, name);
    ASSERT_TRUE(box);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

} // namespace

// VAT and attachments turned on in the page show in the next movement editor,
// without a restart, and the hand-written note stays in the file.
TEST(SettingsPage, VatAndAttachmentsApplyAtOnce)
{
    WindowFixture fx(WindowFixture::defaultNow(), "[Setting]\n; la mia nota\ngest_iva=0\n");
    ui::shell::SettingsPage page(fx.ctx);
    show(&page);
    EXPECT_FALSE(child<QCheckBox>(&page, "CBGestioneIva")->isChecked());
    tick(&page, "CBGestioneIva");
    tick(&page, "CBGestioneAllegati");
    click(&page, "BSalvaImpostazioni");
    EXPECT_EQ(child<QLabel>(&page, "LEsitoImpostazioni")->text(), QStringLiteral("Impostazioni salvate."));
    EXPECT_EQ(readAll(fx.a.home.paths().settingsFile()),
              QByteArray("[Setting]\n; la mia nota\ngest_iva=1\ngest_allegati=1\n"));

    ui::journal::TFContalibro editor(fx.ctx);
    ASSERT_TRUE(editor.load(0, 0));
    show(&editor);
    for (const char* n : {"cxDBCIva", "cxBRicalcola", "cxDBIvaSulTotale", "BAllegati"})
        EXPECT_TRUE(child<QWidget>(&editor, n)->isVisible()) << n;
    // pictures to look at, when asked for
    const QString shots = QString::fromUtf8(qgetenv("CLB_SHOT_DIR"));
    if (!shots.isEmpty()) {
        EXPECT_TRUE(page.grab().save(shots + QStringLiteral("/settings_page.png")));
        EXPECT_TRUE(editor.grab().save(shots + QStringLiteral("/settings_vat_editor.png")));
    }
}

// A refused value is told on the page; the file and the settings in force stay.
TEST(SettingsPage, RefusedValuesAreToldAndNotSaved)
{
    const QByteArray ini = "[Setting]\ngest_iva=0\ncurrency_string=€\n";
    WindowFixture fx(WindowFixture::defaultNow(), ini);
    fx.a.home.writeFile(QStringLiteral("unfile"), "x");
    ui::shell::SettingsPage page(fx.ctx);
    show(&page);
    const struct { const char* field; const char* text; const char* told; } cases[] = {
        {"ESimboloValuta", "", "Indicare il simbolo di valuta"},
        {"ECartellaArchivi", "unfile", "non si può scrivere"},
        {"ESitoWeb", "esempio.it", "http"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        page.reload();
        tick(&page, "CBGestioneIva");
        type(&page, c.field, QString::fromUtf8(c.text));
        click(&page, "BSalvaImpostazioni");
        const QString told = child<QLabel>(&page, "LEsitoImpostazioni")->text();
        EXPECT_TRUE(told.contains(QString::fromUtf8(c.told))) << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("non sono state salvate"))) << told.toStdString();
        EXPECT_EQ(readAll(fx.a.home.paths().settingsFile()), ini);
        EXPECT_FALSE(fx.ctx.dm.settings().gestIva);
    }
    // what takes effect only at the next start says so
    page.reload();
    type(&page, "ESitoWeb", QStringLiteral("https://esempio.it"));
    click(&page, "BSalvaImpostazioni");
    EXPECT_TRUE(child<QLabel>(&page, "LEsitoImpostazioni")->text().contains(QStringLiteral("prossimo avvio")));
}
