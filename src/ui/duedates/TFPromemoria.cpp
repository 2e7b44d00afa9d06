/*
 * A modal dialog edits one reminder: a date with its time of day, a description and a completed
 * flag. prepare fills the fields either from Reminders::proposal, built with the archive's clock,
 * or from the stored reminder with the given ID. Enter runs prepare and then exec. BConfermaClick
 * lays the fields over a copy of row_ and adds or changes the row. row_ takes the stored values
 * only after a successful store, which is why storedId reads its id.
 */
#include "ui/duedates/TFPromemoria.h"
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include "ui/kit/ErrorHandler.h"
#include "ui/kit/EditorFields.h"
#include "ui/kit/PromptService.h"
#include "core/store/TDM.h"

namespace clb::ui::duedates {

TFPromemoria::TFPromemoria(kit::AppContext& ctx, QWidget* parent)
    : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("FPromemoria"));
    setWindowTitle(QStringLiteral("Promemoria"));
    setModal(true);

    date_ = new kit::DateField(this);
    date_->setObjectName(QStringLiteral("DBDataPromemoria"));
    // The value carries a time of day, and every date shortcut below reads the archive's clock
    // rather than the system clock.
    date_->setTimeShown(true);
    date_->setNowButton(true);
    date_->setClock(&ctx_.dm.clock());
    date_->setMinimumWidth(160);

    auto* clearBtn = new QToolButton(this);
    clearBtn->setObjectName(QStringLiteral("BDataCancella"));
    clearBtn->setText(QStringLiteral("Cancella"));
    clearBtn->setToolTip(QStringLiteral("Cancella la data"));
    auto* nowBtn = new QToolButton(this);
    nowBtn->setObjectName(QStringLiteral("BDataAdesso"));
    nowBtn->setText(QStringLiteral("Adesso"));
    nowBtn->setToolTip(QStringLiteral("Data e ora attuali"));
    auto* todayBtn = new QToolButton(this);
    todayBtn->setObjectName(QStringLiteral("BDataOggi"));
    todayBtn->setText(QStringLiteral("Oggi"));
    todayBtn->setToolTip(QStringLiteral("La data di oggi"));
    // An empty QDateTime is what "Cancella" leaves, and BConfermaClick stores it as it is.
    connect(clearBtn, &QToolButton::clicked, this, [this] { date_->setValue({}); });
    connect(nowBtn, &QToolButton::clicked, this, [this] {
        const QDateTime n = ctx_.dm.clock().now();
        // Seconds and milliseconds are dropped, so a clock reading of 14:37:52 becomes 14:37.
        date_->setValue(QDateTime(n.date(), QTime(n.time().hour(), n.time().minute())));
    });
    connect(todayBtn, &QToolButton::clicked, this, [this] {
        // "Oggi" gives midnight of the clock's today, unlike "Adesso".
        date_->setValue(QDateTime(ctx_.dm.clock().today(), QTime(0, 0)));
    });

    descr_ = new QPlainTextEdit(this);
    descr_->setObjectName(QStringLiteral("MDescrizione"));
    descr_->setTabChangesFocus(true);
    descr_->setMinimumSize(360, 110);
    // The archive keeps at most 255 characters: refuse the rest while typing.
    connect(descr_, &QPlainTextEdit::textChanged, this, [this] {
        const QString t = descr_->toPlainText();
        if (t.size() <= clb::duedates::Reminders::kMaxDescrizione)
            return;
        // The cursor position is saved first because setPlainText moves the cursor.
        QTextCursor c = descr_->textCursor();
        // Clamped to the new end. With 260 characters and the cursor at 100, the cursor goes back
        // to 100. With the cursor at 260, it goes to 255.
        const int pos = std::min(c.position(), int(clb::duedates::Reminders::kMaxDescrizione));
        // setPlainText emits textChanged again, and that nested call finds the text within the
        // limit and returns at once.
        descr_->setPlainText(t.left(clb::duedates::Reminders::kMaxDescrizione));
        c = descr_->textCursor();
        c.setPosition(pos);
        descr_->setTextCursor(c);
    });

    done_ = new QCheckBox(QStringLiteral("Completato"), this);
    done_->setObjectName(QStringLiteral("CBCompletato"));

    auto* ok = new QPushButton(QStringLiteral("Conferma"), this);
    ok->setObjectName(QStringLiteral("BConferma"));
    // Neither button is default or auto-default, so pressing Return in a field neither confirms
    // nor cancels the dialog.
    ok->setDefault(false);
    ok->setAutoDefault(false);
    auto* cancel = new QPushButton(QStringLiteral("Annulla"), this);
    cancel->setObjectName(QStringLiteral("BAnnulla"));
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &TFPromemoria::BConfermaClick);
    connect(cancel, &QPushButton::clicked, this, &TFPromemoria::BAnnullaClick);

    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(date_);
    dateRow->addWidget(clearBtn);
    dateRow->addWidget(nowBtn);
    dateRow->addWidget(todayBtn);
    dateRow->addStretch();

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Data"), dateRow);
    form->addRow(QStringLiteral("Descrizione"), descr_);
    form->addRow(QString(), done_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* main = new QVBoxLayout(this);
    main->addLayout(form);
    main->addLayout(buttons);

    setTabOrder(date_->lineEdit(), clearBtn);
    setTabOrder(clearBtn, nowBtn);
    setTabOrder(nowBtn, todayBtn);
    setTabOrder(todayBtn, descr_);
    setTabOrder(descr_, done_);
    setTabOrder(done_, ok);
    setTabOrder(ok, cancel);
}

// Only newP == 1 means new; any other value loads by id. A reminder that no longer exists returns
// false and leaves the fields as they were.
bool TFPromemoria::prepare(int newP, qint64 id)
{
    if (newP == 1) {
        row_ = clb::duedates::Reminders::proposal(ctx_.dm.clock());
    } else {
        const auto r = clb::duedates::Reminders(ctx_.dm.ConnessioneDB()).get(id);
        if (!r)
            return false;
        row_ = *r;
    }
    date_->setValue(row_.data);
    descr_->setPlainText(row_.descrizione);
    done_->setChecked(row_.completato);
    date_->setFocus();
    return true;
}

bool TFPromemoria::Enter(int newP, qint64 id)
{
    if (!prepare(newP, id))
        return false;
    return exec() == QDialog::Accepted;
}

void TFPromemoria::BConfermaClick()
{
    // No field is required: an empty date or description is stored as such.
    date_->commit();   // a date typed and not yet left
    // Starting from row_ keeps the id and any member the window does not edit.
    clb::duedates::Reminder r = row_;
    r.data = date_->value();
    r.descrizione = descr_->toPlainText();
    r.completato = done_->isChecked();
    bool gone = false;
    // On failure the window stays open with what the user typed.
    if (!kit::guarded(ctx_.prompt, this, [&] {
            clb::duedates::Reminders rem(ctx_.dm.ConnessioneDB());
            // An id of 0 means the row is new, and add returns the ID it was given. When change
            // returns false, no row was found, and this is reported as deleted.
            if (r.id == 0)
                r.id = rem.add(r);
            else
                gone = !rem.change(r);
        }))
        return;
    if (gone) {
        ctx_.prompt.info(this, QStringLiteral("Il promemoria non esiste più: è stato eliminato."));
        reject();
        return;
    }
    // row_ is updated only after the store succeeds, so storedId still returns 0 after a failed
    // insert.
    row_ = r;
    accept();
}

// Nothing is stored, and storedId keeps whatever value it had.
void TFPromemoria::BAnnullaClick()
{
    reject();
}

} // namespace clb::ui::duedates
