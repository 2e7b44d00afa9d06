/*
 * Manages the files of one attachments folder in a fixed-size dialog: an Attachments object over
 * the folder does the disk work, and the icon list only mirrors it. refresh rebuilds the list from
 * att_.files(). It runs at construction, whenever the file-system watcher reports a change to the
 * folder, and after each import or deletion, and it keeps the selected name selected if that file
 * still exists. Importa copies a file the user chooses into the folder, asking first before
 * overwriting a file of the same name; Elimina removes the selected file after confirmation; a
 * double click opens a file with the desktop's default program.
 */
#include "ui/journal/TFAllegati.h"
#include <QDesktopServices>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QListWidget>
#include <QPushButton>
#include <QUrl>
#include "ui/kit/Files.h"
#include "ui/kit/PromptService.h"
#include "ui/kit/ListFocus.h"

namespace clb::ui::journal {

TFAllegati::TFAllegati(kit::AppContext& ctx, const QString& folder, QWidget* parent)
    : QDialog(parent), ctx_(ctx), att_(folder)
{
    setObjectName(QStringLiteral("FAllegati"));
    setWindowTitle(QStringLiteral("Allegati"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setFixedSize(552, 347);

    cxShellListView1 = new QListWidget(this);
    cxShellListView1->setObjectName(QStringLiteral("cxShellListView1"));
    cxShellListView1->setViewMode(QListView::IconMode);
    cxShellListView1->setIconSize(QSize(32, 32));
    cxShellListView1->setGridSize(QSize(120, 72));
    cxShellListView1->setResizeMode(QListView::Adjust);
    cxShellListView1->setMovement(QListView::Static);
    cxShellListView1->setWordWrap(true);
    cxShellListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxShellListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    cxShellListView1->setSortingEnabled(false);
    cxShellListView1->setGeometry(8, 8, 536, 286);

    BAllegati = new QPushButton(QStringLiteral("Importa"), this);
    BAllegati->setObjectName(QStringLiteral("BAllegati"));
    BAllegati->setGeometry(8, 308, 100, 30);
    cxButton2 = new QPushButton(QStringLiteral("Elimina"), this);
    cxButton2->setObjectName(QStringLiteral("cxButton2"));
    cxButton2->setGeometry(114, 308, 100, 30);
    BAnnulla = new QPushButton(QStringLiteral("Chiudi"), this);
    BAnnulla->setObjectName(QStringLiteral("BAnnulla"));
    BAnnulla->setGeometry(444, 308, 100, 30);
    // With auto-default off, pressing Enter in the dialog does not click whichever button has
    // focus.
    for (QPushButton* b : {BAllegati, cxButton2, BAnnulla})
        b->setAutoDefault(false);

    connect(BAllegati, &QPushButton::clicked, this, &TFAllegati::BAllegatiClick);
    connect(cxButton2, &QPushButton::clicked, this, &TFAllegati::cxButton2Click);
    connect(BAnnulla, &QPushButton::clicked, this, &QDialog::reject);
    connect(cxShellListView1, &QListWidget::itemDoubleClicked, this, &TFAllegati::openItem);

    // Changes made from outside (another program saving into the folder) show up too.
    watcher_ = new QFileSystemWatcher(this);
    // A folder that does not exist yet is not watched here; BAllegatiClick starts watching it once
    // an import has created it.
    if (QFileInfo(folder).isDir())
        watcher_->addPath(folder);
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, &TFAllegati::refresh);
    refresh();
}

void TFAllegati::refresh()
{
    // The selection is remembered by file name because clear() destroys every item; if that name
    // has gone from the folder, nothing ends up selected.
    const QString selected = cxShellListView1->currentItem() ? cxShellListView1->currentItem()->text() : QString();
    cxShellListView1->clear();
    QFileIconProvider icons;
    for (const QString& name : att_.files()) {
        auto* item = new QListWidgetItem(icons.icon(QFileInfo(att_.pathOf(name))), name, cxShellListView1);
        item->setToolTip(name);
        if (name == selected)
            cxShellListView1->setCurrentItem(item);
    }
}

QStringList TFAllegati::shownFiles() const
{
    QStringList out;
    for (int i = 0; i < cxShellListView1->count(); ++i)
        out << cxShellListView1->item(i)->text();
    return out;
}

void TFAllegati::BAllegatiClick()
{
    const QString source = ctx_.prompt.openFileName(this, QStringLiteral("Selezionare il file da allegare"),
                                                     ctx_.files.proposedFolder(QStringLiteral("allegati")),
                                                     QStringLiteral("Tutti i file (*)"));
    if (source.isEmpty())
        return;
    // The folder of the chosen file is remembered even if the overwrite question below is then
    // declined.
    ctx_.files.rememberFolder(QStringLiteral("allegati"), source);
    const QString name = QFileInfo(source).fileName();
    if (att_.exists(name)
        && !ctx_.prompt.confirm(this, QStringLiteral("Attenzione sovrascrivere il file: ") + name + QStringLiteral(" ?")))
        return;
    // A failed import only warns; the list is still refreshed, so it shows whatever is in the
    // folder afterwards.
    if (!att_.import(source))
        ctx_.prompt.ask(this, QStringLiteral("Attenzione!"),
                         QStringLiteral("Non è stato possibile allegare il file: ") + name, kit::PromptIcon::Warning,
                         kit::PromptButtons::Ok);
    // The watcher has no path when the folder was missing at construction; once the folder exists
    // it is added, so later outside changes are seen.
    if (watcher_->directories().isEmpty() && QFileInfo(att_.folder()).isDir())
        watcher_->addPath(att_.folder());
    refresh();
}

void TFAllegati::cxButton2Click()
{
    QListWidgetItem* item = cxShellListView1->currentItem();
    // Nothing happens unless a file is both current and selected; a current item left unselected
    // does not count.
    if (cxShellListView1->count() == 0 || !item || !item->isSelected())
        return;
    const QString name = item->text();
    if (!ctx_.prompt.confirmDelete(this, QStringLiteral("Sicuro di eliminare definitivamente il file: ") + name + QStringLiteral("?")))
        return;
    // The row is taken before refresh rebuilds the list, so focus can move to the file at or next
    // to the deleted one's position.
    const int row = cxShellListView1->row(item);
    // The message names what was removed: a file, not an archive.
    if (att_.remove(name))
        ctx_.prompt.success(this, QStringLiteral("File eliminato."));
    else
        ctx_.prompt.info(this, QStringLiteral("Non è stato possibile eliminare il file selezionato."));
    refresh();
    kit::focusNeighbour(cxShellListView1, row);
}

void TFAllegati::openItem(QListWidgetItem* item)
{
    if (!item)
        return;
    QDesktopServices::openUrl(QUrl::fromLocalFile(att_.pathOf(item->text())));
}

} // namespace clb::ui::journal
