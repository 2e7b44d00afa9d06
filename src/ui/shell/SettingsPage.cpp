/*
 * Builds the backstage settings form and moves values between it and the program settings held by
 * ctx_.dm. reload copies the current settings into the widgets. save starts from a copy of the
 * current settings, overwrites the fields the form shows and hands the result to saveSettings. It
 * then shows in outcome_ either the returned problem or a success note. The constructor calls
 * reload once, the undo button calls it again, and only a successful save emits settingsSaved.
 */
#include "ui/shell/SettingsPage.h"
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include "core/store/TDM.h"

namespace clb::ui::shell {

SettingsPage::SettingsPage(kit::AppContext& ctx, QWidget* parent) : QWidget(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("SettingsPage"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    auto* box = new QGroupBox(QStringLiteral("Impostazioni del programma"), this);
    box->setObjectName(QStringLiteral("GBImpostazioniProgramma"));
    auto* form = new QFormLayout(box);
    form->setLabelAlignment(Qt::AlignLeft);

    vat_ = new QCheckBox(QStringLiteral("Gestione IVA (campi IVA nei movimenti, registri IVA)"), box);
    vat_->setObjectName(QStringLiteral("CBGestioneIva"));
    form->addRow(vat_);
    attachments_ = new QCheckBox(QStringLiteral("Allegati dei movimenti"), box);
    attachments_->setObjectName(QStringLiteral("CBGestioneAllegati"));
    form->addRow(attachments_);
    export_ = new QCheckBox(QStringLiteral("Esportazione personalizzata dei dati di bilancio"), box);
    export_->setObjectName(QStringLiteral("CBExportPersonalizzato"));
    form->addRow(export_);
    currency_ = new QLineEdit(box);
    currency_->setObjectName(QStringLiteral("ESimboloValuta"));
    // Length caps only limit typing; the form itself checks no value, and save reports whatever
    // problem saveSettings returns.
    currency_->setMaxLength(8);
    currency_->setMaximumWidth(80);
    form->addRow(QStringLiteral("Simbolo di valuta"), currency_);
    archives_ = new QLineEdit(box);
    archives_->setObjectName(QStringLiteral("ECartellaArchivi"));
    archives_->setPlaceholderText(QStringLiteral("cartella predefinita"));
    archives_->setMinimumWidth(320);
    form->addRow(QStringLiteral("Cartella degli archivi"), archives_);
    web_ = new QLineEdit(box);
    web_->setObjectName(QStringLiteral("ESitoWeb"));
    web_->setPlaceholderText(QStringLiteral("https://…"));
    form->addRow(QStringLiteral("Indirizzo web"), web_);
    // Makes the short count fields used for the three backup counts and the bin days, each taking
    // at most 4 characters.
    auto count = [box](const char* name) {
        auto* e = new QLineEdit(box);
        e->setObjectName(QLatin1String(name));
        e->setMaxLength(4);
        e->setMaximumWidth(60);
        return e;
    };
    daily_ = count("EBackupGiornalieri");
    weekly_ = count("EBackupSettimanali");
    monthly_ = count("EBackupMensili");
    auto* kept = new QHBoxLayout;
    kept->addWidget(daily_);
    kept->addWidget(new QLabel(QStringLiteral("giornalieri"), box));
    kept->addSpacing(12);
    kept->addWidget(weekly_);
    kept->addWidget(new QLabel(QStringLiteral("settimanali"), box));
    kept->addSpacing(12);
    kept->addWidget(monthly_);
    kept->addWidget(new QLabel(QStringLiteral("mensili"), box));
    kept->addStretch(1);
    form->addRow(QStringLiteral("Backup automatici da conservare"), kept);
    binDays_ = count("EGiorniCestino");
    auto* bin = new QHBoxLayout;
    bin->addWidget(binDays_);
    bin->addWidget(new QLabel(QStringLiteral("giorni (0: finché non si svuota a mano)"), box));
    bin->addStretch(1);
    form->addRow(QStringLiteral("Giorni nel cestino"), bin);

    auto* row = new QHBoxLayout;
    auto* saveButton = new QPushButton(QStringLiteral("Salva impostazioni"), box);
    saveButton->setObjectName(QStringLiteral("BSalvaImpostazioni"));
    row->addWidget(saveButton);
    auto* undo = new QPushButton(QStringLiteral("Annulla modifiche"), box);
    undo->setObjectName(QStringLiteral("BAnnullaImpostazioni"));
    row->addWidget(undo);
    row->addStretch(1);
    form->addRow(row);
    outcome_ = new QLabel(box);
    outcome_->setObjectName(QStringLiteral("LEsitoImpostazioni"));
    outcome_->setWordWrap(true);
    form->addRow(outcome_);
    auto* note = new QLabel(QStringLiteral("IVA, allegati, valuta ed esportazione valgono subito per le finestre aperte da "
                                           "quel momento, i backup da conservare dal prossimo backup, i giorni nel cestino dalla prossima apertura di un "
                                           "archivio; la cartella degli "
                                           "archivi e l'indirizzo web dal prossimo avvio."),
                            box);
    note->setObjectName(QStringLiteral("LNotaImpostazioni"));
    note->setWordWrap(true);
    form->addRow(note);
    v->addWidget(box);

    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
    // Undo drops unsaved edits by reloading from the settings, and clears the message of any
    // earlier save.
    connect(undo, &QPushButton::clicked, this, [this] {
        reload();
        outcome_->clear();
    });
    // Fills the fields once at construction, so the form opens showing the stored settings.
    reload();
}

void SettingsPage::reload()
{
    const store::ProgramSettings& s = ctx_.dm.settings();
    vat_->setChecked(s.gestIva);
    attachments_->setChecked(s.gestAllegati);
    // exportPers is a number and the box shows only whether it equals 1, so any other stored value
    // shows unchecked.
    export_->setChecked(s.exportPers == 1);
    // The shown symbol comes from currencySymbol(), while save writes the text into
    // currencyString.
    currency_->setText(ctx_.dm.currencySymbol());
    archives_->setText(s.archivePath);
    web_->setText(s.webUrl);
    daily_->setText(QString::number(s.backupDaily));
    weekly_->setText(QString::number(s.backupWeekly));
    monthly_->setText(QString::number(s.backupMonthly));
    binDays_->setText(QString::number(s.binDays));
}

bool SettingsPage::save()
{
    // A copy, so fields the form does not show keep their current values when the copy is saved.
    store::ProgramSettings s = ctx_.dm.settings();
    const QString oldArchives = s.archivePath.trimmed();
    const QString oldWeb = s.webUrl;
    s.gestIva = vat_->isChecked();
    s.gestAllegati = attachments_->isChecked();
    // another number written by hand stays unless the box is changed
    if (export_->isChecked() != (s.exportPers == 1))
        s.exportPers = export_->isChecked() ? 1 : 0;
    s.currencyString = currency_->text();
    s.archivePath = archives_->text();
    s.webUrl = web_->text();
    // not a whole number: out of range, so the check below tells it
    auto count = [](QLineEdit* e) {
        bool ok = false;
        const int n = e->text().trimmed().toInt(&ok);
        // For example, " 7 " gives 7, while "" or "abc" give -1.
        return ok ? n : -1;
    };
    s.backupDaily = count(daily_);
    s.backupWeekly = count(weekly_);
    s.backupMonthly = count(monthly_);
    s.binDays = count(binDays_);
    // An empty string means the settings were accepted; otherwise it is the reason shown, and
    // nothing is emitted.
    const QString problem = ctx_.dm.saveSettings(s);
    if (!problem.isEmpty()) {
        outcome_->setStyleSheet(QStringLiteral("color: #9c2b00;"));
        outcome_->setText(problem + QStringLiteral(" Le impostazioni non sono state salvate."));
        return false;
    }
    // Compares what settings() holds after saving with the values taken before, so the restart
    // note appears only when the path or web address changed.
    const bool atRestart = ctx_.dm.settings().archivePath != oldArchives || ctx_.dm.settings().webUrl != oldWeb;
    outcome_->setStyleSheet(QString());
    outcome_->setText(atRestart ? QStringLiteral("Impostazioni salvate. La cartella degli archivi e l'indirizzo web "
                                                 "cambiano dal prossimo avvio del programma.")
                                : QStringLiteral("Impostazioni salvate."));
    // Emitted only after a successful save, so listeners never see refused values.
    emit settingsSaved();
    return true;
}

} // namespace clb::ui::shell
