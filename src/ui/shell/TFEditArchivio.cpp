/*
 * Asks for an archive name for one of three operations: a new archive, a rename or a duplicate.
 * Enter stores the kind, the archive folder and the selected archive's path, and sets the
 * captions. BConfermaClick checks the name, builds the target path, and refuses an existing target
 * or a missing folder. It then writes a template, renames or copies, and accepts on success.
 * refuse shows a message and puts focus back on the name field, so the user can correct it.
 */
#include "ui/shell/TFEditArchivio.h"
#include "ui/kit/DialogButtons.h"
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include "ui/kit/ErrorHandler.h"
#include "ui/kit/PromptService.h"
#include "core/store/Archives.h"
#include "core/store/TDM.h"

namespace clb::ui::shell {

TFEditArchivio::TFEditArchivio(kit::AppContext& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint), ctx_(ctx)
{
    setObjectName(QStringLiteral("FEditArchivio"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(16, 14, 16, 12);
    v->setSpacing(8);
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("LTitolo"));
    QFont f = title_->font();
    f.setBold(true);
    title_->setFont(f);
    v->addWidget(title_);
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("EArchivio"));
    name_->setMaxLength(200);
    name_->setMinimumWidth(320);
    v->addWidget(name_);
    // typed or pasted characters that cannot be part of a file name are dropped
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& t) {
        const QString clean = store::archives::stripForbidden(t);
        if (clean != t) {
            // The cursor moves back by the number of characters removed. For example, "ab:c" with
            // the cursor at 3 becomes "abc" with the cursor at 2. qMax keeps the position from
            // going negative.
            const int pos = name_->cursorPosition() - int(t.size() - clean.size());
            name_->setText(clean);
            name_->setCursorPosition(qMax(0, pos));
        }
    });
    connect(kit::addConfirmCancelRow(this, v), &QPushButton::clicked, this, &TFEditArchivio::BConfermaClick);
}

void TFEditArchivio::Enter(int kind, const QString& archiveDir, const QString& selectedPath)
{
    kind_ = kind;
    dir_ = archiveDir;
    selected_ = selectedPath;
    const QString file = QFileInfo(selectedPath).fileName();
    switch (kind) {
    case Rename:
        setWindowTitle(QStringLiteral("Rinomina Archivio"));
        title_->setText(QStringLiteral("Rinomina Archivio: ") + file);
        // the current name, selected: typing replaces it, an arrow key edits it
        name_->setText(QFileInfo(selectedPath).completeBaseName());
        name_->selectAll();
        break;
    case Duplicate:
        setWindowTitle(QStringLiteral("Duplica Archivio"));
        title_->setText(QStringLiteral("Duplica Archivio: ") + file);
        // Duplicate and New set no text, so the name field keeps whatever it holds.
        break;
    default:
        setWindowTitle(QStringLiteral("Nuovo Archivio"));
        title_->setText(QStringLiteral("Nome Archivio "));
        break;
    }
    // The size is fixed only after the captions are set, because their length changes sizeHint().
    setFixedSize(sizeHint());
    name_->setFocus();
}

void TFEditArchivio::refuse(const QString& text, bool warning)
{
    // Warnings use a modal Ok-only prompt with a warning icon. Other refusals use a plain
    // information message.
    if (warning)
        ctx_.prompt.ask(this, QStringLiteral("Attenzione!"), text, kit::PromptIcon::Warning, kit::PromptButtons::Ok);
    else
        ctx_.prompt.info(this, text);
    name_->setFocus();
}

void TFEditArchivio::BConfermaClick()
{
    const QString name = name_->text();
    // checkName runs first, so a rejected name never reaches pathFor or any file operation.
    if (const auto problem = store::archives::checkName(name); problem != store::archives::NameProblem::None) {
        refuse(store::archives::nameProblemText(problem));
        return;
    }
    const QString path = store::archives::pathFor(dir_, name);
    // the name it started with, confirmed unchanged: nothing to rename
    if (kind_ == Rename && QFileInfo(path) == QFileInfo(selected_)) {
        reject();
        return;
    }
    // An existing target is refused for every kind, so no operation here overwrites a file.
    if (QFileInfo::exists(path)) {
        refuse(QStringLiteral("Archivio già esistente!"));
        return;
    }
    if (!QFileInfo(dir_).isDir()) {
        // the manager never creates the archive folder
        kit::showError(&ctx_.prompt, this, QStringLiteral("La cartella degli archivi \"%1\" non esiste.").arg(dir_));
        name_->setFocus();
        return;
    }
    switch (kind_) {
    case New:
        // A new archive is written from the template. If that fails, the error is reported through
        // guarded and the dialog stays open.
        if (kit::guarded(ctx_.prompt, this, [&] { store::TDM::writeTemplate(path); }))
            accept();
        else
            name_->setFocus();
        return;
    case Rename:
        if (store::archives::rename(selected_, path)) {
            ctx_.prompt.success(this, QStringLiteral("Archivio modificato con successo."));
            accept();
        } else if (const auto host = store::archives::openElsewhere(selected_)) {
            refuse(store::archives::inUseRefusal(selected_, *host, QStringLiteral("rinominato")), true);
        } else {
            refuse(QStringLiteral("Errore nella modifica dell'archivio! Ricontrollare il nome e riprovare."), true);
        }
        return;
    case Duplicate:
        if (store::archives::duplicate(selected_, path)) {
            ctx_.prompt.success(this, QStringLiteral("Archivio duplicato con successo."));
            accept();
        } else {
            refuse(QStringLiteral("Errore nella duplicazione dell'archivio! Ricontrollare il nome e riprovare."), true);
        }
        return;
    }
}

} // namespace clb::ui::shell
