/*
 * Edits the firm's own record in a fixed-size dialog. The constructor builds a grid of
 * length-limited line edits and an editable nation combo with a button to the nations table. Enter
 * must run before exec(): it loads the stored record into data_, copies it into the fields and
 * fills the nation list. BConfermaClick builds the record from a copy of data_ and the fields, and
 * warns about failed VAT or fiscal-code checks. It stores the record, and only a successful save
 * updates data_ and closes the dialog.
 */
#include "ui/shell/TFDatiAzienda.h"
#include "core/masterdata/Nations.h"
#include "core/masterdata/TaxIds.h"
#include "ui/kit/DialogButtons.h"
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include "ui/kit/ErrorHandler.h"
#include "ui/kit/PromptService.h"
#include "ui/masterdata/TFGestioneNazioni.h"
#include "core/store/TDM.h"

namespace clb::ui::shell {

using ::clb::masterdata::Company;

TFDatiAzienda::TFDatiAzienda(kit::AppContext& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint), ctx_(ctx)
{
    setObjectName(QStringLiteral("FDatiAzienda"));
    setWindowTitle(QStringLiteral("Azienda"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(16, 14, 16, 12);
    v->setSpacing(12);

    auto* head = new QHBoxLayout;
    auto* pic = new QLabel(this);
    pic->setPixmap(QIcon(QStringLiteral(":/icons/azienda.png")).pixmap(32, 32));
    head->addWidget(pic);
    auto* title = new QLabel(QStringLiteral("Dati aziendali"), this);
    QFont tf = title->font();
    tf.setBold(true);
    tf.setPointSizeF(tf.pointSizeF() * 1.25);
    title->setFont(tf);
    head->addWidget(title, 1);
    v->addLayout(head);

    // Each line edit takes its maximum length from the matching Company constant, so typed text
    // can never be longer than the stored field allows.
    auto edit = [this](const char* name, int max) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setMaxLength(max);
        return e;
    };
    denominazione_ = edit("EDenominazione", Company::kDenominazione);
    denominazione_->setStyleSheet(QStringLiteral("background: #fff8d6; font-weight: bold;"));
    indirizzo_ = edit("EIndirizzo", Company::kIndirizzo);
    cap_ = edit("ECap", Company::kCap);
    citta_ = edit("ECitta", Company::kCitta);
    provincia_ = edit("EProvincia", Company::kProvincia);
    telefono_ = edit("ETelefono", Company::kTelefono);
    fax_ = edit("EFax", Company::kFax);
    email_ = edit("EMail", Company::kEmail);
    paeseIva_ = edit("EPaeseIva", Company::kPaeseIva);
    paeseIva_->setMaximumWidth(40);
    paeseIva_->setToolTip(QStringLiteral("Paese della partita IVA (IT, DE, ...)"));
    partitaIva_ = edit("EPartitaIva", Company::kPartitaIva);
    codiceFiscale_ = edit("ECodiceFiscale", Company::kCodiceFiscale);
    // The combo is editable but uses NoInsert, so a name typed there is not added to the list.
    // BConfermaClick reads it with currentText(), and the line edit's length limit keeps it within
    // Company::kNazione.
    nazione_ = new QComboBox(this);
    nazione_->setObjectName(QStringLiteral("CBNazione"));
    nazione_->setEditable(true);
    nazione_->setInsertPolicy(QComboBox::NoInsert);
    nazione_->lineEdit()->setMaxLength(Company::kNazione);
    cap_->setMaximumWidth(90);
    provincia_->setMaximumWidth(60);

    auto* g = new QGridLayout;
    g->setHorizontalSpacing(8);
    g->setVerticalSpacing(7);
    // The buddy lets the label's mnemonic move focus to its field. Labels sit in columns 0, 2 and
    // 4, and fields in 1, 3 and 5.
    auto label = [this, g](int row, int col, const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        g->addWidget(l, row, col);
    };
    label(0, 0, QStringLiteral("Denomin."), denominazione_);
    g->addWidget(denominazione_, 0, 1, 1, 5);
    label(1, 0, QStringLiteral("Indirizzo"), indirizzo_);
    g->addWidget(indirizzo_, 1, 1, 1, 5);
    label(2, 0, QStringLiteral("Cap"), cap_);
    g->addWidget(cap_, 2, 1);
    label(2, 2, QStringLiteral("Città"), citta_);
    g->addWidget(citta_, 2, 3);
    label(2, 4, QStringLiteral("Prov."), provincia_);
    g->addWidget(provincia_, 2, 5);
    label(3, 0, QStringLiteral("Nazione"), nazione_);
    auto* nationRow = new QHBoxLayout;
    nationRow->setSpacing(4);
    nationRow->addWidget(nazione_, 1);
    auto* nations = new QToolButton(this);
    nations->setObjectName(QStringLiteral("BNazioni"));
    nations->setIcon(QIcon(QStringLiteral(":/icons/nazioni.png")));
    nations->setToolTip(QStringLiteral("Tabella nazioni"));
    nationRow->addWidget(nations);
    // The combo and its button share one cell range spanning columns 1 to 3, so the button stays
    // next to the combo.
    g->addLayout(nationRow, 3, 1, 1, 3);
    label(4, 0, QStringLiteral("Telefono"), telefono_);
    g->addWidget(telefono_, 4, 1, 1, 1);
    label(4, 2, QStringLiteral("Fax"), fax_);
    g->addWidget(fax_, 4, 3, 1, 3);
    label(5, 0, QStringLiteral("E-mail"), email_);
    g->addWidget(email_, 5, 1, 1, 5);
    // the firm's own numbers tell issued invoices from received ones
    label(6, 0, QStringLiteral("P. IVA"), paeseIva_);
    auto* vatRow = new QHBoxLayout;
    vatRow->setSpacing(4);
    vatRow->addWidget(paeseIva_);
    vatRow->addWidget(partitaIva_, 1);
    g->addLayout(vatRow, 6, 1, 1, 1);
    label(6, 2, QStringLiteral("Cod. fiscale"), codiceFiscale_);
    g->addWidget(codiceFiscale_, 6, 3, 1, 3);
    // Column 3 is the only stretching column, so the city, fax and fiscal-code fields take any
    // extra width, while column 1 keeps at least 110 pixels.
    g->setColumnMinimumWidth(1, 110);
    g->setColumnStretch(3, 1);
    v->addLayout(g);

    connect(kit::addConfirmCancelRow(this, v), &QPushButton::clicked, this, &TFDatiAzienda::BConfermaClick);
    connect(nations, &QToolButton::clicked, this, &TFDatiAzienda::openNations);
    // created apart from its row: the keyboard goes the way the eye reads
    setTabOrder(provincia_, nazione_);
    setTabOrder(nazione_, nations);
    setTabOrder(nations, telefono_);
    // A form that gains nothing from resizing: fixed, so an X window manager
    // draws no resize handle under it (it read as a clipped strip).
    setFixedSize(sizeHint().expandedTo(QSize(520, 0)));
}

void TFDatiAzienda::Enter()
{
    // kit::guarded runs the load. The fields below are then filled from data_ whether or not the
    // load succeeded.
    kit::guarded(ctx_.prompt, this, [&] { data_ = Company::load(ctx_.dm.ConnessioneDB()); });
    denominazione_->setText(data_.denominazione);
    indirizzo_->setText(data_.indirizzo);
    cap_->setText(data_.cap);
    citta_->setText(data_.citta);
    provincia_->setText(data_.provincia);
    telefono_->setText(data_.telefono);
    fax_->setText(data_.fax);
    email_->setText(data_.email);
    paeseIva_->setText(data_.paeseIva);
    partitaIva_->setText(data_.partitaIva);
    codiceFiscale_->setText(data_.codiceFiscale);
    // fillNations keeps the current edit text, so the stored nation is set afterwards. It shows
    // even when that name is not in the list.
    fillNations();
    nazione_->setEditText(data_.nazione);
}

void TFDatiAzienda::fillNations()
{
    // clear() also empties the edit text, so the typed or loaded name is saved here and put back
    // after the list is rebuilt.
    const QString current = nazione_->currentText();
    QStringList names;
    // If reading the nations fails, names stays empty. The list ends up empty but the text in the
    // combo is kept.
    kit::guarded(ctx_.prompt, this, [&] { names = clb::masterdata::Nations(ctx_.dm.ConnessioneDB()).ListaNazioni(); });
    nazione_->clear();
    nazione_->addItems(names);
    nazione_->setEditText(current);
}

void TFDatiAzienda::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Focus goes to the name field every time the dialog is shown, after the base class has
    // handled the event.
    denominazione_->setFocus();
}

void TFDatiAzienda::openNations()
{
    {
        masterdata::TFGestioneNazioni dlg(ctx_, this);
        dlg.exec();
    }
    fillNations();
}

void TFDatiAzienda::BConfermaClick()
{
    ::clb::masterdata::CompanyData d = data_;
    d.denominazione = denominazione_->text();
    d.indirizzo = indirizzo_->text();
    d.cap = cap_->text();
    d.citta = citta_->text();
    d.provincia = provincia_->text();
    d.nazione = nazione_->currentText();
    d.telefono = telefono_->text();
    d.fax = fax_->text();
    d.email = email_->text();
    d.paeseIva = paeseIva_->text();
    d.partitaIva = partitaIva_->text();
    d.codiceFiscale = codiceFiscale_->text();
    // told, never refused: the user may know better than the check
    QStringList wrong;
    // An empty string from a check means it passed. Only non-empty messages are collected and
    // shown together, one per line.
    for (const QString& w : {::clb::masterdata::checkVatNumber(d.paeseIva, d.partitaIva),
                             ::clb::masterdata::checkFiscalCode(d.codiceFiscale)})
        if (!w.isEmpty())
            wrong << w;
    if (!wrong.isEmpty()
        && !ctx_.prompt.confirm(this, wrong.join(QLatin1Char('\n')) + QStringLiteral("\n\nSalvare comunque?")))
        return;
    // save returns the row id, which goes into d.id. data_ is replaced and the dialog accepted
    // only when guarded reports success. On failure the dialog stays open with the typed values.
    if (kit::guarded(ctx_.prompt, this, [&] { d.id = Company::save(ctx_.dm.ConnessioneDB(), d); })) {
        data_ = d;
        accept();
    }
}

} // namespace clb::ui::shell
