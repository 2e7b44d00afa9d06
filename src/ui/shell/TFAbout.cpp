/*
 * Builds the fixed-size about dialog: logo, program name, the version from TDM::GetVersion and a
 * short description. Only when the settings give a web address, it also adds that address's
 * caption to the text and a button that opens the address. Opening goes through the replaceable
 * openUrl member, set here to QDesktopServices, and the button does nothing while openUrl is
 * empty.
 */
#include "ui/shell/TFAbout.h"
#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include "core/store/TDM.h"

namespace clb::ui::shell {

TFAbout::TFAbout(kit::AppContext& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    // Addresses only when settings.ini gives a real one.
    const QString web = ctx.dm.settings().webUrl;
    // webCaption is used only for the visible text, while webUrl is the address opened and shown
    // as the tooltip.
    const QString webCaption = ctx.dm.settings().webCaption();
    setObjectName(QStringLiteral("FAbout"));
    setWindowTitle(QStringLiteral("Informazioni su Contalibro"));
    // Buttons call openUrl through this at click time, so a replacement assigned after
    // construction is the one used.
    openUrl = [](const QString& u) { QDesktopServices::openUrl(QUrl(u)); };

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(20, 18, 20, 14);
    v->setSpacing(12);
    auto* top = new QHBoxLayout;
    top->setSpacing(16);
    auto* logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("Image1"));
    logo->setPixmap(QIcon(QStringLiteral(":/icons/contalibro.png")).pixmap(72, 72));
    logo->setAlignment(Qt::AlignTop);
    top->addWidget(logo);

    auto* text = new QVBoxLayout;
    text->setSpacing(4);
    auto* name = new QLabel(QStringLiteral("Contalibro"), this);
    name->setObjectName(QStringLiteral("LNomeProgramma"));
    QFont f = name->font();
    // Scales the inherited font instead of setting a size, so 9 pt becomes 16.2 pt and the name
    // follows the system text size.
    f.setPointSizeF(f.pointSizeF() * 1.8);
    f.setBold(true);
    name->setFont(f);
    text->addWidget(name);
    auto* versionRow = new QHBoxLayout;
    versionRow->addWidget(new QLabel(QStringLiteral("Versione"), this));
    auto* version = new QLabel(this);
    version->setObjectName(QStringLiteral("LVersione"));
    version->setText(store::TDM::GetVersion());
    versionRow->addWidget(version);
    versionRow->addStretch(1);
    text->addLayout(versionRow);
    QString about = QStringLiteral("Contabilità di cassa per piccole imprese, professionisti e famiglie:\n"
                                   "prima nota, scadenzario, promemoria, anagrafiche e riepiloghi.");
    if (!web.isEmpty())
        about += QStringLiteral("\n\nSito web: ") + webCaption;
    auto* details = new QLabel(about, this);
    details->setObjectName(QStringLiteral("LDettagli"));
    details->setWordWrap(true);
    text->addWidget(details);
    top->addLayout(text, 1);
    v->addLayout(top);

    auto* linksRow = new QHBoxLayout;
    // Builds a flat icon-and-text link button; url is captured by value, so each button keeps its
    // own address.
    auto pictureLink = [this](const char* objectName, const char* ic, const QString& text, const QString& url) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(objectName));
        b->setIcon(QIcon(QStringLiteral(":/icons/%1.png").arg(QLatin1String(ic))));
        b->setIconSize(QSize(24, 24));
        b->setText(text);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setAutoRaise(true);
        b->setCursor(Qt::PointingHandCursor);
        b->setToolTip(url);
        connect(b, &QToolButton::clicked, this, [this, url] {
            if (openUrl)
                openUrl(url);
        });
        return b;
    };
    // With an empty webUrl there is no link button, just as the description then has no web line.
    if (!web.isEmpty())
        linksRow->addWidget(pictureLink("Image3", "web", QStringLiteral("Visita il sito"), web));
    linksRow->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("Chiudi"), this);
    ok->setObjectName(QStringLiteral("BChiudi"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    linksRow->addWidget(ok);
    v->addLayout(linksRow);
    // Fixed at the layout's natural size, but never narrower than 460 pixels; the height comes
    // from the layout alone.
    setFixedSize(sizeHint().expandedTo(QSize(460, 0)));
}

} // namespace clb::ui::shell
