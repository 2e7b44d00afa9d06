/*
 * Lists deleted items from the archive's bin and lets the user restore or permanently delete the
 * selected one. reload reads the entries into entries_ and rebuilds the tree in the same order, so
 * a tree row index is an index into entries_, which chosen relies on. Restoring retries until the
 * store stops reporting missing accounts or categories, asking for a replacement for each one in a
 * small chooser dialog. Both actions copy the entry id before working and reload afterwards, so
 * the list shows the bin as it is then.
 */
#include "ui/shell/TFCestino.h"
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include "core/journal/Movement.h"
#include "core/masterdata/Accounts.h"
#include "core/store/Dates.h"
#include "core/store/TDM.h"
#include "ui/kit/AppContext.h"
#include "ui/kit/ErrorHandler.h"
#include "ui/kit/PromptService.h"

namespace clb::ui::shell {

namespace {

// "Scegli": one account or category in place of one that is gone.
class ReplacementDialog : public QDialog {
public:
    // Offers each choice as its name with the id as item data; with no choices Conferma is
    // disabled, so the dialog cannot be confirmed with nothing chosen.
    ReplacementDialog(const QString& text, const QList<QPair<qint64, QString>>& choices, QWidget* parent)
        : QDialog(parent)
    {
        setObjectName(QStringLiteral("FSostituisci"));
        setWindowTitle(QStringLiteral("Ripristina"));
        auto* v = new QVBoxLayout(this);
        auto* label = new QLabel(text, this);
        label->setWordWrap(true);
        v->addWidget(label);
        combo_ = new QComboBox(this);
        combo_->setObjectName(QStringLiteral("CBSostituto"));
        for (const auto& [id, name] : choices)
            combo_->addItem(name, id);
        label->setBuddy(combo_);
        v->addWidget(combo_);
        auto* buttons = new QDialogButtonBox(this);
        auto* ok = buttons->addButton(QStringLiteral("Conferma"), QDialogButtonBox::AcceptRole);
        ok->setObjectName(QStringLiteral("BConferma"));
        ok->setEnabled(!choices.isEmpty());
        auto* cancel = buttons->addButton(QStringLiteral("Annulla"), QDialogButtonBox::RejectRole);
        cancel->setObjectName(QStringLiteral("BAnnulla"));
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        v->addWidget(buttons);
    }
    // Id of the selected row; with an empty combo currentData is invalid and this gives 0, though
    // Conferma is disabled then.
    qint64 chosen() const { return combo_->currentData().toLongLong(); }

private:
    QComboBox* combo_ = nullptr;
};

} // namespace

TFCestino::TFCestino(kit::AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("FCestino"));
    setWindowTitle(QStringLiteral("Cestino"));
    resize(760, 440);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(18, 14, 18, 12);
    v->setSpacing(10);
    auto* intro = new QLabel(QStringLiteral(
        "Movimenti, giroconti, scadenze e anagrafiche eliminati. \"Ripristina\" li rimette al loro posto con i loro "
        "allegati; \"Elimina definitivamente\" li toglie per sempre. Restano nel cestino %1 giorni, poi vengono "
        "eliminati all'apertura dell'archivio.").arg(ctx_.dm.settings().binDays), this);
    intro->setObjectName(QStringLiteral("LSpiegazione"));
    intro->setWordWrap(true);
    v->addWidget(intro);
    elenco_ = new QTreeWidget(this);
    elenco_->setObjectName(QStringLiteral("TVCestino"));
    elenco_->setRootIsDecorated(false);
    elenco_->setSelectionMode(QAbstractItemView::SingleSelection);
    elenco_->setHeaderLabels({QStringLiteral("Tipo"), QStringLiteral("Data"), QStringLiteral("Descrizione"),
                              QStringLiteral("Importo"), QStringLiteral("Eliminato il")});
    elenco_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    elenco_->header()->setSectionResizeMode(2, QHeaderView::Stretch);
    v->addWidget(elenco_, 1);

    auto* row = new QHBoxLayout;
    auto* ripristina = new QPushButton(QStringLiteral("Ripristina"), this);
    ripristina->setObjectName(QStringLiteral("BRipristina"));
    auto* elimina = new QPushButton(QStringLiteral("Elimina definitivamente"), this);
    elimina->setObjectName(QStringLiteral("BEliminaDefinitivamente"));
    auto* chiudi = new QPushButton(QStringLiteral("Chiudi"), this);
    chiudi->setObjectName(QStringLiteral("BChiudi"));
    // No button becomes the auto-default, so Enter while a button has focus does not press it.
    for (QPushButton* b : {ripristina, elimina, chiudi})
        b->setAutoDefault(false);
    row->addWidget(ripristina);
    row->addWidget(elimina);
    row->addStretch(1);
    row->addWidget(chiudi);
    v->addLayout(row);
    connect(ripristina, &QPushButton::clicked, this, &TFCestino::restoreChosen);
    connect(elimina, &QPushButton::clicked, this, &TFCestino::removeChosen);
    connect(chiudi, &QPushButton::clicked, this, &QDialog::accept);
    // Double-clicking a row restores it, the same as pressing Ripristina.
    connect(elenco_, &QTreeWidget::itemDoubleClicked, this, &TFCestino::restoreChosen);
    reload();
}

void TFCestino::reload()
{
    kit::guarded(ctx_.prompt, this, [&] {
        // The selected row index is taken before clearing, so the same position can be selected
        // again after the rebuild.
        const int current = elenco_->indexOfTopLevelItem(elenco_->currentItem());
        entries_ = store::Bin(ctx_.dm.ConnessioneDB()).entries();
        elenco_->clear();
        for (const store::BinEntry& e : entries_) {
            // importo is optional, and entries without it leave the amount column blank.
            auto* item = new QTreeWidgetItem(elenco_, {store::binKindText(e.tipo), store::dates::toItalian(e.data.date()),
                                                       e.descrizione, e.importo ? ctx_.dm.currency(*e.importo) : QString(),
                                                       store::dates::toItalian(e.eliminatoIl, true)});
            item->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
        }
        if (elenco_->topLevelItemCount() > 0)
            elenco_->setCurrentItem(elenco_->topLevelItem(qBound(0, current, elenco_->topLevelItemCount() - 1)));
    });
}

const store::BinEntry* TFCestino::chosen() const
{
    const int i = elenco_->indexOfTopLevelItem(elenco_->currentItem());
    // The returned pointer points into entries_ and is valid only until the next reload replaces
    // that list.
    return i >= 0 && i < int(entries_.size()) ? &entries_[i] : nullptr;
}

bool TFCestino::chooseReplacements(const QList<store::MissingLink>& links, store::Replacements& r)
{
    store::Database& db = ctx_.dm.ConnessioneDB();
    for (const store::MissingLink& l : links) {
        QList<QPair<qint64, QString>> choices;
        QString text;
        // Accounts come from the whole account list, while categories are loaded for the link's
        // tipo, so only categories of that kind are offered.
        if (l.what == store::MissingLink::What::Conto) {
            for (const store::LookupRow& a : ::clb::masterdata::Accounts(db).QConti())
                choices.append({a.id, a.text});
            text = QStringLiteral("Il conto del movimento non esiste più: scegliere il conto in cui ripristinarlo.");
        } else {
            for (const ::clb::journal::CategoryRow& c : ::clb::journal::CaricaCategorie(db, l.tipo))
                choices.append({c.id, c.descrizione});
            text = QStringLiteral("La categoria del movimento non esiste più: scegliere la categoria con cui ripristinarlo.");
        }
        ReplacementDialog dlg(text, choices, this);
        // Cancelling any one chooser abandons the whole restore, and the choices made before it
        // are discarded with r.
        if (dlg.exec() != QDialog::Accepted)
            return false;
        (l.what == store::MissingLink::What::Conto ? r.conti : r.categorie).insert(l.id, dlg.chosen());
    }
    return true;
}

void TFCestino::restoreChosen()
{
    const store::BinEntry* e = chosen();
    if (!e)
        return;
    // The id is copied first because e points into entries_, which reload replaces.
    const qint64 id = e->id;
    kit::guarded(ctx_.prompt, this, [&] {
        store::Bin bin(ctx_.dm.ConnessioneDB());
        store::Replacements r;
        // each round asks for what is still missing (another program may delete more meanwhile)
        for (;;) {
            try {
                // r grows across rounds, so each retry sends all the replacements chosen so far.
                bin.restore(id, r);
                return;
            } catch (const store::MissingLinks& m) {
                ctx_.prompt.info(this, kit::errorText(m));
                if (!chooseReplacements(m.links(), r))
                    return;
            }
        }
    });
    // Reloads even after a cancel or an error, so the list matches the bin.
    reload();
}

void TFCestino::removeChosen()
{
    const store::BinEntry* e = chosen();
    if (!e)
        return;
    const qint64 id = e->id;
    // Declining the question leaves the bin unchanged; the entry's description is quoted in the
    // question.
    if (!ctx_.prompt.confirmDelete(this, QStringLiteral("Eliminare definitivamente \"%1\"? Non si potrà più ripristinare.")
                                             .arg(e->descrizione)))
        return;
    kit::guarded(ctx_.prompt, this, [&] {
        // Unlike restore, this Bin is also given the attachments source.
        store::Bin(ctx_.dm.ConnessioneDB(), ctx_.dm.DBSourceAllegati()).removeForGood(id);
    });
    reload();
}

} // namespace clb::ui::shell
