/*
 * Manages the archive files in one folder, dir_, shown as icons. Buttons and a context menu run
 * new, rename, duplicate, delete, backup, restore and automatic-backup operations. paths_ holds
 * the listed paths, and each item stores its index in paths_ under Qt::UserRole; selectedPath maps
 * the selection back through it. Operations that may change the folder reload the list afterwards.
 * Opening, by double click, Enter or the menu, goes through openPath. openPath connects through
 * ctx_.dm, handles an archive in use elsewhere, a newer version and a password, then finishes
 * opening and accepts. state_.StartDb and state_.firstOpening carry the outcome to the caller.
 */
#include "ui/shell/TFGestioneArchivi.h"
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include "ui/kit/ErrorHandler.h"
#include "ui/kit/PromptService.h"
#include "ui/shell/TFEditArchivio.h"
#include "ui/shell/TFMain.h"
#include "ui/shell/TFPassword.h"
#include "ui/shell/TFRipristina.h"
#include "core/store/Archives.h"
#include "core/store/PrivateFiles.h"
#include "core/store/TDM.h"
#include "ui/kit/ListFocus.h"

namespace clb::ui::shell {

namespace {
const QString kFilter = QStringLiteral("Contalibro (*.clb)");
const QString kBadFileName = QStringLiteral("Il nome del file non è valido: non può contenere i caratteri * / : < > ? \\ | "
                                            "né essere composto da soli punti.");
}

TFGestioneArchivi::TFGestioneArchivi(kit::AppContext& ctx, ShellState& state, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint
                          | Qt::MSWindowsFixedSizeDialogHint),
      ctx_(ctx), state_(state)
{
    setObjectName(QStringLiteral("FGestioneArchivi"));
    setWindowTitle(QStringLiteral("Contalibro - Gestione Archivi"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/archivi.png")));
    // The archive folder is read once here. Every later list, path and check in this dialog uses
    // this copy.
    dir_ = ctx_.dm.archiveDir();

    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(12, 12, 12, 12);
    h->setSpacing(12);
    auto* left = new QVBoxLayout;
    left->setSpacing(10);
    // autoDefault is off on every button, so Return in the list is not taken by a button.
    // eventFilter turns Return into opening the archive.
    auto button = [this](QLayout* into, const char* name, const QString& text, const char* ic) {
        auto* b = new QPushButton(QIcon(QStringLiteral(":/icons/%1.png").arg(QLatin1String(ic))), text, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        b->setIconSize(QSize(20, 20));
        b->setMinimumHeight(32);
        b->setStyleSheet(QStringLiteral("text-align: left; padding-left: 8px;"));
        into->addWidget(b);
        return b;
    };
    auto* archivi = new QGroupBox(QStringLiteral("Archivi"), this);
    auto* av = new QVBoxLayout(archivi);
    connect(button(av, "BNuovo", QStringLiteral("Nuovo"), "archivio_nuovo"), &QPushButton::clicked, this, &TFGestioneArchivi::newArchive);
    connect(button(av, "BModifica", QStringLiteral("Modifica"), "modifica"), &QPushButton::clicked, this, &TFGestioneArchivi::renameArchive);
    connect(button(av, "BDuplica", QStringLiteral("Duplica"), "duplica"), &QPushButton::clicked, this, &TFGestioneArchivi::duplicateArchive);
    connect(button(av, "BElimina", QStringLiteral("Elimina"), "elimina"), &QPushButton::clicked, this, &TFGestioneArchivi::deleteArchive);
    left->addWidget(archivi);
    auto* sicurezza = new QGroupBox(QStringLiteral("Sicurezza"), this);
    auto* sv = new QVBoxLayout(sicurezza);
    connect(button(sv, "BBackup", QStringLiteral("Esegui backup"), "backup"), &QPushButton::clicked, this, &TFGestioneArchivi::backUpArchive);
    connect(button(sv, "BRecupera", QStringLiteral("Recupera backup"), "ripristino"), &QPushButton::clicked, this, &TFGestioneArchivi::restoreArchive);
    QPushButton* ripristina = button(sv, "BRipristina", QStringLiteral("Ripristina"), "ripristino");
    ripristina->setToolTip(QStringLiteral("I backup automatici dell'archivio selezionato: uno ripristinato come nuovo archivio"));
    connect(ripristina, &QPushButton::clicked, this, &TFGestioneArchivi::showBackups);
    left->addWidget(sicurezza);
    left->addStretch(1);
    h->addLayout(left);

    auto* scelta = new QGroupBox(QStringLiteral("Seleziona archivio"), this);
    auto* lv = new QVBoxLayout(scelta);
    list_ = new QListWidget(scelta);
    list_->setObjectName(QStringLiteral("LVArchivi"));
    // Icon mode with Static movement stops items from being dragged. Adjust re-lays them out when
    // the view is resized.
    list_->setViewMode(QListView::IconMode);
    list_->setIconSize(QSize(48, 48));
    list_->setGridSize(QSize(110, 88));
    list_->setResizeMode(QListView::Adjust);
    list_->setMovement(QListView::Static);
    list_->setWordWrap(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    list_->setMinimumSize(420, 300);
    // The filter lets eventFilter catch Return and Enter pressed in the list.
    list_->installEventFilter(this);
    list_->setToolTip(QStringLiteral("Doppio clic o Invio per aprire l'archivio"));
    lv->addWidget(list_);
    h->addWidget(scelta, 1);

    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("PopupMenu1"));
    QAction* apri = menu_->addAction(QStringLiteral("Apri"));
    apri->setObjectName(QStringLiteral("AApri"));
    menu_->addSeparator();
    QAction* modifica = menu_->addAction(QStringLiteral("Modifica"));
    modifica->setObjectName(QStringLiteral("AModifica"));
    QAction* duplica = menu_->addAction(QStringLiteral("Duplica"));
    duplica->setObjectName(QStringLiteral("ADuplica"));
    QAction* elimina = menu_->addAction(QStringLiteral("Elimina"));
    elimina->setObjectName(QStringLiteral("AElimina"));
    connect(apri, &QAction::triggered, this, &TFGestioneArchivi::openArchive);
    connect(modifica, &QAction::triggered, this, &TFGestioneArchivi::renameArchive);
    connect(duplica, &QAction::triggered, this, &TFGestioneArchivi::duplicateArchive);
    connect(elimina, &QAction::triggered, this, &TFGestioneArchivi::deleteArchive);

    connect(list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) { openArchive(); });
    connect(list_, &QListWidget::customContextMenuRequested, this, &TFGestioneArchivi::showContextMenu);

    listArchives();
    setFixedSize(sizeHint().expandedTo(QSize(640, 400)));
}

void TFGestioneArchivi::listArchives()
{
    list_->clear();
    // paths_ is replaced as a whole. Each item's UserRole holds its index in it, and the tooltip
    // shows the full path.
    paths_ = store::archives::list(dir_);
    const QIcon icon(QStringLiteral(":/icons/archivio.png"));
    for (int i = 0; i < paths_.size(); ++i) {
        auto* item = new QListWidgetItem(icon, store::archives::displayName(paths_.at(i)), list_);
        item->setData(Qt::UserRole, i);
        item->setToolTip(paths_.at(i));
    }
}

QString TFGestioneArchivi::selectedPath() const
{
    const QList<QListWidgetItem*> sel = list_->selectedItems();
    if (sel.isEmpty())
        return {};
    // The range check returns an empty path rather than indexing outside paths_ for an item whose
    // index is not in it.
    const int id = sel.first()->data(Qt::UserRole).toInt();
    return id >= 0 && id < paths_.size() ? paths_.at(id) : QString();
}

QString TFGestioneArchivi::selectedOrTell()
{
    const QString path = selectedPath();
    if (path.isEmpty())
        ctx_.prompt.info(this, QStringLiteral("Selezionare un'archivio."));
    return path;
}

// The dialog's result is ignored. The list is reloaded anyway, since a new, renamed or copied file
// may now be in the folder.
void TFGestioneArchivi::runNameDialog(int kind, const QString& selected)
{
    TFEditArchivio dlg(ctx_, this);
    dlg.Enter(kind, dir_, selected);
    dlg.exec();
    listArchives();
}

void TFGestioneArchivi::newArchive() { runNameDialog(TFEditArchivio::New, QString()); }

// Returns true only when store::archives reports another holder of the file and the user has been
// told. Callers then stop the operation.
bool TFGestioneArchivi::tellInUse(const QString& path, const QString& what)
{
    const std::optional<QString> host = store::archives::openElsewhere(path);
    if (!host)
        return false;
    ctx_.prompt.ask(this, QStringLiteral("Attenzione!"), store::archives::inUseRefusal(path, *host, what),
                     kit::PromptIcon::Warning, kit::PromptButtons::Ok);
    return true;
}

void TFGestioneArchivi::renameArchive()
{
    const QString path = selectedOrTell();
    // Rename is refused for an archive in use before any name is asked. Duplicate does not make
    // this check.
    if (!path.isEmpty() && !tellInUse(path, QStringLiteral("rinominato")))
        runNameDialog(TFEditArchivio::Rename, path);
}

void TFGestioneArchivi::duplicateArchive()
{
    const QString path = selectedOrTell();
    if (!path.isEmpty())
        runNameDialog(TFEditArchivio::Duplicate, path);
}

void TFGestioneArchivi::deleteArchive()
{
    const QString path = selectedOrTell();
    if (path.isEmpty() || tellInUse(path, QStringLiteral("eliminato")))
        return;
    const QString file = QFileInfo(path).fileName();
    QString question = QStringLiteral("Sicuro di eliminare definitivamente l'archivio: %1?").arg(file);
    if (store::archives::hasAttachments(path))
        question += QStringLiteral("\nSaranno eliminati anche i suoi allegati.");
    if (!ctx_.prompt.confirmDelete(this, question))
        return;
    // The row is taken before the file is removed, so focusNeighbour can move the selection near
    // the deleted item after the reload.
    const int row = list_->currentRow();
    if (store::archives::remove(path)) {
        ctx_.prompt.success(this, QStringLiteral("Archivio eliminato."));
        listArchives();
        kit::focusNeighbour(list_, row);
    } else if (!tellInUse(path, QStringLiteral("eliminato"))) {
        ctx_.prompt.info(this, QStringLiteral("Non è stato possibile eliminare l'archivio selezionato."));
    }
}

void TFGestioneArchivi::backUpArchive()
{
    const QString path = selectedOrTell();
    if (path.isEmpty())
        return;
    const QString backupDir = ctx_.dm.paths().backupDir();
    // The backup folder is created before its path is proposed in the save dialog.
    store::makePrivateDir(backupDir);
    // The proposed name is built from the archive's file name and today's date taken from
    // ctx_.dm.clock().
    const QString proposed = backupDir + QLatin1Char('/')
                             + store::archives::backupName(QFileInfo(path).fileName(), ctx_.dm.clock().today());
    QString target = ctx_.prompt.saveFileName(this, QStringLiteral("Selezionare la cartella dove salvare il backup"),
                                               proposed, kFilter, QStringLiteral("clb"));
    if (target.isEmpty())
        return;
    // A chosen name without the .clb extension gets it appended before the name is checked.
    if (!target.endsWith(QStringLiteral(".clb")))
        target += QStringLiteral(".clb");
    // the attachments go in a folder named as the backup, so the name must give one
    if (!store::archives::isArchiveFileName(QFileInfo(target).fileName())) {
        ctx_.prompt.info(this, QStringLiteral("Non è stato possibile esportare l'archivio!\n%1").arg(kBadFileName));
        return;
    }
    // backup may fill why with a reason. An empty why gives the short message.
    QString why;
    if (store::archives::backup(path, target, &why))
        ctx_.prompt.success(this, QStringLiteral("Backup eseguito."));
    else if (why.isEmpty())
        ctx_.prompt.info(this, QStringLiteral("Non è stato possibile esportare l'archivio!"));
    else
        ctx_.prompt.info(this, QStringLiteral("Non è stato possibile esportare l'archivio!\n%1").arg(why));
}

void TFGestioneArchivi::restoreArchive()
{
    // Cancelling the file choice still reloads the list.
    const QString source = ctx_.prompt.openFileName(this, QStringLiteral("Selezionare il backup da recuperare"),
                                                     ctx_.dm.paths().backupDir(), kFilter);
    if (source.isEmpty()) {
        listArchives();
        return;
    }
    const QString file = QFileInfo(source).fileName();
    // The backup is restored into the archive folder under its own file name, so it replaces any
    // archive of that name.
    const QString dest = QDir(dir_).filePath(file);
    auto failed = [this](const QString& why) {
        ctx_.prompt.ask(this, QStringLiteral("Attenzione!"),
                         why.isEmpty() ? QStringLiteral("Impossibile ripristinare l'archivio!")
                                       : QStringLiteral("Impossibile ripristinare l'archivio!\n%1").arg(why),
                         kit::PromptIcon::Warning, kit::PromptButtons::Ok);
        listArchives();
    };
    // the backup becomes an archive of its own name: the same names as a new archive
    if (!store::archives::isArchiveFileName(file)) {
        failed(kBadFileName);
        return;
    }
    // An archive in use elsewhere is refused before the overwrite question is asked.
    if (tellInUse(dest, QStringLiteral("sostituito dal backup"))) {
        listArchives();
        return;
    }
    // Declining the overwrite returns without reloading the list.
    if (QFileInfo::exists(dest)
        && !ctx_.prompt.confirm(this, QStringLiteral("Attenzione sovrascrivere l'archivio %1 ?").arg(file)))
        return;
    // A missing archive folder counts as a failure like a failed restore. The in-use check then
    // runs again to tell that case from other failures.
    if (QFileInfo(dir_).isDir() && store::archives::restore(source, dest)) {
        ctx_.prompt.success(this, QStringLiteral("Ripristino eseguito correttamente!"));
        listArchives();
    } else if (!tellInUse(dest, QStringLiteral("sostituito dal backup"))) {
        failed(QString());
    } else {
        listArchives();
    }
}

void TFGestioneArchivi::showBackups()
{
    const QString path = selectedOrTell();
    if (path.isEmpty())
        return;
    // TFRipristina gets the selected archive and the folder. After it is accepted, the list is
    // reloaded and the restored archive is selected if it appears in paths_.
    TFRipristina dlg(ctx_, path, dir_, this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    listArchives();
    const int at = paths_.indexOf(dlg.restoredPath());
    if (at >= 0)
        list_->setCurrentRow(at);
}

void TFGestioneArchivi::openArchive()
{
    const QString path = selectedPath();
    if (path.isEmpty())
        return;
    openPath(path);
}

void TFGestioneArchivi::openPath(const QString& path)
{
    // StartDb is set before any attempt and stays set when the opening fails or is declined.
    state_.StartDb = true;
    // an archive that cannot be opened is told by name; the manager stays as it was
    store::TDM::ArchiveCheck check;
    bool inUse = false;
    QString why;
    // ArchiveInUse is caught inside the lambda, so guarded does not report it as an error. Any
    // other failure makes guarded return false and the manager stays open.
    if (!kit::guarded(ctx_.prompt, this, [&] {
            try {
                check = ctx_.dm.connect(path);
            } catch (const store::ArchiveInUse& e) {
                inUse = true;
                why = e.message();
            }
        }))
        return;
    // another program writes it: this one may read it, and says so
    if (inUse) {
        if (ctx_.prompt.ask(this, QStringLiteral("Attenzione!"),
                             why + QStringLiteral("\nAprirlo in sola lettura? Non si potrà modificare nulla finché "
                                                  "non sarà chiuso nell'altro programma e riaperto qui."),
                             kit::PromptIcon::Question, kit::PromptButtons::YesNoDefaultNo) != kit::PromptAnswer::Yes)
            return;
        // The second attempt connects read-only. Its failure is reported through guarded like any
        // other.
        if (!kit::guarded(ctx_.prompt, this, [&] { check = ctx_.dm.connect(path, store::Database::Access::ReadOnly); }))
            return;
    }
    // nothing is written before these answers: a newer archive is never
    // upgraded, a protected one only once its password is right
    if (check.newer
        && ctx_.prompt.ask(this, QStringLiteral("Attenzione!"),
                            QStringLiteral("L'archivio %1 è stato creato con una versione più recente di Contalibro (%2). "
                                           "Aprirlo comunque?").arg(QFileInfo(path).fileName(), check.version),
                            kit::PromptIcon::Question, kit::PromptButtons::YesNoDefaultNo) != kit::PromptAnswer::Yes) {
        // Declining a newer archive closes the connection made by connect, before anything is
        // written.
        ctx_.dm.closeArchive();
        return;
    }
    if (check.protectedArchive) {
        // The wrong-password counter lives in state_, so it is kept across password prompts and
        // archive openings.
        TFPassword prompt(ctx_, state_.wrongPasswords, this);
        if (prompt.exec() != TFPassword::kAccepted) {
            // nothing of a protected archive stays reachable without its password
            ctx_.dm.closeArchive();
            return;
        }
    }
    // finishOpening runs only after every question above has been answered yes.
    if (!kit::guarded(ctx_.prompt, this, [&] { ctx_.dm.finishOpening(); }))
        return;
    // Once an archive has opened, later closings of the manager no longer clear StartDb in reject.
    state_.firstOpening = false;
    accept();
}

void TFGestioneArchivi::reject()
{
    // Closing the manager before any archive was ever opened sets StartDb to false.
    if (state_.firstOpening)
        state_.StartDb = false;
    QDialog::reject();
}

void TFGestioneArchivi::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // centred on the screen, not on the main window
    if (QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
}

void TFGestioneArchivi::keyPressEvent(QKeyEvent* e)
{
    // only the close button closes the manager
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool TFGestioneArchivi::eventFilter(QObject* watched, QEvent* event)
{
    // Return or Enter in the list opens the selected archive. Returning true stops the dialog from
    // handling the key as well.
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            openArchive();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFGestioneArchivi::showContextMenu(const QPoint& pos)
{
    QListWidgetItem* item = list_->itemAt(pos);
    if (!item)
        return;
    // A right click selects the item under the pointer, so the menu's actions act on it. A click
    // on empty space shows no menu.
    list_->setCurrentItem(item);
    item->setSelected(true);
    menu_->exec(list_->viewport()->mapToGlobal(pos));
}

} // namespace clb::ui::shell
