/*
 * Builds the backstage page. On the left is a fixed-width column of menu buttons, and on the right
 * is a styled page with a heading, a grid of dialog tiles and the competence check box. Each
 * button and the check box is bound in the given CommandTable, so a click reaches that table's
 * handler and not a slot here. The page's layout is kept in page_ so that addSettingsPage can
 * insert widgets later, above its closing stretch. Esc only emits closeRequested.
 */
#include "ui/shell/Backstage.h"
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>
#include "ui/shell/MainRibbon.h"

namespace clb::ui::shell {

Backstage::Backstage(CommandTable& commands, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Backstage"));
    // Lets a style sheet paint this widget's background; the object names set here are the
    // selectors such a sheet can use.
    setAttribute(Qt::WA_StyledBackground, true);
    QWidget* host = this;
    auto* h = new QHBoxLayout(host);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);

    auto* side = new QWidget(host);
    side->setObjectName(QStringLiteral("BackstageMenu"));
    side->setAttribute(Qt::WA_StyledBackground, true);
    // The menu column keeps a fixed width, and the page area is added with stretch 1, so it takes
    // all the remaining width.
    side->setFixedWidth(210);
    auto* sv = new QVBoxLayout(side);
    sv->setContentsMargins(0, 8, 0, 8);
    sv->setSpacing(2);
    // Creates each menu button, styles it and appends it to sv, so the buttons appear in the order
    // of the calls below. A null icon name leaves the button without an icon.
    auto sideButton = [side, sv](const char* name, const QString& text, const char* ic) {
        auto* b = new QToolButton(side);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        if (ic)
            b->setIcon(shellIcon(ic));
        b->setIconSize(QSize(24, 24));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        b->setMinimumHeight(40);
        b->setCursor(Qt::PointingHandCursor);
        sv->addWidget(b);
        return b;
    };
    // Passing false for needsArchive keeps Indietro, Gestione Archivi, Impostazioni and Chiudi
    // usable with no archive open. The other entries use the default true and are enabled only
    // when an archive is open.
    commands.bind(sideButton("BIndietro", QStringLiteral("Indietro"), "indietro"), ShellCommand::CloseBackstage, false);
    sv->addSpacing(10);
    commands.bind(sideButton("BGestioneArchivi", QStringLiteral("Gestione Archivi"), "archivi"),
                    ShellCommand::ManageArchives, false);
    commands.bind(sideButton("BPassword", QStringLiteral("Password"), "password"), Dialog::SetPassword);
    commands.bind(sideButton("BChiusuraPeriodo", QStringLiteral("Chiudi periodo"), "password"), Dialog::ChiudiPeriodo);
    commands.bind(sideButton("BCestino", QStringLiteral("Cestino"), "elimina"), Dialog::Cestino);
    commands.bind(sideButton("BImportaFatture", QStringLiteral("Importa fatture"), "archivio_nuovo"),
                  ShellCommand::ImportInvoices);
    commands.bind(sideButton("BImportaEstratto", QStringLiteral("Importa estratto conto"), "conti"),
                  ShellCommand::ImportStatement);
    QToolButton* settings = sideButton("BImpostazioni", QStringLiteral("Impostazioni"), "impostazioni");
    // Impostazioni shows as the chosen entry from the start, because the settings page is the
    // backstage's only page.
    settings->setCheckable(true);
    settings->setChecked(true);
    commands.bind(settings, ShellCommand::ShowSettings, false);
    commands.bind(sideButton("BChiudi", QStringLiteral("Chiudi"), "chiudi"), ShellCommand::Close, false);
    sv->addStretch(1);
    h->addWidget(side);

    auto* pageArea = new QWidget(host);
    pageArea->setObjectName(QStringLiteral("BackstagePage"));
    pageArea->setAttribute(Qt::WA_StyledBackground, true);
    auto* pv = new QVBoxLayout(pageArea);
    pv->setContentsMargins(36, 24, 36, 24);
    pv->setSpacing(14);
    auto* heading = new QLabel(QStringLiteral("Impostazioni"), pageArea);
    heading->setObjectName(QStringLiteral("BackstageHeading"));
    pv->addWidget(heading);
    auto* sub = new QLabel(QStringLiteral("Dati dell'archivio aperto e tabelle di base"), pageArea);
    sub->setObjectName(QStringLiteral("BackstageSubheading"));
    pv->addWidget(sub);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(12);
    // Each tile opens one dialog and is bound with the default needsArchive true, so tiles work
    // only while an archive is open.
    const struct { const char* name; const char* text; const char* ic; Dialog dialog; } buttons[] = {
        {"cxButton3", "Dati Aziendali", "azienda", Dialog::DatiAzienda},
        {"cxButton4", "Conti", "conti", Dialog::GestioneConti},
        {"cxButton5", "Categorie Movimenti", "categorie", Dialog::GestioneCategorie},
        {"cxButton6", "Categorie Anagrafiche", "categorie_anagrafiche", Dialog::CategorieAnagrafiche},
        {"cxButton7", "Nazioni", "nazioni", Dialog::GestioneNazioni},
    };
    int i = 0;
    for (const auto& b : buttons) {
        auto* btn = new QToolButton(pageArea);
        btn->setObjectName(QLatin1String(b.name));
        btn->setProperty("backstageTile", true);
        btn->setText(QString::fromUtf8(b.text));
        btn->setIcon(shellIcon(b.ic));
        btn->setIconSize(QSize(32, 32));
        btn->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        btn->setFixedSize(150, 86);
        btn->setCursor(Qt::PointingHandCursor);
        commands.bind(btn, b.dialog);
        // Places the tiles three per row: the five tiles go to row 0 in columns 0 to 2, then row 1
        // in columns 0 and 1.
        grid->addWidget(btn, i / 3, i % 3);
        ++i;
    }
    // The stretch on the empty fourth column packs the tiles to the left instead of spreading them
    // across the page.
    grid->setColumnStretch(3, 1);
    pv->addLayout(grid);

    auto* analisiRow = new QHBoxLayout;
    // Kept as a member so the main window can reach the check box through competence().
    competence_ = new QCheckBox(QStringLiteral("Analisi per periodo di competenza"), pageArea);
    competence_->setObjectName(QStringLiteral("cxDBCheckBox1"));
    analisiRow->addWidget(competence_);
    auto* hint = new QLabel(pageArea);
    hint->setObjectName(QStringLiteral("ImageHint"));
    hint->setPixmap(shellIcon("suggerimento").pixmap(20, 20));
    hint->setToolTip(QStringLiteral("La funzione consente di inserire il periodo di competenza del movimento e di effettuare le relative analisi."));
    hint->setCursor(Qt::WhatsThisCursor);
    analisiRow->addWidget(hint);
    analisiRow->addStretch(1);
    pv->addSpacing(6);
    pv->addLayout(analisiRow);
    pv->addSpacing(6);
    // page_ is stored just before the final stretch is added, and addSettingsPage relies on that
    // stretch being the layout's last item.
    page_ = pv;
    pv->addStretch(1);
    // Bound as a QCheckBox, so the handler runs on toggled, which also fires when the box is
    // checked from code.
    commands.bind(competence_, ShellCommand::CompetenceAnalysis);
    h->addWidget(pageArea, 1);

    // Parented to the backstage itself; closing the backstage is left to whoever connects
    // closeRequested.
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), host);
    connect(esc, &QShortcut::activated, this, &Backstage::closeRequested);
}

void Backstage::addSettingsPage(QWidget* page)
{
    // Gives the page the widget that owns page_ as its parent. Inserting at count() - 1 puts it
    // just above the stretch: a first page goes to that index, and a second one goes after the
    // first, so pages keep the order they were added in.
    page->setParent(page_->parentWidget());
    // before the closing stretch
    page_->insertWidget(page_->count() - 1, page);
}

} // namespace clb::ui::shell
