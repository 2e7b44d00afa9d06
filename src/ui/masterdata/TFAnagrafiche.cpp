/*
 * Drives the contacts page. The search text filters Contacts::list into the grid, the current row
 * is shown in a ContactForm, and edits stay pending until stored. Two flags tie this together:
 * loading_ mutes the form's edited signal and the grid's row changes while the code moves them
 * itself, and dirty_ marks a pending change in current_. commitPending stores that change before
 * the list moves, a new row starts, a selection is returned or the page closes. rows_ mirrors the
 * grid row by row, so rowOf and at translate between IDs and grid rows; pick wraps the page in a
 * modal dialog.
 */
#include "ui/masterdata/TFAnagrafiche.h"
#include "core/masterdata/Nations.h"
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include "ui/kit/ErrorHandler.h"
#include "ui/kit/PromptService.h"
#include "ui/kit/GridView.h"
#include "ui/kit/ReportPreview.h"
#include "core/masterdata/MasterDataReports.h"
#include "core/reports/Pagination.h"
#include "ui/kit/XlsxWriter.h"
#include "ui/masterdata/ContactForm.h"
#include "ui/masterdata/TFCategorieAnagrafiche.h"
#include "ui/masterdata/TFGestioneNazioni.h"
#include "core/store/TDM.h"

namespace clb::ui::masterdata {

using clb::masterdata::Contact;
using clb::masterdata::ContactLimits;
using clb::masterdata::Refusal;

namespace {

// The picker window: closing it stores a pending change like leaving the row would.
class PickerDialog : public QDialog {
public:
    PickerDialog(QWidget* parent) : QDialog(parent) {}
    TFAnagrafiche* page = nullptr;
    // Escape and the close button both end up here; when canClose refuses, the picker stays open
    // with the message already shown.
    void reject() override
    {
        if (page && !page->canClose())
            return;
        QDialog::reject();
    }
};

// Key of this grid's entry in the layout file, used by both pageShown and storeLayout.
const char* const kLayoutKey = "dbganagrafiche";

QVector<kit::GridColumn> contactColumns()
{
    // The order must match contactRow, which places each value by position; a new column needs its
    // value at the same index there.
    return {
        kit::GridColumn::text(QStringLiteral("codice"), QStringLiteral("Codice"), 60),
        kit::GridColumn::text(QStringLiteral("denominazione"), QStringLiteral("Denominazione"), 200)
            .notHideable().countFooter(QStringLiteral("N° Anagrafiche: ")),
        kit::GridColumn::text(QStringLiteral("indirizzo"), QStringLiteral("Indirizzo"), 150).hidden(),
        kit::GridColumn::text(QStringLiteral("cap"), QStringLiteral("Cap"), 50).hidden(),
        kit::GridColumn::text(QStringLiteral("citta"), QStringLiteral("Citta"), 100).hidden(),
        kit::GridColumn::text(QStringLiteral("provincia"), QStringLiteral("Provincia"), 50).hidden(),
        kit::GridColumn::text(QStringLiteral("nazione"), QStringLiteral("Nazione"), 80).hidden(),
        kit::GridColumn::text(QStringLiteral("referente"), QStringLiteral("Referente"), 100).hidden(),
        kit::GridColumn::text(QStringLiteral("telefono"), QStringLiteral("Telefono"), 80).hidden(),
        kit::GridColumn::text(QStringLiteral("cellulare"), QStringLiteral("Cellulare"), 80).hidden(),
        kit::GridColumn::text(QStringLiteral("fax"), QStringLiteral("Fax"), 80).hidden(),
        kit::GridColumn::text(QStringLiteral("altro"), QStringLiteral("Altro"), 80).hidden(),
        kit::GridColumn::text(QStringLiteral("email"), QStringLiteral("E-mail"), 120).hidden(),
        kit::GridColumn::text(QStringLiteral("pec"), QStringLiteral("Pec"), 120).hidden(),
        kit::GridColumn::text(QStringLiteral("partita_iva"), QStringLiteral("Partita IVA"), 100).hidden(),
        kit::GridColumn::text(QStringLiteral("codice_fiscale"), QStringLiteral("Codice fiscale"), 110).hidden(),
        kit::GridColumn::text(QStringLiteral("codice_destinatario"), QStringLiteral("Cod. destinatario"), 70).hidden(),
        kit::GridColumn::text(QStringLiteral("iban"), QStringLiteral("IBAN"), 170).hidden(),
        kit::GridColumn::text(QStringLiteral("web"), QStringLiteral("Web"), 120).hidden(),
        kit::GridColumn::text(QStringLiteral("lkp_categoria"), QStringLiteral("Categoria"), 90),
    };
}

kit::GridRow contactRow(const Contact& c)
{
    // The Partita IVA cell comes from vatId(); every other cell is taken from a member of the
    // contact as it stands.
    return {c.codice, c.denominazione, c.indirizzo, c.cap, c.citta, c.provincia, c.nazione, c.referente,
            c.telefono, c.cellulare, c.fax, c.altro, c.email, c.pec, c.vatId(), c.codiceFiscale,
            c.codiceDestinatario, c.iban, c.web, c.categoria};
}

} // namespace

// buildUi must run first: fillNations and fillCategories write into form_'s combos, and reload
// reads search_ and grid_.
TFAnagrafiche::TFAnagrafiche(kit::AppContext& ctx, QWidget* parent, const QString& openFrom)
    : kit::Page(ctx, parent), openFrom_(openFrom), contacts_(ctx.dm.ConnessioneDB())
{
    setObjectName(QStringLiteral("FAnagrafiche"));
    setWindowTitle(QStringLiteral("Anagrafiche"));
    buildUi();
    fillNations();
    fillCategories();
    reload();
}

void TFAnagrafiche::buildUi()
{
    // Title bar with the search field.
    auto* titleBar = new QFrame(this);
    titleBar->setObjectName(QStringLiteral("PTitolo"));
    titleBar->setAutoFillBackground(true);
    titleBar->setStyleSheet(QStringLiteral("#PTitolo { background-color: #1f3f77; } "
                                           "#PTitolo QLabel { color: white; font-size: 13pt; font-weight: bold; }"));
    auto* title = new QLabel(QStringLiteral("Anagrafiche"), titleBar);
    title->setObjectName(QStringLiteral("LTitolo"));
    search_ = new QLineEdit(titleBar);
    search_->setObjectName(QStringLiteral("ECerca"));
    search_->setPlaceholderText(QStringLiteral("Cerca"));
    search_->setClearButtonEnabled(true);
    search_->setMinimumWidth(260);
    auto* tl = new QHBoxLayout(titleBar);
    tl->setContentsMargins(10, 6, 10, 6);
    tl->addWidget(title);
    tl->addStretch();
    tl->addWidget(search_);

    // The list.
    grid_ = new kit::GridView(this);
    grid_->setObjectName(QStringLiteral("DBGClienti"));
    grid_->setColumns(contactColumns());
    grid_->setMultiSelect(true);
    grid_->setSortingEnabled(true);
    grid_->setUserGrouping(true);
    grid_->setColumnChooserEnabled(true);
    grid_->setColumnsMovable(true);
    grid_->setFitColumnsToWidth(true);
    grid_->setRowsFitText(true);

    auto* left = new QVBoxLayout;
    left->addWidget(grid_, 1);
    // The buttons exist only when an opener is named, that is in the picker; activating a row then
    // selects it like "Seleziona".
    if (!openFrom_.isEmpty()) {
        auto* line = new QFrame(this);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        left->addWidget(line);
        auto* nuovo = new QPushButton(QStringLiteral("Nuovo"), this);
        nuovo->setObjectName(QStringLiteral("BNuovaAnag"));
        auto* elimina = new QPushButton(QStringLiteral("Elimina"), this);
        elimina->setObjectName(QStringLiteral("BEliminaAnag"));
        auto* seleziona = new QPushButton(QStringLiteral("Seleziona"), this);
        seleziona->setObjectName(QStringLiteral("BSeleziona"));
        // Not auto-default, so pressing Enter inside the picker dialog does not press one of these
        // buttons.
        for (QPushButton* b : {nuovo, elimina, seleziona})
            b->setAutoDefault(false);
        auto* bl = new QHBoxLayout;
        bl->addWidget(nuovo);
        bl->addWidget(elimina);
        bl->addStretch();
        bl->addWidget(seleziona);
        left->addLayout(bl);
        connect(nuovo, &QPushButton::clicked, this, &TFAnagrafiche::AppendAnag);
        connect(elimina, &QPushButton::clicked, this, &TFAnagrafiche::DeleteAnag);
        connect(seleziona, &QPushButton::clicked, this, &TFAnagrafiche::BSelezionaClick);
        connect(grid_, &kit::GridView::rowActivated, this, &TFAnagrafiche::BSelezionaClick);
    }

    // The edit panel.
    form_ = new ContactForm(this);

    auto* body = new QHBoxLayout;
    body->addLayout(left, 1);
    body->addWidget(form_);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(titleBar);
    auto* bodyHost = new QWidget(this);
    bodyHost->setLayout(body);
    root->addWidget(bodyHost, 1);

    connect(search_, &QLineEdit::textChanged, this, &TFAnagrafiche::applySearch);
    connect(grid_, &kit::GridView::currentRowChanged, this, &TFAnagrafiche::currentRowChanged);
    connect(form_, &ContactForm::edited, this, &TFAnagrafiche::markDirty);
    connect(form_, &ContactForm::confirmClicked, this, &TFAnagrafiche::BConfermaClick);
    connect(form_, &ContactForm::cancelClicked, this, &TFAnagrafiche::BAnnullaClick);
    connect(form_, &ContactForm::categoriesClicked, this, &TFAnagrafiche::cxButton1Click);
    connect(form_, &ContactForm::nationsClicked, this, &TFAnagrafiche::cxButton2Click);
}

void TFAnagrafiche::fillNations()
{
    // The typed nation survives the refill: the list is cleared and refilled, no item is picked
    // and the old text is put back, so even a name not in the list stays. loading_ is restored to
    // its old value rather than reset, so a caller that had already set it keeps it.
    const QString keep = form_->nazione()->currentText();
    const bool was = loading_;
    loading_ = true;
    form_->nazione()->clear();
    form_->nazione()->addItems(clb::masterdata::Nations(ctx_.dm.ConnessioneDB()).ListaNazioni());
    form_->nazione()->setCurrentIndex(-1);
    form_->nazione()->setEditText(keep);
    loading_ = was;
}

void TFAnagrafiche::fillCategories()
{
    // Keeps the chosen category by ID; when it is gone, findData gives -1 and qMax falls back to
    // the empty entry at index 0.
    const qint64 keep = form_->categoria()->currentData().toLongLong();
    const bool was = loading_;
    loading_ = true;
    form_->categoria()->clear();
    form_->categoria()->addItem(QString(), qint64(0));   // no category
    for (const auto& c : contacts_.categoriesByName())
        form_->categoria()->addItem(c.categoria, c.id);
    form_->categoria()->setCurrentIndex(qMax(0, form_->categoria()->findData(keep)));
    loading_ = was;
}

void TFAnagrafiche::pageShown()
{
    grid_->restoreLayout(ctx_.dm.paths().gridLayoutFile(), QString::fromLatin1(kLayoutKey));
    // Reloading is skipped while an edit is pending, so showing the page again does not throw it
    // away.
    if (!dirty_)
        reload();
}

void TFAnagrafiche::storeLayout()
{
    grid_->storeLayout(ctx_.dm.paths().gridLayoutFile(), QString::fromLatin1(kLayoutKey));
}

void TFAnagrafiche::setContacts(QList<Contact> rows)
{
    QVector<kit::GridRow> grid;
    grid.reserve(rows.size());
    for (const Contact& c : rows)
        grid.append(contactRow(c));
    // rows_ is replaced before the grid, so any row index the grid reports already matches rows_.
    rows_ = std::move(rows);
    // While loading_ is set, row changes the grid reports during setRows are ignored by
    // currentRowChanged.
    loading_ = true;
    grid_->setRows(std::move(grid));
    loading_ = false;
}

int TFAnagrafiche::rowOf(qint64 id) const
{
    for (int i = 0; i < rows_.size(); ++i)
        if (rows_[i].id == id)
            return i;
    return -1;
}

void TFAnagrafiche::reload()
{
    // With a pending change the contact being edited is kept, otherwise the selected one. A new
    // contact has ID 0 and matches no row, so the first contact is selected instead, and since
    // selectContact shows only when nothing is pending, the panel keeps the new row.
    const qint64 keep = dirty_ ? current_.id : selectedId();
    setContacts(contacts_.list(search_->text()));
    if (rowOf(keep) >= 0)
        selectContact(keep);
    else if (!rows_.isEmpty())
        selectContact(rows_.first().id);
    else if (!dirty_)
        showContact(Contact{});
}

void TFAnagrafiche::applySearch()
{
    // A pending change stays in the panel while the list is filtered.
    reload();
}

void TFAnagrafiche::selectContact(qint64 id)
{
    const int row = rowOf(id);
    if (row < 0)
        return;
    loading_ = true;
    grid_->setCurrentRow(row);
    loading_ = false;
    // While a change is pending only the grid moves; the panel keeps the edit.
    if (!dirty_)
        showContact(rows_[row]);
}

qint64 TFAnagrafiche::selectedId() const
{
    const Contact* c = at(grid_->currentRow());
    return c ? c->id : 0;
}

void TFAnagrafiche::showContact(const Contact& c)
{
    current_ = c;
    loading_ = true;
    form_->setContact(c);
    loading_ = false;
    // Cleared after the form is filled, because showing a contact replaces any pending edit.
    dirty_ = false;
}

void TFAnagrafiche::markDirty()
{
    // Changes the code itself makes to the form while filling it do not count as edits.
    if (!loading_)
        dirty_ = true;
}

void TFAnagrafiche::gather()
{
    form_->fill(current_);
}

bool TFAnagrafiche::commitPending()
{
    if (!dirty_)
        return true;
    gather();
    // a wrong check digit is told, and the user decides
    const QStringList wrong = clb::masterdata::Contacts::warnings(current_);
    // The warnings are listed one per line; answering no keeps the change pending and stores
    // nothing.
    if (!wrong.isEmpty() && !ctx_.prompt.confirm(this, wrong.join(QLatin1Char('\n')) + QStringLiteral("\n\nSalvare comunque?")))
        return false;
    try {
        contacts_.store(current_);
    } catch (const Refusal& r) {
        ctx_.prompt.info(this, r.message());
        // Focus goes to the code field when the code is blank or the name is filled, otherwise to
        // the name: a code of "A" with a blank name focuses the name, while a blank code focuses
        // the code whatever the name.
        QWidget* w = current_.codice.trimmed().isEmpty() || !current_.denominazione.trimmed().isEmpty()
            ? static_cast<QWidget*>(form_->codice()) : form_->denominazione();
        w->setFocus();
        return false;
    } catch (const store::RowConflict& e) {
        // the edits give way to what the other program stored
        dirty_ = false;
        // dirty_ is cleared first, so reload keeps the current selection and shows the stored
        // version in the panel.
        reload();
        kit::tellConflict(ctx_.prompt, this, e);
        return false;
    }
    dirty_ = false;
    // The ID is read from current_ after store, so that selectContact can find the stored row in
    // the reloaded list.
    const qint64 id = current_.id;
    reload();
    selectContact(id);
    return true;
}

bool TFAnagrafiche::canClose()
{
    // A new contact whose name is still blank is dropped and the list reloaded, instead of going
    // to the store.
    if (dirty_ && current_.id == 0 && form_->denominazione()->text().trimmed().isEmpty()) {
        dirty_ = false;
        reload();
    }
    return commitPending();
}

void TFAnagrafiche::currentRowChanged(int row)
{
    if (loading_)
        return;
    if (dirty_) {
        // The clicked contact is read before committing, because commitPending reloads the list
        // and row may then point at a different contact.
        const qint64 target = at(row) ? at(row)->id : 0;
        if (!commitPending()) {
            // The refused row stays in the panel; the list goes back to it.
            loading_ = true;
            // A refused new contact has ID 0, so the grid is left with no current row.
            grid_->setCurrentRow(current_.id ? rowOf(current_.id) : -1);
            loading_ = false;
            return;
        }
        // commitPending() reloaded the list; go where the user clicked.
        if (target)
            selectContact(target);
        return;
    }
    if (const Contact* c = at(row))
        showContact(*c);
}

bool TFAnagrafiche::handles(kit::PageCommand c) const
{
    using enum kit::PageCommand;
    return c == New || c == Edit || c == Delete || c == Print || c == Export;
}

void TFAnagrafiche::run(const kit::Command& c)
{
    switch (c.id) {
    case kit::PageCommand::New: AppendAnag(); break;
    case kit::PageCommand::Edit: EditAnag(); break;
    case kit::PageCommand::Delete: DeleteAnag(); break;
    case kit::PageCommand::Print: Stampa(); break;
    case kit::PageCommand::Export: ExportXls(); break;
    default: break;
    }
}

void TFAnagrafiche::AppendAnag()
{
    // A pending change is stored first; if it is refused, New does nothing.
    if (dirty_ && !commitPending())
        return;
    Contact c;
    // Only the code is proposed; the name is left for the user, who gets the focus below.
    c.codice = contacts_.proposeCode();
    fillNations();
    showContact(c);
    dirty_ = true;   // the new row is pending until stored or discarded
    loading_ = true;
    // While the new contact is pending no grid row is current, so clicking any row goes through
    // currentRowChanged, which commits it first.
    grid_->setCurrentRow(-1);
    loading_ = false;
    form_->denominazione()->setFocus();
}

void TFAnagrafiche::EditAnag()
{
    // Editing happens in place in the panel, so Edit only refreshes the nations and puts the focus
    // on the name.
    if (rows_.isEmpty())
        return;
    fillNations();
    form_->denominazione()->setFocus();
}

void TFAnagrafiche::DeleteAnag()
{
    if (rows_.isEmpty())
        return;
    const Contact* c = at(grid_->currentRow());
    if (!c)
        return;
    // c points into rows_, which setContacts replaces further down, so the contact is copied
    // first.
    const Contact victim = *c;
    if (!ctx_.prompt.confirmDelete(this, QStringLiteral("Eliminare %1 (%2) ?").arg(victim.denominazione, victim.codice)))
        return;
    contacts_.remove(victim.id, ctx_.dm.clock().now());
    // The old index picks the neighbour: deleting row 4 of 5 leaves 4 rows and qMin selects row 3;
    // otherwise the same index now holds the next contact.
    const int row = grid_->currentRow();
    // Any pending change is dropped with the deletion, so the reload below shows stored data.
    dirty_ = false;
    current_ = Contact{};
    setContacts(contacts_.list(search_->text()));
    if (!rows_.isEmpty())
        selectContact(rows_[qMin(row, int(rows_.size()) - 1)].id);
    else
        showContact(Contact{});
    grid_->tableView()->setFocus(Qt::OtherFocusReason);
}

void TFAnagrafiche::Stampa()
{
    QString warning;
    const reports::Layout layout = clb::masterdata::contactsReportLayout(ctx_.dm.paths(), &warning);
    // The warning is only reported; printing goes on with the layout that was returned.
    if (!warning.isEmpty())
        ctx_.prompt.info(this, QStringLiteral("Il modello di stampa \"%1\" non può essere letto (%2): "
                                               "si usa il modello predefinito.")
                                    .arg(QString::fromLatin1(clb::masterdata::kContactsCustomLayout), warning));
    reports::RenderOptions options;
    options.printDate = ctx_.dm.clock().now();
    options.currencySymbol = ctx_.dm.currencySymbol();
    options.site = ctx_.dm.settings().webCaption();
    // The contacts the search lists, in code order.
    const reports::Document doc = reports::paginate(layout, clb::masterdata::contactsReportData(rows_), options);
    kit::showReportPreview(doc, ctx_.prompt, ctx_.files, QStringLiteral("Anagrafiche"), this);
}

void TFAnagrafiche::ExportXls()
{
    kit::exportGridToXlsx(this, ctx_.prompt, ctx_.files, *grid_, QStringLiteral("anagrafiche"), QStringLiteral("Anagrafiche"));
}

void TFAnagrafiche::BConfermaClick()
{
    // The result is not needed: a refusal has already shown its message and left the change
    // pending.
    commitPending();
}

void TFAnagrafiche::BAnnullaClick()
{
    // Cancel drops the pending change. An existing contact is shown again from the list; a new one
    // (ID 0) is not listed, so reload selects the first contact or shows a blank one.
    dirty_ = false;
    const qint64 id = current_.id;
    if (rowOf(id) >= 0)
        selectContact(id);
    else
        reload();
}

void TFAnagrafiche::BSelezionaClick()
{
    // A pending change must be stored before an ID is returned; a new contact just stored becomes
    // the current row, so its ID is the one sent.
    if (!commitPending())
        return;
    const qint64 id = selectedId();
    // With no current row, for example in an empty list, nothing is sent.
    if (id == 0)
        return;
    emit selected(id);
}

void TFAnagrafiche::cxButton1Click()
{
    TFCategorieAnagrafiche d(ctx_, this);
    d.exec();
    // The dialog may have changed categories, so the combo is refilled and, when no edit is
    // pending, the list is reloaded to show them.
    fillCategories();
    if (!dirty_)
        reload();
}

void TFAnagrafiche::cxButton2Click()
{
    TFGestioneNazioni d(ctx_, this);
    d.exec();
    // Only the combo is refilled; the list is not reloaded here.
    fillNations();
}

std::optional<qint64> TFAnagrafiche::pick(kit::AppContext& ctx, QWidget* parent, qint64 current, const QString& openFrom)
{
    PickerDialog dlg(parent);
    dlg.setObjectName(QStringLiteral("FAnagraficheSeleziona"));
    dlg.setWindowTitle(QStringLiteral("Anagrafiche"));
    // An empty openFrom would build the page without its picker buttons, so "Contalibro" is used
    // in its place.
    auto* page = new TFAnagrafiche(ctx, &dlg, openFrom.isEmpty() ? QStringLiteral("Contalibro") : openFrom);
    dlg.page = page;
    auto* l = new QVBoxLayout(&dlg);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(page);
    dlg.resize(1100, 680);
    if (current != 0)
        page->selectContact(current);
    std::optional<qint64> chosen;
    // selected records the ID and closes the dialog as accepted; closing it any other way leaves
    // chosen empty.
    QObject::connect(page, &TFAnagrafiche::selected, &dlg, [&](qint64 id) {
        chosen = id;
        dlg.accept();
    });
    // The page is a child of dlg and is destroyed with it when pick returns.
    dlg.exec();
    return chosen;
}

} // namespace clb::ui::masterdata
