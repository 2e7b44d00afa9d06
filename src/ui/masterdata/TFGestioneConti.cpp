/*
 * Shows the account list on the left and an edit panel for current_ on the right. User edits in
 * the panel set dirty_ through markDirty, while loading_ suppresses it during programmatic fills
 * and also keeps reload and selectId from re-entering currentRowChanged. A pending change is
 * stored by commitPending when the user moves to another row, presses Nuovo or Conferma, or closes
 * the window. When storing is refused, the list goes back to the edited row. The print button
 * builds a paginated report of the stored accounts.
 */
#include "ui/masterdata/TFGestioneConti.h"
#include "core/masterdata/Company.h"
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include "ui/kit/ErrorHandler.h"
#include "ui/kit/PromptService.h"
#include "ui/kit/ReportPreview.h"
#include "core/masterdata/MasterDataReports.h"
#include "core/reports/Pagination.h"
#include "ui/kit/EditorFields.h"
#include "ui/masterdata/EditGrid.h"
#include "ui/masterdata/RowsModel.h"
#include "core/store/TDM.h"

namespace clb::ui::masterdata {

using clb::masterdata::Account;
using clb::masterdata::Accounts;
using clb::masterdata::Refusal;

TFGestioneConti::TFGestioneConti(kit::AppContext& ctx, QWidget* parent)
    : QDialog(parent), ctx_(ctx), accounts_(ctx.dm.ConnessioneDB())
{
    setObjectName(QStringLiteral("FGestioneConti"));
    setWindowTitle(QStringLiteral("Conti"));
    resize(760, 420);

    model_ = new RowsModel({QStringLiteral("Tipo"), QStringLiteral("Nome Conto")}, this);
    grid_ = listGrid(this, model_, QStringLiteral("DBGMovimenti"));
    grid_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    footer_ = listFooter(this);

    QPushButton* nuovo = kit::formButton(this, QStringLiteral("BConferma"), QStringLiteral("Nuovo"));
    QPushButton* elimina = kit::formButton(this, QStringLiteral("cxButton1"), QStringLiteral("Elimina"));
    stampa_ = kit::formButton(this, QStringLiteral("BStampa"), QStringLiteral("Stampa"));
    // FormCreate: the printout is offered only with the customised exports.
    stampa_->setVisible(ctx_.dm.ExportPer() == 1);

    nome_ = new QLineEdit(this);
    nome_->setObjectName(QStringLiteral("ENomeConto"));
    nome_->setMaxLength(255);
    tipo_ = new QComboBox(this);
    tipo_->setObjectName(QStringLiteral("CBConto"));
    for (const auto& k : clb::masterdata::accountKinds())
        tipo_->addItem(k.descrizione, k.tipo);
    importo_ = new QLineEdit(this);
    importo_->setObjectName(QStringLiteral("EImporto"));
    importo_->setAlignment(Qt::AlignRight);
    iban_ = new QLineEdit(this);
    iban_->setObjectName(QStringLiteral("EIban"));
    iban_->setMaxLength(42);
    iban_->setPlaceholderText(QStringLiteral("per riconoscere gli estratti conto del conto"));
    note_ = new QPlainTextEdit(this);
    note_->setObjectName(QStringLiteral("MDescrizione"));
    note_->setTabChangesFocus(true);
    QPushButton* conferma = kit::formButton(this, QStringLiteral("cxButton2"), QStringLiteral("Conferma"));
    QPushButton* annulla = kit::formButton(this, QStringLiteral("cxButton3"), QStringLiteral("Annulla"));

    auto* left = new QVBoxLayout;
    left->addWidget(grid_, 1);
    left->addWidget(footer_);
    left->addLayout(buttonRow({nuovo, elimina, stampa_}));

    auto* panel = new QGridLayout;
    panel->addWidget(new QLabel(QStringLiteral("Nome Conto"), this), 0, 0);
    panel->addWidget(nome_, 0, 1);
    panel->addWidget(new QLabel(QStringLiteral("Tipo"), this), 1, 0);
    panel->addWidget(tipo_, 1, 1);
    panel->addWidget(new QLabel(QStringLiteral("Saldo iniziale"), this), 2, 0);
    panel->addWidget(importo_, 2, 1);
    panel->addWidget(new QLabel(QStringLiteral("IBAN"), this), 3, 0);
    panel->addWidget(iban_, 3, 1);
    auto* noteLabel = new QLabel(QStringLiteral("Note"), this);
    noteLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    panel->addWidget(noteLabel, 4, 0);
    panel->addWidget(note_, 4, 1);
    panel->setRowStretch(4, 1);
    auto* panelButtons = new QHBoxLayout;
    panelButtons->addStretch();
    panelButtons->addWidget(conferma);
    panelButtons->addWidget(annulla);
    panel->addLayout(panelButtons, 5, 0, 1, 2);

    auto* root = new QHBoxLayout(this);
    root->addLayout(left, 1);
    root->addLayout(panel, 1);

    setTabOrder(nome_, tipo_);
    setTabOrder(tipo_, importo_);
    setTabOrder(importo_, iban_);
    setTabOrder(iban_, note_);
    setTabOrder(note_, conferma);
    setTabOrder(conferma, annulla);

    connect(nuovo, &QPushButton::clicked, this, &TFGestioneConti::BConfermaClick);
    connect(elimina, &QPushButton::clicked, this, &TFGestioneConti::cxButton1Click);
    connect(conferma, &QPushButton::clicked, this, &TFGestioneConti::cxButton2Click);
    connect(annulla, &QPushButton::clicked, this, &TFGestioneConti::cxButton3Click);
    connect(stampa_, &QPushButton::clicked, this, &TFGestioneConti::BStampaClick);
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& c, const QModelIndex& p) { currentRowChanged(c.row(), p.row()); });
    connect(nome_, &QLineEdit::textEdited, this, &TFGestioneConti::markDirty);
    connect(importo_, &QLineEdit::textEdited, this, &TFGestioneConti::markDirty);
    connect(iban_, &QLineEdit::textEdited, this, &TFGestioneConti::markDirty);
    connect(tipo_, &QComboBox::activated, this, &TFGestioneConti::markDirty);
    // activated and textEdited fire only for user input, but textChanged also fires on
    // setPlainText, which is why showAccount sets loading_ while filling.
    connect(note_, &QPlainTextEdit::textChanged, this, &TFGestioneConti::markDirty);

    reload();
}

void TFGestioneConti::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A dirty panel is not reloaded, so pending edits survive hiding and showing the window.
    if (!dirty_)
        reload();
}

void TFGestioneConti::reload()
{
    // For a new unsaved account the id is 0, so the first row is normally selected instead.
    const qint64 keep = current_.id;
    QList<RowsModel::Row> rows;
    for (const Account& a : accounts_.list())
        rows.append({a.id, {clb::masterdata::accountKindText(a.tipo.value_or(-1)), a.nome}});
    // With loading_ set, the selection signals from the model reset do not reach currentRowChanged
    // as a move away from the edited row.
    loading_ = true;
    model_->setRows(rows);
    loading_ = false;
    footer_->setText(QStringLiteral("N° Conti: %1").arg(rows.size()));
    // With no accounts, a blank account fills the panel and nothing is selected.
    if (rows.isEmpty()) {
        current_ = Accounts::blank();
        showAccount(current_);
        return;
    }
    const int row = model_->rowOf(keep);
    selectId(row >= 0 ? keep : rows.first().id);
}

void TFGestioneConti::selectId(qint64 id)
{
    const int row = model_->rowOf(id);
    // An id not in the list is ignored, and current_ and the panel stay as they are.
    if (row < 0)
        return;
    loading_ = true;
    grid_->setCurrentIndex(model_->index(row, 1));
    grid_->selectRow(row);
    loading_ = false;
    // When get finds no row, the previous current_ is shown again.
    if (auto a = accounts_.get(id))
        current_ = *a;
    showAccount(current_);
}

void TFGestioneConti::showAccount(const Account& a)
{
    loading_ = true;
    nome_->setText(a.nome);
    // An account with no kind, or with a code not offered in the combo, leaves the combo at index
    // -1 (empty).
    tipo_->setCurrentIndex(a.tipo ? tipo_->findData(*a.tipo) : -1);
    importo_->setText(a.saldoIniziale.toPlain());
    iban_->setText(a.iban);
    note_->setPlainText(a.note);
    loading_ = false;
    // Cleared after the fill, so loading an account never leaves it marked as changed.
    dirty_ = false;
}

void TFGestioneConti::markDirty()
{
    if (!loading_)
        dirty_ = true;
}

void TFGestioneConti::gather()
{
    current_.nome = nome_->text();
    // An empty combo stores no kind rather than a code.
    current_.tipo = tipo_->currentIndex() >= 0 ? std::optional<int>(tipo_->currentData().toInt()) : std::nullopt;
    current_.note = note_->toPlainText();
    current_.iban = iban_->text();
}

bool TFGestioneConti::commitPending()
{
    if (!dirty_)
        return true;
    gather();
    // The opening balance is not read by gather because its parsing can fail: blank means zero,
    // otherwise it is parsed with 2 decimals and the currency symbol.
    const QString typed = importo_->text().trimmed();
    const auto amount = typed.isEmpty() ? std::optional<store::Money>(store::Money()) : store::Money::parse(typed, 2, ctx_.dm.currencySymbol());
    if (!amount) {
        ctx_.prompt.info(this, QStringLiteral("Il saldo iniziale non è un importo valido."));
        importo_->setFocus();
        // dirty_ stays set, so the edits remain pending and the refusal keeps the caller from
        // moving on.
        return false;
    }
    current_.saldoIniziale = amount->rounded2();
    try {
        accounts_.store(current_);
    } catch (const Refusal& r) {
        ctx_.prompt.info(this, r.message());
        (current_.nome.trimmed().isEmpty() ? static_cast<QWidget*>(nome_) : tipo_)->setFocus();
        return false;
    } catch (const store::RowConflict& e) {
        // the edits give way to what the other program stored
        dirty_ = false;
        reload();
        kit::tellConflict(ctx_.prompt, this, e);
        return false;
    }
    dirty_ = false;
    // reload keeps current_.id selected and reads the stored row back into the panel.
    reload();
    return true;
}

void TFGestioneConti::currentRowChanged(int row, int previous)
{
    // Ignores selection changes made by the code itself under loading_.
    if (loading_)
        return;
    if (dirty_ && !commitPending()) {
        // The refused row stays in the panel; the list goes back to it.
        loading_ = true;
        // A stored account returns to its own row, while a new unsaved one has no row, so the
        // previous row is reselected, or the selection is cleared when there was none.
        const int back = current_.id ? model_->rowOf(current_.id) : previous;
        if (back >= 0) {
            grid_->setCurrentIndex(model_->index(back, 1));
            grid_->selectRow(back);
        } else {
            grid_->clearSelection();
        }
        loading_ = false;
        return;
    }
    // The id is taken from the grid's current row when it has one, and otherwise from the
    // signalled row.
    const qint64 id = model_->idAt(grid_->currentIndex().row() >= 0 ? grid_->currentIndex().row() : row);
    if (id)
        selectId(id);
}

void TFGestioneConti::BConfermaClick()
{
    // Nuovo is refused while the current edits cannot be stored.
    if (dirty_ && !commitPending())
        return;
    current_ = Accounts::blank();
    showAccount(current_);
    dirty_ = true;   // a new row is pending until stored or discarded
    // The selection is cleared under loading_ so that clearing it is not treated as leaving a row.
    loading_ = true;
    grid_->clearSelection();
    loading_ = false;
    nome_->setFocus();
}

void TFGestioneConti::cxButton2Click()
{
    if (!dirty_)
        return;
    // The result is not needed here because commitPending shows its own message and keeps the
    // edits pending.
    commitPending();
}

void TFGestioneConti::cxButton3Click()
{
    // Annulla drops the edits: a stored account is re-read by selectId, while a new one (id 0) is
    // discarded by reload, which selects the first row or shows a blank panel.
    dirty_ = false;
    const qint64 id = current_.id;
    if (id)
        selectId(id);
    else
        reload();
}

void TFGestioneConti::cxButton1Click()
{
    if (model_->rowCount() == 0)
        return;
    const qint64 id = model_->idAt(grid_->currentIndex().row());
    if (id == 0) {
        // A row without an id has nothing stored to delete.
        grid_->setFocus();
        return;
    }
    const QString why = accounts_.deleteRefusal(id);
    if (!why.isEmpty()) {
        // deleteRefusal's text is shown instead of deleting whenever it is not empty.
        ctx_.prompt.info(this, why, QStringLiteral("Contalibro"));
    } else if (ctx_.prompt.confirmDelete(this, QStringLiteral("Eliminare il conto?"))) {
        accounts_.remove(id);
        dirty_ = false;
        // Clearing dirty_ and blanking current_ keeps reload from keeping or storing the deleted
        // account.
        current_ = Accounts::blank();
        const int row = grid_->currentIndex().row();
        reload();
        if (model_->rowCount() > 0)
            selectId(model_->idAt(qMin(row, model_->rowCount() - 1)));
    }
    grid_->setFocus();
}

void TFGestioneConti::BStampaClick()
{
    // The heading carries the firm's own name and town.
    const clb::masterdata::CompanyData firm = clb::masterdata::Company::load(ctx_.dm.ConnessioneDB());
    reports::RenderOptions options;
    options.printDate = ctx_.dm.clock().now();
    options.currencySymbol = ctx_.dm.currencySymbol();
    options.site = ctx_.dm.settings().webCaption();
    // The report is built from the accounts as stored, so pending panel edits are not printed.
    const reports::Document doc = reports::paginate(
        clb::masterdata::accountsLayout(), clb::masterdata::accountsReportData(accounts_.list(), firm.denominazione, firm.citta), options);
    kit::showReportPreview(doc, ctx_.prompt, ctx_.files, QStringLiteral("Conti"), this);
}

void TFGestioneConti::reject()
{
    // Closing stores a pending change like moving to another row would; a
    // refused row keeps the window open for correction. A new row left blank
    // is simply dropped.
    if (dirty_ && current_.id == 0 && nome_->text().trimmed().isEmpty())
        dirty_ = false;
    if (dirty_ && !commitPending())
        return;
    QDialog::reject();
}

} // namespace clb::ui::masterdata
