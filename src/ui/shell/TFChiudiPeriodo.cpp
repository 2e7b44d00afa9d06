/*
 * Shows and changes the date up to which the archive is closed, together with a history of
 * closings and reopenings. reload reads the current date from ClosedPeriod, shows it in the state
 * label and the date field, and shows the password row only for a password-protected archive. It
 * also lists the entries of periodChanges. Both buttons go through change, which does nothing when
 * the date is unchanged and asks first when the change reopens days. change then passes the typed
 * password to setClosedUntil and reloads.
 */
#include "ui/shell/TFChiudiPeriodo.h"
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include "core/store/ArchiveSettings.h"
#include "core/store/ClosedPeriod.h"
#include "core/store/Dates.h"
#include "core/store/TDM.h"
#include "ui/kit/AppContext.h"
#include "ui/kit/EditorFields.h"
#include "ui/kit/ErrorHandler.h"
#include "ui/kit/PromptService.h"

namespace clb::ui::shell {

namespace {

QString dayOrNone(const QDate& d)
{
    // An invalid date, meaning no closing, shows as "nessuno" in the history columns.
    return d.isValid() ? store::dates::toItalian(d) : QStringLiteral("nessuno");
}

} // namespace

TFChiudiPeriodo::TFChiudiPeriodo(kit::AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("FChiudiPeriodo"));
    setWindowTitle(QStringLiteral("Chiudi periodo"));
    resize(620, 440);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(18, 14, 18, 12);
    v->setSpacing(10);

    auto* intro = new QLabel(QStringLiteral(
        "Fino al giorno scelto, compreso, non si possono più registrare, modificare o eliminare movimenti, "
        "giro conto e scadenze, né saldare scadenze; le importazioni tralasciano le righe di quei giorni."), this);
    intro->setWordWrap(true);
    v->addWidget(intro);
    stato_ = new QLabel(this);
    stato_->setObjectName(QStringLiteral("LStato"));
    QFont bold = stato_->font();
    bold.setBold(true);
    stato_->setFont(bold);
    v->addWidget(stato_);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    auto* dataLabel = new QLabel(QStringLiteral("Chiudi fino al"), this);
    data_ = new kit::DateField(this);
    data_->setObjectName(QStringLiteral("DEChiusoFinoAl"));
    // The date field gets the same clock object that ctx_.dm uses, which change also uses to
    // timestamp the record.
    data_->setClock(&ctx_.dm.clock());
    dataLabel->setBuddy(data_);
    grid->addWidget(dataLabel, 0, 0);
    grid->addWidget(data_, 0, 1);
    auto* conferma = new QPushButton(QStringLiteral("Chiudi periodo"), this);
    conferma->setObjectName(QStringLiteral("BConferma"));
    grid->addWidget(conferma, 0, 2);
    auto* riapri = new QPushButton(QStringLiteral("Riapri tutto"), this);
    riapri->setObjectName(QStringLiteral("BRiapriTutto"));
    grid->addWidget(riapri, 0, 3);
    // Enter in the date field commits the date; it does not press a button
    conferma->setAutoDefault(false);
    riapri->setAutoDefault(false);
    passwordLabel_ = new QLabel(QStringLiteral("Password dell'archivio (per riaprire)"), this);
    password_ = new QLineEdit(this);
    password_->setObjectName(QStringLiteral("EPassword"));
    password_->setEchoMode(QLineEdit::Password);
    passwordLabel_->setBuddy(password_);
    grid->addWidget(passwordLabel_, 1, 0);
    grid->addWidget(password_, 1, 1);
    grid->setColumnStretch(4, 1);
    v->addLayout(grid);

    v->addWidget(new QLabel(QStringLiteral("Chiusure e riaperture"), this));
    elenco_ = new QTreeWidget(this);
    elenco_->setObjectName(QStringLiteral("TVModifiche"));
    elenco_->setRootIsDecorated(false);
    elenco_->setHeaderLabels({QStringLiteral("Data"), QStringLiteral("Utente"), QStringLiteral("Operazione"),
                              QStringLiteral("Chiuso fino al (prima)"), QStringLiteral("Chiuso fino al (dopo)")});
    elenco_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    v->addWidget(elenco_, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Chiudi"));
    buttons->button(QDialogButtonBox::Close)->setObjectName(QStringLiteral("BChiudi"));
    v->addWidget(buttons);

    connect(conferma, &QPushButton::clicked, this, &TFChiudiPeriodo::confirmDate);
    connect(riapri, &QPushButton::clicked, this, &TFChiudiPeriodo::reopenAll);
    // The only button has the Close role, which reports rejected, so closing always ends with
    // reject.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    reload();
}

void TFChiudiPeriodo::reload()
{
    kit::guarded(ctx_.prompt, this, [&] {
        store::Database& db = ctx_.dm.ConnessioneDB();
        const QDate until = store::ClosedPeriod(db).until();
        stato_->setText(until.isValid() ? QStringLiteral("Periodo chiuso fino al %1").arg(store::dates::toItalian(until))
                                        : QStringLiteral("Nessun periodo chiuso"));
        // The field starts at the stored date, so confirming without editing reaches change with
        // an equal date and does nothing.
        data_->setDate(until);
        // Hidden when the archive has no password; the then-empty text is still passed to
        // setClosedUntil.
        const bool protectedArchive = ctx_.dm.Impostazioni().hasPassword();
        passwordLabel_->setVisible(protectedArchive);
        password_->setVisible(protectedArchive);
        elenco_->clear();
        for (const store::PeriodChange& c : store::periodChanges(db))
            new QTreeWidgetItem(elenco_, {store::dates::toItalian(c.when, true), c.user,
                                          c.reopening() ? QStringLiteral("Riapertura") : QStringLiteral("Chiusura"),
                                          dayOrNone(c.from), dayOrNone(c.to)});
    });
}

void TFChiudiPeriodo::confirmDate()
{
    // Commits first, so a date typed but not yet confirmed is the one used.
    data_->commit();
    change(data_->date());
}

void TFChiudiPeriodo::reopenAll()
{
    // An invalid QDate means no closed period, so this reopens everything.
    change(QDate());
}

void TFChiudiPeriodo::change(const QDate& to)
{
    kit::guarded(ctx_.prompt, this, [&] {
        store::Database& db = ctx_.dm.ConnessioneDB();
        const QDate from = store::ClosedPeriod(db).until();
        // Same date, including both invalid: no question is asked and setClosedUntil is not
        // called.
        if (from == to)
            return;
        if (store::isReopening(from, to)) {
            // For example, going from 31 March to 15 March asks about reopening 16 March through
            // 31 March; going to an invalid date asks about reopening the whole period.
            const QString question = to.isValid()
                ? QStringLiteral("Riaprire i giorni dal %1 al %2?").arg(store::dates::toItalian(to.addDays(1)),
                                                                     store::dates::toItalian(from))
                : QStringLiteral("Riaprire tutto il periodo chiuso fino al %1?").arg(store::dates::toItalian(from));
            if (!ctx_.prompt.question(this, question))
                return;
        }
        // The password is read and cleared before the call, so the field is emptied even if
        // setClosedUntil throws.
        const QString typed = password_->text();
        password_->clear();
        // Records the change with the system user name and the program clock's now, passing the
        // typed password and the settings' cipherKey along.
        store::setClosedUntil(db, to, store::systemUserName(), ctx_.dm.clock().now(), typed, ctx_.dm.settings().cipherKey);
    });
    // Reloads after a refusal, a cancel or an error too, so the label, field and history show what
    // is stored.
    reload();
}

} // namespace clb::ui::shell
