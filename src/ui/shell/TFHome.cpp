/*
 * Builds the home page: a banner with the firm's name, a reminders grid edited in place on the
 * left, and on the right a balances table with a bar chart. The constructor hands the grid model's
 * edit and new-row callbacks to reminderEdited and reminderTyped, so a typed cell goes straight to
 * the Reminders store, while the ribbon's reminder commands arrive through handles and run. Every
 * reload of the reminders goes through applyReminderFilter, which rebuilds the rows and reselects
 * the previous reminder by ID, or else by row. RiepilogoConti refills summary_, and the table, the
 * chart, the tooltips and accountChosen all index it by row position.
 */
#include "core/analysis/ValueScale.h"
#include "ui/shell/TFHome.h"
#include "core/masterdata/Company.h"
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QHeaderView>
#include <QLegend>
#include <QLocale>
#include <QSplitter>
#include <QTableView>
#include <QToolTip>
#include <QCursor>
#include <QVBoxLayout>
#include <QValueAxis>
#include <cmath>
#include "core/duedates/Reminders.h"
#include "ui/duedates/TFPromemoria.h"
#include "ui/kit/ErrorHandler.h"
#include "ui/kit/GridView.h"
#include "ui/kit/PromptService.h"
#include "core/store/TDM.h"
#include "ui/kit/ListFocus.h"

namespace clb::ui::shell {

namespace {

// Key of the reminders grid in the archive's layout file; pageShown restores and storeLayout saves
// under this same key.
const QString kLayoutKey = QStringLiteral("dbgpromemoria");
// Positions of the reminder fields inside a GridRow; they must follow the order of the columns
// given to setColumns and the order toRow builds.
enum ReminderColumn { ColId = 0, ColData, ColDescrizione, ColCompletato };

// An invalid date becomes a null QVariant, so the cell shows empty rather than an invalid date.
kit::GridRow toRow(const clb::duedates::Reminder& r)
{
    return kit::GridRow{r.id, r.data.isValid() ? QVariant(r.data) : QVariant(), r.descrizione, r.completato};
}

// Reverse of toRow; a row from the new-item row carries ID 0, the default set in the constructor,
// which is how reminderEdited tells an unsaved row.
clb::duedates::Reminder fromRow(const kit::GridRow& row)
{
    clb::duedates::Reminder r;
    r.id = row.value(ColId).toLongLong();
    r.data = kit::GridModel::toDateTime(row.value(ColData));
    r.descrizione = row.value(ColDescrizione).toString();
    r.completato = row.value(ColCompletato).toBool();
    return r;
}

// Bold blue label; the constructor uses it at 14 points for the section titles and at 11 points
// for the sub title.
QLabel* heading(const QString& text, const QString& name, QWidget* parent, int pointSize)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    QFont f = l->font();
    f.setPointSize(pointSize);
    f.setBold(true);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: #1e4e8c;"));
    return l;
}

} // namespace

TFHome::TFHome(kit::AppContext& ctx, QWidget* parent)
    : kit::Page(ctx, parent)
{
    setObjectName(QStringLiteral("FHome"));

    // Banner with the firm's name.
    auto* banner = new QFrame(this);
    banner->setObjectName(QStringLiteral("PBanner"));
    banner->setStyleSheet(QStringLiteral(
        "#PBanner { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #1e4e8c, stop:1 #5b8fd0); }"));
    // Shows "Benvenuto" until pageShown writes the firm's name from the open archive.
    denominazione_ = new QLabel(QStringLiteral("Benvenuto"), banner);
    denominazione_->setObjectName(QStringLiteral("LDenominazione"));
    QFont bf = denominazione_->font();
    bf.setPointSize(20);
    bf.setBold(true);
    denominazione_->setFont(bf);
    denominazione_->setStyleSheet(QStringLiteral("color: white;"));
    denominazione_->setTextInteractionFlags(Qt::NoTextInteraction);
    auto* bannerLayout = new QHBoxLayout(banner);
    bannerLayout->setContentsMargins(18, 12, 18, 12);
    bannerLayout->addWidget(denominazione_);
    bannerLayout->addStretch();

    // Left: the reminders.
    auto* left = new QWidget(this);
    left->setObjectName(QStringLiteral("PPromemoria"));
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(12, 10, 6, 12);
    auto* leftHead = new QHBoxLayout;
    leftHead->addWidget(heading(QStringLiteral("Promemoria"), QStringLiteral("LPromemoria"), left, 14));
    leftHead->addStretch();
    completati_ = new QCheckBox(QStringLiteral("Nascondi completati"), left);
    completati_->setObjectName(QStringLiteral("CBCompletati"));
    // Checked from the start, so the first loading already hides completed reminders.
    completati_->setChecked(true);
    // Connected to clicked, which only a user's click emits, so the setChecked call above does not
    // trigger a reload before the grid exists.
    connect(completati_, &QCheckBox::clicked, this, [this] { kit::guarded(ctx_.prompt, this, [this] { applyReminderFilter(); }); });
    leftHead->addWidget(completati_);
    leftLayout->addLayout(leftHead);

    reminders_ = new kit::GridView(left);
    reminders_->setObjectName(QStringLiteral("DBGPromemoria"));
    reminders_->tableView()->setObjectName(QStringLiteral("DBGPromemoriaTableView1"));
    kit::GridColumn data = kit::GridColumn::dateTime(QStringLiteral("data"), QStringLiteral("Data"), 28)
        .editableInPlace().objectName(QStringLiteral("DBGPromemoriaTableView1data"));
    // Day, month and year plus hours and minutes, matching the time a reminder carries.
    data.format = QStringLiteral("dd/MM/yyyy hh:mm");
    reminders_->setColumns({
        kit::GridColumn::integer(QStringLiteral("ID"), QStringLiteral("ID"), 10).hidden().notInChooser(),
        data,
        kit::GridColumn::text(QStringLiteral("descrizione"), QStringLiteral("Descrizione"), 60)
            .editableInPlace().objectName(QStringLiteral("DBGPromemoriaTableView1descrizione")),
        kit::GridColumn::check(QStringLiteral("completato"), QStringLiteral("Completato"), 14)
            .editableInPlace().objectName(QStringLiteral("DBGPromemoriaTableView1completato")),
    });
    // an archive open read-only: the reminders are read, not typed
    const bool writable = !ctx_.dm.readOnly();
    // One flag drives both: a read-only archive gets no in-place editing and no new-item row.
    reminders_->setEditable(writable);
    reminders_->setNewItemRow(writable);
    reminders_->setSortingEnabled(true);
    reminders_->setColumnsMovable(true);
    reminders_->setUserGrouping(false);
    reminders_->setFooterVisible(false);
    // A new row starts with ID 0, no date, empty text and no tick; ID 0 marks it as not yet
    // stored.
    reminders_->model()->setNewRowDefaults(kit::GridRow{0, QVariant(), QString(), false});
    // The model passes the source row, not the sorted view row; the handler's result is whatever
    // reminderEdited reports, true only when the change was stored.
    reminders_->model()->setEditHandler([this](int row, int column, const QVariant& v) {
        return reminderEdited(row, column, v);
    });
    // reminderTyped may rewrite the row in place, giving it the ID the store assigned.
    reminders_->model()->setNewRowHandler([this](kit::GridRow& row) { return reminderTyped(row); });
    leftLayout->addWidget(reminders_, 1);

    // Right: the account summary.
    auto* right = new QWidget(this);
    right->setObjectName(QStringLiteral("PInformazioni"));
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(6, 10, 12, 12);
    rightLayout->addWidget(heading(QStringLiteral("Informazioni"), QStringLiteral("LInformazioni"), right, 14));
    rightLayout->addWidget(heading(QStringLiteral("Riepilogo conti"), QStringLiteral("LRiepilogoConti"), right, 11));

    balances_ = new kit::GridView(right);
    balances_->setObjectName(QStringLiteral("DBGRiepilogoConti"));
    balances_->tableView()->setObjectName(QStringLiteral("DBGRiepilogoContiTableView1"));
    // The footer adds up the balances, in bold; the red rule for negatives below applies to both
    // cells and footer.
    kit::GridColumn saldo = kit::GridColumn::money(QStringLiteral("saldo"), QStringLiteral("Saldo"), 40).sumFooter(false);
    saldo.footer.bold = true;
    // Reads column 1, the balance, and paints it red when it is below a default-constructed Money;
    // otherwise an invalid QColor leaves the default colour.
    saldo.colorFor = [](const kit::GridRow& r) {
        return kit::GridModel::toMoney(r.value(1)) < store::Money() ? QColor(0xc0, 0x1c, 0x1c) : QColor();
    };
    saldo.footer.colorFor = [](store::Money m) { return m < store::Money() ? QColor(0xc0, 0x1c, 0x1c) : QColor(); };
    balances_->setColumns({
        kit::GridColumn::text(QStringLiteral("nome_conto"), QStringLiteral("Conto"), 60).fixed()
            .textFooter(QStringLiteral("Totale")),
        saldo.fixed(),
    });
    balances_->setEditable(false);
    // Sorting stays off so grid row i is always summary_[i], which rowActivated and the chart
    // tooltips rely on.
    balances_->setSortingEnabled(false);
    balances_->setColumnsMovable(false);
    balances_->setUserGrouping(false);
    balances_->setColumnChooserEnabled(false);
    balances_->setCurrencySymbol(ctx_.dm.currencySymbol());
    // The bounds check keeps a stale or out-of-range row from indexing summary_.
    connect(balances_, &kit::GridView::rowActivated, this, [this](int row) {
        if (row >= 0 && row < summary_.size())
            emit accountChosen(summary_.at(row).id);
    });
    // Stretch 0: fitBalancesHeight fixes its height, and the chart, with stretch 1, takes the
    // rest.
    rightLayout->addWidget(balances_, 0);

    chart_ = new QChart;
    chart_->setObjectName(QStringLiteral("ChartConti"));
    chart_->legend()->setAlignment(Qt::AlignBottom);
    chart_->setAnimationOptions(QChart::NoAnimation);
    chart_->setBackgroundRoundness(0);
    // Italian locale with localized numbers, so the axis labels use Italian separators.
    chart_->setLocale(QLocale(QLocale::Italian, QLocale::Italy));
    chart_->setLocalizeNumbers(true);
    chartView_ = new QChartView(chart_, right);
    chartView_->setObjectName(QStringLiteral("DBGRiepilogoContiChart"));
    chartView_->setRenderHint(QPainter::Antialiasing);
    chartView_->setMinimumHeight(220);
    rightLayout->addWidget(chartView_, 1);

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("SplitHome"));
    split->addWidget(left);
    split->addWidget(right);
    // Equal stretch gives each side half the width; neither side can be collapsed to nothing.
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    split->setChildrenCollapsible(false);

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    main->addWidget(banner);
    main->addWidget(split, 1);

    // Opening the page: reminders with the filter, then the balances.
    if (ctx_.dm.isOpen()) {
        kit::guarded(ctx_.prompt, this, [this] {
            applyReminderFilter();
            RiepilogoConti();
        });
    }
}

// Runs on every showing: the name, the layout and both data sets are read again, but only while an
// archive is open.
void TFHome::pageShown()
{
    if (!ctx_.dm.isOpen())
        return;
    kit::guarded(ctx_.prompt, this, [this] { denominazione_->setText(clb::masterdata::Company::GetDenominazione(ctx_.dm.ConnessioneDB())); });
    // Counterpart of storeLayout: same file and key, so column order and widths survive between
    // sessions.
    reminders_->restoreLayout(ctx_.dm.paths().gridLayoutFile(), kLayoutKey);
    kit::guarded(ctx_.prompt, this, [this] {
        applyReminderFilter();
        RiepilogoConti();
    });
}

void TFHome::storeLayout()
{
    reminders_->storeLayout(ctx_.dm.paths().gridLayoutFile(), kLayoutKey);
}

bool TFHome::hideCompleted() const
{
    return completati_->isChecked();
}

// currentRow can be -1 or beyond the rows after a reload; both give 0, the same value the new-item
// row's ID has.
qint64 TFHome::currentReminderId() const
{
    const int row = reminders_->currentRow();
    if (row < 0 || row >= reminders_->rowCount())
        return 0;
    return reminders_->value(row, QStringLiteral("ID")).toLongLong();
}

void TFHome::applyReminderFilter()
{
    if (!ctx_.dm.isOpen())
        return;
    // ID and row are taken before setRows replaces the rows, since afterwards the current row no
    // longer refers to the same reminder.
    const qint64 keep = currentReminderId();
    const int keepRow = reminders_->currentRow();
    // The store applies the "Nascondi completati" filter itself; the grid only shows what comes
    // back.
    const QList<clb::duedates::Reminder> list = clb::duedates::Reminders(ctx_.dm.ConnessioneDB()).list(hideCompleted());
    QVector<kit::GridRow> rows;
    rows.reserve(list.size());
    for (const clb::duedates::Reminder& r : list)
        rows.append(toRow(r));
    reminders_->setRows(std::move(rows));
    selectReminder(keep, keepRow);
}

// The reminder with that ID; when it left the list, the one now in its place.
void TFHome::selectReminder(qint64 id, int fallbackRow)
{
    // An empty grid has nothing to select; without this return the clamp below would get an upper
    // bound of -1.
    if (reminders_->rowCount() == 0)
        return;
    for (int i = 0; i < reminders_->rowCount(); ++i) {
        if (reminders_->value(i, QStringLiteral("ID")).toLongLong() == id) {
            reminders_->setCurrentRow(i);
            return;
        }
    }
    // Example: the reminder on row 5 was marked completed and filtered out, leaving 5 rows;
    // clamp(5, 0, 4) selects row 4, the last one.
    reminders_->setCurrentRow(std::clamp(fallbackRow, 0, reminders_->rowCount() - 1));
}

// Returns true only when the change reached the archive; the row is read from the model's source
// rows because sourceRow ignores the view's sorting.
bool TFHome::reminderEdited(int sourceRow, int column, const QVariant& value)
{
    kit::GridModel* m = reminders_->model();
    if (sourceRow < 0 || sourceRow >= m->sourceRowCount())
        return false;
    clb::duedates::Reminder r = fromRow(m->rows().at(sourceRow));
    // ID 0 is the not-yet-stored new-item row; its content is stored by reminderTyped instead.
    if (r.id == 0)
        return false;
    bool stored = false;
    switch (column) {
    case ColCompletato: {
        // The value before the change decides the question.
        const QString text = r.completato
            ? QStringLiteral("Segnare il promemoria ") + r.descrizione + QStringLiteral(" come non completato?")
            : QStringLiteral("Segnare il promemoria ") + r.descrizione + QStringLiteral(" come completato?");
        // Declined: nothing is written and the handler reports no change.
        if (!ctx_.prompt.question(this, text))
            return false;
        // Stored, then the filter again: a reminder just marked done leaves
        // the list. The grid keeps the reloaded rows.
        return kit::guarded(ctx_.prompt, this, [&] {
            // Stored value is the negation of the one read from the row, not the incoming value,
            // matching the question asked.
            clb::duedates::Reminders(ctx_.dm.ConnessioneDB()).setCompletato(r.id, !r.completato);
            applyReminderFilter();
        });
    }
    // Date and description only change the copy r; the store call after the switch writes it.
    case ColData:
        r.data = kit::GridModel::toDateTime(value);
        break;
    case ColDescrizione:
        // Cut to kMaxDescrizione characters before storing.
        r.descrizione = value.toString().left(clb::duedates::Reminders::kMaxDescrizione);
        break;
    // Any other column, the hidden ID included, is not editable here.
    default:
        return false;
    }
    // stored takes change()'s result; it stays false when the guarded call does not get that far.
    kit::guarded(ctx_.prompt, this, [&] { stored = clb::duedates::Reminders(ctx_.dm.ConnessioneDB()).change(r); });
    return stored;
}

// Called for the new-item row; on success row is replaced by the stored reminder with its new ID,
// and false means nothing was stored.
bool TFHome::reminderTyped(kit::GridRow& row)
{
    clb::duedates::Reminder r = fromRow(row);
    // Same length cut as in reminderEdited, applied before the emptiness check.
    r.descrizione = r.descrizione.left(clb::duedates::Reminders::kMaxDescrizione);
    // A tick alone in the new-item row is no reminder: nothing is stored.
    if (r.descrizione.trimmed().isEmpty() && !r.data.isValid())
        return false;
    qint64 id = 0;
    // A failed add returns false, so the typed row is not kept as a stored reminder.
    if (!kit::guarded(ctx_.prompt, this, [&] { id = clb::duedates::Reminders(ctx_.dm.ConnessioneDB()).add(r); }))
        return false;
    // Rebuilt from r so the grid shows the truncated text, then given the ID the store assigned.
    row = toRow(r);
    row[ColId] = id;
    return true;
}

// newP 1 opens the editor for a new reminder, 0 for the reminder with that ID; prepare returning
// false ends it without showing the dialog.
void TFHome::runEditor(int newP, qint64 id)
{
    duedates::TFPromemoria dlg(ctx_, window());
    if (!dlg.prepare(newP, id))
        return;
    if (dlg.exec() == QDialog::Accepted) {
        const qint64 stored = dlg.storedId();
        kit::guarded(ctx_.prompt, this, [this] { applyReminderFilter(); });
        // After the reload the stored reminder is selected; if the filter hid it, fallbackRow 0
        // selects the first row.
        selectReminder(stored);
    }
}

bool TFHome::handles(kit::PageCommand c) const
{
    using enum kit::PageCommand;
    // Only the three reminder commands; the ribbon's other commands are not this page's.
    return c == NewReminder || c == EditReminder || c == DeleteReminder;
}

void TFHome::run(const kit::Command& c)
{
    switch (c.id) {
    case kit::PageCommand::NewReminder: newReminder(); break;
    case kit::PageCommand::EditReminder: editReminder(); break;
    case kit::PageCommand::DeleteReminder: deleteReminder(); break;
    default: break;
    }
}

void TFHome::newReminder()
{
    kit::guarded(ctx_.prompt, this, [this] { runEditor(1, 0); });
}

void TFHome::editReminder()
{
    const qint64 id = currentReminderId();
    if (id == 0)
        return;   // nothing listed: nothing to change
    kit::guarded(ctx_.prompt, this, [&] { runEditor(0, id); });
}

void TFHome::deleteReminder()
{
    const qint64 id = currentReminderId();
    if (id == 0)
        return;
    // The description is read from the current row for the question only; the deletion goes by ID.
    const QString descr = reminders_->value(reminders_->currentRow(), QStringLiteral("descrizione")).toString();
    if (!ctx_.prompt.confirmDelete(this, QStringLiteral("Eliminare il promemoria ") + descr + QStringLiteral(" ?")))
        return;
    // Position taken before the reload; afterwards focusNeighbour receives it to set the focus
    // near where the deleted reminder was.
    const int shown = kit::shownRow(reminders_);
    kit::guarded(ctx_.prompt, this, [&] {
        clb::duedates::Reminders(ctx_.dm.ConnessioneDB()).remove(id);
        applyReminderFilter();
    });
    kit::focusNeighbour(reminders_, shown);
}

// The balances table as tall as its rows (up to ten, then it scrolls), so the
// chart below gets the rest of the page.
void TFHome::fitBalancesHeight()
{
    QTableView* t = balances_->tableView();
    // Space for at least 2 and at most 10 rows: 0 accounts reserve 2 rows, 15 accounts reserve 10
    // and the table scrolls.
    const int rows = std::clamp(int(summary_.size()), 2, 10);
    const int rowH = t->verticalHeader()->defaultSectionSize();
    const int headerH = t->horizontalHeader()->sizeHint().height();
    // Footer height is estimated as the font height plus 12 pixels, and counted only when the
    // footer is visible.
    const int footerH = balances_->isFooterVisible() ? t->fontMetrics().height() + 12 : 0;
    // Example: header 24, rows 5 × 22, frame 1 on each side, no footer: 24 + 110 + 2 = 136 pixels.
    balances_->setFixedHeight(headerH + rows * rowH + 2 * t->frameWidth() + footerH);
}

void TFHome::RiepilogoConti()
{
    if (!ctx_.dm.isOpen())
        return;
    // summary_ is replaced first; the rows, the chart and the hover tooltips below all follow its
    // order.
    summary_ = clb::journal::RiepilogoConti(ctx_.dm.ConnessioneDB());

    QVector<kit::GridRow> rows;
    rows.reserve(summary_.size());
    for (const clb::journal::AccountBalance& a : summary_)
        rows.append(kit::GridRow{a.nome_conto, QVariant::fromValue(a.saldo)});
    // The symbol is read again on each refresh, so a currency changed in the settings shows
    // without reopening the page.
    balances_->setCurrencySymbol(ctx_.dm.currencySymbol());
    balances_->setRows(std::move(rows));
    fitBalancesHeight();

    // The chart: one group of bars per account.
    chart_->removeAllSeries();
    for (QAbstractAxis* axis : chart_->axes())
        chart_->removeAxis(axis), delete axis;
    auto* entrate = new QBarSet(QStringLiteral("Entrate"));
    auto* uscite = new QBarSet(QStringLiteral("Uscite"));
    auto* saldo = new QBarSet(QStringLiteral("Saldo"));
    entrate->setColor(QColor(0x2e, 0x9d, 0x3a));
    entrate->setBorderColor(QColor(0x1f, 0x6e, 0x28));
    uscite->setColor(QColor(0xd3, 0x2f, 0x2f));
    uscite->setBorderColor(QColor(0x9a, 0x1f, 0x1f));
    saldo->setColor(QColor(0x2f, 0x6d, 0xc4));
    saldo->setBorderColor(QColor(0x1e, 0x4e, 0x8c));
    QStringList names;
    // Both bounds start at 0, so the scale always contains zero: balances from 100 to 500 give lo
    // 0 and hi 500.
    double lo = 0, hi = 0;
    for (const clb::journal::AccountBalance& a : summary_) {
        names << a.nome_conto;
        *entrate << a.entrate.toDouble();
        *uscite << a.uscite.toDouble();
        *saldo << a.saldo.toDouble();
        for (double v : {a.entrate.toDouble(), a.uscite.toDouble(), a.saldo.toDouble()}) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    auto* series = new QBarSeries;
    // index is the account's position in summary_; the hovered set decides which of its three
    // figures is shown.
    connect(series, &QBarSeries::hovered, chartView_, [this](bool on, int index, QBarSet* set) {
        if (!on || index < 0 || index >= summary_.size()) {
            QToolTip::hideText();
            return;
        }
        const clb::journal::AccountBalance& a = summary_.at(index);
        // The set is recognised by its label; any set other than "Entrate" or "Uscite" shows the
        // balance.
        const store::Money v = set->label() == QLatin1String("Entrate") ? a.entrate
                      : set->label() == QLatin1String("Uscite") ? a.uscite : a.saldo;
        QToolTip::showText(QCursor::pos(), a.nome_conto + QStringLiteral(" - ") + set->label()
                                               + QStringLiteral(": ") + ctx_.dm.currency(v), chartView_);
    });
    series->append(entrate);
    series->append(uscite);
    series->append(saldo);
    chart_->addSeries(series);

    auto* axisX = new QBarCategoryAxis;
    axisX->append(names);
    QFont small = axisX->labelsFont();
    // One point smaller than the default; a font sized in pixels reports no point size and gets 8
    // points.
    small.setPointSizeF(small.pointSizeF() > 0 ? small.pointSizeF() - 1 : 8);
    axisX->setLabelsFont(small);
    // A few accounts: whole names; many: shortened so they do not overlap.
    axisX->setTruncateLabels(names.size() > 6);
    chart_->addAxis(axisX, Qt::AlignBottom);
    series->attachAxis(axisX);
    auto* axisY = new QValueAxis;
    // valueScale turns the data bounds into the axis minimum, maximum and tick count.
    const clb::analysis::ValueScale scale = clb::analysis::valueScale(lo, hi);
    axisY->setRange(scale.min, scale.max);
    axisY->setTickCount(scale.ticks);
    // Whole numbers only on the value axis; exact amounts are in the tooltips.
    axisY->setLabelFormat(QStringLiteral("%.0f"));
    chart_->addAxis(axisY, Qt::AlignLeft);
    series->attachAxis(axisY);
}

} // namespace clb::ui::shell
