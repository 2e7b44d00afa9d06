/*
 * A dialog edits a recurring series held by the caller, because series_ is a reference to the
 * caller's vector. prepare stores the first due date, description and amount, and resets the
 * count, frequency and end-of-month controls. generateSeries replaces the series with the output
 * of GeneraScadenze. showSeries rebuilds the grid from series_, and readSeries copies the grid
 * back. Grid edits reach series_ through readSeries on every edited value and once more in done.
 * updatePreview lists the dates seriesDates computes for the current controls, without touching
 * the series.
 */
#include "ui/duedates/TFScadenzeRicorrenti.h"
#include "core/store/Dates.h"
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>
#include "ui/kit/FilterFields.h"
#include "ui/kit/GridView.h"
#include "ui/kit/PromptService.h"
#include "core/store/TDM.h"

namespace clb::ui::duedates {

using namespace clb::duedates;

namespace {

// These indexes follow the order of the columns passed to setColumns, so the two must change
// together.
enum Column { ColData, ColDescrizione, ColImporto };

} // namespace

TFScadenzeRicorrenti::TFScadenzeRicorrenti(kit::AppContext& ctx, std::vector<SeriesRow>& series, QWidget* parent)
    : QDialog(parent), ctx_(ctx), series_(series)
{
    setObjectName(QStringLiteral("FScadenzeRicorrenti"));
    setWindowTitle(QStringLiteral("Scadenze Ricorrenti"));
    buildUi();
}

void TFScadenzeRicorrenti::buildUi()
{
    resize(560, 420);
    auto* root = new QVBoxLayout(this);

    auto* top = new QGridLayout;
    cxSENScadenze = new QSpinBox(this);
    cxSENScadenze->setObjectName(QStringLiteral("cxSENScadenze"));
    // The list has no limit of its own; the field needs one.
    cxSENScadenze->setRange(1, 9999);
    cxSENScadenze->setValue(1);
    auto* lNum = new QLabel(QStringLiteral("Numero Rate"), this);
    lNum->setBuddy(cxSENScadenze);
    CBFrequenza = new QComboBox(this);
    CBFrequenza->setObjectName(QStringLiteral("CBFrequenza"));
    CBFrequenza->setMaxVisibleItems(12);
    // The combo index itself is passed on as the frequency (setCurrentIndex(kFrequenzaMensile),
    // seriesDates, GeneraScadenze), so the items must keep the order of frequenze().
    for (const Frequenza& f : frequenze())
        CBFrequenza->addItem(QString::fromUtf8(f.descrizione), f.id);
    CBFrequenza->installEventFilter(kit::newClearOnDelete(this));
    auto* lFreq = new QLabel(QStringLiteral("Frequenza"), this);
    lFreq->setBuddy(CBFrequenza);
    top->addWidget(lNum, 0, 0);
    top->addWidget(cxSENScadenze, 1, 0);
    top->addWidget(lFreq, 0, 1);
    top->addWidget(CBFrequenza, 1, 1);
    CBFineMese = new QCheckBox(QStringLiteral("Fine mese"), this);
    CBFineMese->setObjectName(QStringLiteral("CBFineMese"));
    CBFineMese->setToolTip(QStringLiteral("Ogni scadenza cade l'ultimo giorno del suo mese"));
    top->addWidget(CBFineMese, 1, 2);
    top->setColumnStretch(1, 1);
    root->addLayout(top);
    preview_ = new QLabel(this);
    preview_->setObjectName(QStringLiteral("LAnteprima"));
    preview_->setWordWrap(true);
    root->addWidget(preview_);

    cxButton3 = new QPushButton(QStringLiteral("Genera"), this);
    cxButton3->setObjectName(QStringLiteral("cxButton3"));
    cxButton3->setAutoDefault(false);
    root->addWidget(cxButton3);

    grid_ = new kit::GridView(this);
    grid_->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    kit::GridColumn importo = kit::GridColumn::money(QStringLiteral("importo"), QStringLiteral("Importo"), 30).editableInPlace();
    importo.headerAlign = Qt::AlignRight | Qt::AlignVCenter;
    grid_->setColumns({
        kit::GridColumn::date(QStringLiteral("data_scad"), QStringLiteral("Data"), 25).editableInPlace(),
        kit::GridColumn::text(QStringLiteral("descrizione"), QStringLiteral("Descrizione"), 60)
            .editableInPlace()
            .countFooter(QStringLiteral("N°: ")),
        importo,
    });
    grid_->setEditable(true);
    // Sorting and grouping stay off, so grid row i is series_[i], which removeDate relies on when
    // it erases by the grid's current row.
    grid_->setSortingEnabled(false);
    grid_->setUserGrouping(false);
    grid_->setColumnChooserEnabled(false);
    grid_->setFitColumnsToWidth(true);
    grid_->setRowsFitText(true);
    grid_->setFooterVisible(true);
    grid_->setCurrencySymbol(ctx_.dm.currencySymbol());
    root->addWidget(grid_, 1);

    auto* buttons = new QHBoxLayout;
    cxButton1 = new QPushButton(QStringLiteral("Nuova"), this);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    cxButton2 = new QPushButton(QStringLiteral("Elimina"), this);
    cxButton2->setObjectName(QStringLiteral("cxButton2"));
    BConferma = new QPushButton(QStringLiteral("Chiudi"), this);
    BConferma->setObjectName(QStringLiteral("BConferma"));
    for (QPushButton* b : {cxButton1, cxButton2, BConferma})
        b->setAutoDefault(false);
    buttons->addWidget(cxButton1);
    buttons->addWidget(cxButton2);
    buttons->addStretch(1);
    buttons->addWidget(BConferma);
    root->addLayout(buttons);

    connect(cxButton3, &QPushButton::clicked, this, &TFScadenzeRicorrenti::generateSeries);
    connect(cxButton1, &QPushButton::clicked, this, &TFScadenzeRicorrenti::addDate);
    connect(cxButton2, &QPushButton::clicked, this, &TFScadenzeRicorrenti::removeDate);
    connect(BConferma, &QPushButton::clicked, this, &QDialog::accept);
    // Each edit in place reads the whole grid back into series_.
    connect(grid_->model(), &kit::GridModel::valueEdited, this, [this] { readSeries(); });
    connect(CBFrequenza, &QComboBox::currentIndexChanged, this, &TFScadenzeRicorrenti::updateFineMese);
    connect(CBFrequenza, &QComboBox::currentIndexChanged, this, &TFScadenzeRicorrenti::updatePreview);
    connect(cxSENScadenze, &QSpinBox::valueChanged, this, &TFScadenzeRicorrenti::updatePreview);
    connect(CBFineMese, &QCheckBox::toggled, this, &TFScadenzeRicorrenti::updatePreview);
}

// series_ is not touched here, so a series made in an earlier opening is shown again unchanged.
void TFScadenzeRicorrenti::prepare(const QDateTime& dataSca, const QString& operazione, store::Money importo)
{
    start_ = dataSca;
    descrizione_ = operazione;
    importo_ = importo;
    cxSENScadenze->setValue(1);
    CBFrequenza->setCurrentIndex(kFrequenzaMensile);
    CBFineMese->setChecked(false);
    updateFineMese();
    showSeries();
}

void TFScadenzeRicorrenti::updateFineMese()
{
    // Offered only where it changes something: a first date on its month's
    // last day and a step of months.
    CBFineMese->setEnabled(fineMesePossibile(start_.date(), CBFrequenza->currentIndex()));
    // The preview is refreshed because the checkbox's enabled state changes which dates it lists.
    updatePreview();
}

void TFScadenzeRicorrenti::updatePreview()
{
    // An index of -1 (no frequency) or an invalid first date gives a hint instead of dates.
    if (CBFrequenza->currentIndex() < 0 || !start_.isValid()) {
        preview_->setText(QStringLiteral("Selezionare la frequenza per vedere le date."));
        return;
    }
    const std::vector<QDate> dates = seriesDates(start_.date(), CBFrequenza->currentIndex(), cxSENScadenze->value(),
                                                 CBFineMese->isEnabled() && CBFineMese->isChecked());
    // the first dates and the last one: a long series would not fit
    constexpr size_t kShown = 6;
    QStringList shown;
    for (size_t i = 0; i < dates.size() && i < kShown; ++i)
        shown << store::dates::toItalian(dates[i]);
    // With kShown 6: 3 dates are all listed; 7 dates give six and the last with no gap; 8 dates
    // give six, "…" and the last.
    if (dates.size() > kShown + 1)
        shown << QStringLiteral("…");
    if (dates.size() > kShown)
        shown << store::dates::toItalian(dates.back());
    preview_->setText(QStringLiteral("Oltre alla prima del %1, le rate saranno %2: %3.")
                          .arg(store::dates::toItalian(start_.date()))
                          .arg(dates.size())
                          .arg(shown.join(QStringLiteral(", "))));
}

void TFScadenzeRicorrenti::Enter(const QDateTime& dataSca, const QString& operazione, store::Money importo)
{
    prepare(dataSca, operazione, importo);
    exec();
}

// The grid is rebuilt from scratch, so the current row is lost and callers set it again.
void TFScadenzeRicorrenti::showSeries()
{
    QVector<kit::GridRow> rows;
    rows.reserve(qsizetype(series_.size()));
    for (const SeriesRow& r : series_)
        rows.push_back({r.dataScad, r.descrizione, QVariant::fromValue(r.importo)});
    grid_->setRows(std::move(rows));
}

void TFScadenzeRicorrenti::readSeries()
{
    std::vector<SeriesRow> out;
    const kit::GridModel* m = grid_->model();
    out.reserve(size_t(m->sourceRowCount()));
    for (const kit::GridRow& r : m->rows())
        out.push_back({kit::GridModel::toDateTime(r.value(ColData)).date(), r.value(ColDescrizione).toString(),
                       kit::GridModel::toMoney(r.value(ColImporto))});
    series_ = std::move(out);
}

void TFScadenzeRicorrenti::generateSeries()
{
    if (CBFrequenza->currentIndex() < 0) {
        ctx_.prompt.info(this, QStringLiteral("Selezionare la frequenza!"));
        return;
    }
    // An existing series is replaced only after a Yes. Any other answer keeps it.
    if (!series_.empty()
        && ctx_.prompt.ask(this, QStringLiteral("Attenzione"), QStringLiteral("Verranno ricalcolate le scadenze, continuare?"),
                            kit::PromptIcon::Warning, kit::PromptButtons::YesNo)
               != kit::PromptAnswer::Yes)
        return;
    // The series uses the first date, description and amount captured in prepare, not later edits
    // in the due-date editor.
    series_ = GeneraScadenze(start_, descrizione_, importo_, cxSENScadenze->value(), CBFrequenza->currentIndex(),
                             CBFineMese->isEnabled() && CBFineMese->isChecked());
    showSeries();
}

void TFScadenzeRicorrenti::addDate()
{
    // A new row copies the first date, description and amount. Once it is last in the rebuilt
    // grid, its date cell opens for editing.
    series_.push_back({start_.date(), descrizione_, importo_});
    showSeries();
    const int row = grid_->rowCount() - 1;
    grid_->setCurrentRow(row);
    QTableView* t = grid_->tableView();
    t->setFocus();
    t->edit(t->model()->index(row, ColData));
}

void TFScadenzeRicorrenti::removeDate()
{
    const int row = grid_->currentRow();
    // No selection (-1) or a row outside the series does nothing.
    if (row < 0 || row >= int(series_.size()))
        return;
    series_.erase(series_.begin() + row);
    showSeries();
    if (!series_.empty())
        grid_->setCurrentRow(std::min(row, int(series_.size()) - 1));
}

// Every way of closing passes through here, whether "Chiudi" accepts or Escape and the close
// button reject. The caller's vector therefore holds the grid's rows even after a cancel.
void TFScadenzeRicorrenti::done(int r)
{
    // A value still being typed belongs to the series.
    // Leaving the cell commits an open editor.
    grid_->tableView()->setCurrentIndex(QModelIndex());
    readSeries();
    QDialog::done(r);
}

} // namespace clb::ui::duedates
