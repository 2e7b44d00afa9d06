/*
 * Lists the automatic backups of one archive and restores the chosen one as a new archive in the
 * archive's folder. The constructor builds the title, the grid, the name field and the buttons,
 * then fills one grid row for each backup, opening each backup to tell its movements. A change of
 * row runs selectionChanged(), which turns the name field and "Ripristina" on or off and proposes
 * a name from the backup's date. restoreChosen() checks that name, builds the target path and
 * restores into it. On success restored_ keeps the new file's path and the dialog is accepted.
 */
#include "ui/shell/TFRipristina.h"
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include "core/store/Archives.h"
#include "core/store/TDM.h"
#include "ui/kit/PromptService.h"

namespace clb::ui::shell {

TFRipristina::TFRipristina(kit::AppContext& ctx, const QString& archivePath, const QString& archiveDir, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), ctx_(ctx), archive_(archivePath),
      dir_(archiveDir)
{
    setObjectName(QStringLiteral("FRipristina"));
    const QString file = QFileInfo(archivePath).fileName();
    setWindowTitle(QStringLiteral("Ripristina: %1").arg(file));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(16, 14, 16, 12);
    v->setSpacing(8);
    // The folder is shown only as text; the listing below reads the same backup directory for the
    // same archive.
    const QString folder = store::backups::folderFor(ctx_.dm.paths().backupDir(), archivePath);
    auto* title = new QLabel(QStringLiteral("Backup automatici dell'archivio %1").arg(file), this);
    title->setObjectName(QStringLiteral("LTitolo"));
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    v->addWidget(title);
    auto* where = new QLabel(QStringLiteral("Nella cartella %1").arg(QDir::toNativeSeparators(folder)), this);
    where->setObjectName(QStringLiteral("LCartella"));
    where->setTextInteractionFlags(Qt::TextSelectableByMouse);
    v->addWidget(where);

    grid_ = new QTableWidget(this);
    grid_->setObjectName(QStringLiteral("GBackup"));
    grid_->setColumnCount(3);
    grid_->setHorizontalHeaderLabels({QStringLiteral("Data e ora"), QStringLiteral("Dimensione"), QStringLiteral("Movimenti")});
    grid_->verticalHeader()->hide();
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grid_->setMinimumSize(520, 260);
    v->addWidget(grid_, 1);

    auto* nameRow = new QHBoxLayout;
    auto* nameLabel = new QLabel(QStringLiteral("Nome del nuovo archivio"), this);
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("EArchivio"));
    name_->setMaxLength(200);
    nameLabel->setBuddy(name_);
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(name_, 1);
    v->addLayout(nameRow);
    // textEdited comes only from typing, so the setText() below does not run this again. Example:
    // the cursor at 6 after a forbidden character typed at 5 leaves a text 1 shorter, so the
    // cursor goes back to 5. qMax keeps it at 0 or more when a paste strips more than stood before
    // it.
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& t) {
        const QString clean = store::archives::stripForbidden(t);
        if (clean != t) {
            const int pos = name_->cursorPosition() - int(t.size() - clean.size());
            name_->setText(clean);
            name_->setCursorPosition(qMax(0, pos));
        }
    });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    restore_ = new QPushButton(QIcon(QStringLiteral(":/icons/ripristino.png")), QStringLiteral("Ripristina"), this);
    restore_->setObjectName(QStringLiteral("BRipristina"));
    // Enter restores, while "Chiudi" never takes the default.
    restore_->setDefault(true);
    auto* close = new QPushButton(QStringLiteral("Chiudi"), this);
    close->setObjectName(QStringLiteral("BChiudi"));
    close->setAutoDefault(false);
    buttons->addWidget(restore_);
    buttons->addWidget(close);
    v->addLayout(buttons);
    connect(restore_, &QPushButton::clicked, this, &TFRipristina::restoreChosen);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    // each backup is opened read-only to count its movements
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The wait cursor covers both the listing and the opening of every backup in the loop, and it
    // is given back once the grid is full.
    entries_ = store::backups::list(ctx_.dm.paths().backupDir(), archivePath);
    const QLocale it;
    grid_->setRowCount(int(entries_.size()));
    // Grid rows follow entries_ one to one, and selectionChanged() and restoreChosen() rely on
    // that to map currentRow() back to a backup.
    for (int row = 0; row < int(entries_.size()); ++row) {
        const store::backups::Entry& e = entries_[size_t(row)];
        const store::backups::Contents c = store::backups::inspect(e.path);
        auto* when = new QTableWidgetItem(e.taken.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
        auto* size = new QTableWidgetItem(it.formattedDataSize(e.bytes, 1, QLocale::DataSizeTraditionalFormat));
        size->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QString count;
        // An unreadable backup shows no count, and its tooltip gives the reason. A protected one
        // cannot be counted. Only the others show the number of movements, in Italian format.
        if (!c.readable)
            count = QStringLiteral("illeggibile");
        else if (c.protectedArchive)
            count = QStringLiteral("protetto da password");
        else
            count = it.toString(c.movements);
        auto* movements = new QTableWidgetItem(count);
        movements->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (!c.readable)
            movements->setToolTip(c.problem);
        grid_->setItem(row, 0, when);
        grid_->setItem(row, 1, size);
        grid_->setItem(row, 2, movements);
    }
    QApplication::restoreOverrideCursor();
    // The connection comes after the filling, so building the rows calls nothing. The direct call
    // below sets the first state even when there is no backup.
    connect(grid_, &QTableWidget::itemSelectionChanged, this, &TFRipristina::selectionChanged);
    if (entries_.empty()) {
        auto* none = new QLabel(QStringLiteral("Nessun backup automatico di questo archivio: se ne fa uno quando "
                                               "l'archivio viene chiuso dopo una modifica."), this);
        none->setObjectName(QStringLiteral("LNessuno"));
        none->setWordWrap(true);
        // Position 3 puts the notice between the grid and the name row.
        v->insertWidget(3, none);
    } else {
        grid_->selectRow(0);
    }
    selectionChanged();
    resize(sizeHint().expandedTo(QSize(600, 420)));
}

void TFRipristina::selectionChanged()
{
    const int row = grid_->currentRow();
    // currentRow() can point at a row with nothing selected, so both are required.
    const bool any = row >= 0 && row < int(entries_.size()) && !grid_->selectedItems().isEmpty();
    restore_->setEnabled(any);
    name_->setEnabled(any);
    if (any)
        name_->setText(store::backups::restoreName(archive_, entries_[size_t(row)].taken.date()));
}

void TFRipristina::restoreChosen()
{
    const int row = grid_->currentRow();
    if (row < 0 || row >= int(entries_.size()))
        return;
    auto refuse = [this](const QString& text) {
        ctx_.prompt.ask(this, QStringLiteral("Attenzione!"), text, kit::PromptIcon::Warning, kit::PromptButtons::Ok);
        name_->setFocus();
        name_->selectAll();
    };
    const QString name = name_->text().trimmed();
    // A bad name is refused before any path is built, and the refusal leaves the name field
    // focused and selected for correction.
    if (const auto problem = store::archives::checkName(name); problem != store::archives::NameProblem::None) {
        refuse(store::archives::nameProblemText(problem));
        return;
    }
    const QString target = store::archives::pathFor(dir_, name);
    QString why;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // On failure, restoreAsNew() leaves in why the text shown to the user.
    const bool done = store::backups::restoreAsNew(entries_[size_t(row)].path, target, &why);
    QApplication::restoreOverrideCursor();
    if (!done) {
        refuse(why);
        return;
    }
    // restored_ is set only after a successful restore, just before the dialog is accepted.
    restored_ = target;
    ctx_.prompt.success(this, QStringLiteral("Backup ripristinato nel nuovo archivio \"%1\".").arg(QFileInfo(target).fileName()));
    accept();
}

} // namespace clb::ui::shell
