/*
 * Sets, changes or removes the open archive's password, building on PasswordWindow. The
 * constructor lays out a heading beside a key picture, then a grid of three password fields.
 * BConfermaClick checks the fields in a fixed order: first the old password, then that the new
 * password matches its confirmation. Only after both checks pass does it store the result through
 * ArchiveSettings::setPassword on the settings row read from ctx_.dm.
 */
#include "ui/shell/TFSetPassword.h"
#include "core/store/ArchiveSettings.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include "ui/kit/ErrorHandler.h"
#include "ui/kit/PromptService.h"
#include "core/store/TDM.h"

namespace clb::ui::shell {

TFSetPassword::TFSetPassword(kit::AppContext& ctx, QWidget* parent) : PasswordWindow(ctx, parent)
{
    setObjectName(QStringLiteral("FSetPassword"));
    setWindowTitle(QStringLiteral("Password archivio"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(18, 14, 18, 12);
    v->setSpacing(10);

    auto* head = new QHBoxLayout;
    head->addWidget(keyPicture(40), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* heading = new QLabel(QStringLiteral("Codice d'accesso"), this);
    heading->setObjectName(QStringLiteral("LTitolo"));
    QFont f = heading->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.25);
    heading->setFont(f);
    texts->addWidget(heading);
    // the line as the program has always shown it
    texts->addWidget(new QLabel(QStringLiteral("Assegna una password al'archivio"), this));
    head->addLayout(texts, 1);
    v->addLayout(head);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    // Builds one row of the grid: the label in column 0 and the field from passwordField, which is
    // given that label, in column 1.
    auto field = [this, grid](int row, const char* name, const QString& label) {
        auto* l = new QLabel(label, this);
        QLineEdit* e = passwordField(name, l, 200);
        grid->addWidget(l, row, 0);
        grid->addWidget(e, row, 1);
        return e;
    };
    old_ = field(0, "EVecchiaPassword", QStringLiteral("Vecchia password"));
    // Placed only beside the old password, because that field is checked only when the archive
    // already has one.
    auto* optional = new QLabel(QStringLiteral("(se presente)"), this);
    optional->setObjectName(QStringLiteral("LSePresente"));
    grid->addWidget(optional, 0, 2);
    new_ = field(1, "ENuovaPassword", QStringLiteral("Nuova password"));
    confirm_ = field(2, "EConfermaNuova", QStringLiteral("Conferma password"));
    v->addLayout(grid);

    finish(v);
}

void TFSetPassword::BConfermaClick()
{
    kit::guarded(ctx_.prompt, this, [&] {
        store::TDM& dm = ctx_.dm;
        store::ArchiveSettings row = dm.Impostazioni();
        const bool had = row.hasPassword();
        // When no password is set, the old field is ignored whatever it holds.
        if (had && !row.checkPassword(old_->text(), dm.settings().cipherKey)) {
            ctx_.prompt.ask(this, QStringLiteral("Attenzione!"), QStringLiteral("La vecchia password non corrisponde. Ricontrollare!"),
                             kit::PromptIcon::Warning, kit::PromptButtons::Ok);
            return;
        }
        if (new_->text() != confirm_->text()) {
            ctx_.prompt.ask(this, QStringLiteral("Attenzione!"),
                             QStringLiteral("La nuova password e conferma password non coincidono! Ricontrollare."),
                             kit::PromptIcon::Warning, kit::PromptButtons::Ok);
            return;
        }
        // Only confirm_ is tested, since it now equals new_. Trimming makes a field of spaces
        // count as blank: "   " is read as a removal, while "  ab " is stored with its spaces.
        const bool blank = confirm_->text().trimmed().isEmpty();
        // No password before and none typed means there is nothing to do; the dialog stays open
        // and shows no message.
        if (!had && blank)
            return;
        if (blank) {
            if (ctx_.prompt.ask(this, QStringLiteral("Attenzione!"),
                                 QStringLiteral("Nessuna nuova password inserita, si desidera rimuovere la password dell'archivio?"),
                                 kit::PromptIcon::Question, kit::PromptButtons::YesNo) != kit::PromptAnswer::Yes)
                return;
            // An empty string removes the password. Answering No returns before this point, so the
            // dialog stays open and the old password is kept.
            row.setPassword(QString());
        } else {
            row.setPassword(confirm_->text());
        }
        ctx_.prompt.success(this, QStringLiteral("La nuova password è stata impostata correttamente!"));
        accept();
    });
}

} // namespace clb::ui::shell
