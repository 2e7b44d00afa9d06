/*
 * Defines the contalibro-cli commands and the work each one does. A command pairs its options with
 * a check, which validates arguments without an archive, and a run function, which turns an open
 * Session into an Output: a Table of columns, rows, footer and meta, plus notes and a callable
 * that builds the printout only when asked. Run functions rebuild the same filter structs the
 * program's pages use, call the core calculations and lay out their rows column by column. Words
 * typed by the user (periods, types, statuses, months, tables) are compared after folded(), so
 * case, '-', '_' and '°' do not matter. Options are parsed twice, once by the check and again by
 * the run, both with the same helpers.
 */
#include "cli/Commands.h"
#include <QDate>
#include <QVariant>
#include <optional>
#include "cli/EinvoiceCommand.h"
#include "cli/StatementCommand.h"
#include "cli/Session.h"
#include "core/analysis/PeriodSummary.h"
#include "core/analysis/SummaryReport.h"
#include "core/analysis/TextExport.h"
#include "core/analysis/VatRegister.h"
#include "core/duedates/DueDateQuery.h"
#include "core/duedates/DueDateReport.h"
#include "core/journal/AccountSummary.h"
#include "core/journal/JournalQuery.h"
#include "core/journal/JournalReport.h"
#include "core/reports/Layout.h"
#include "core/store/Periods.h"
#include "core/store/ArchiveSettings.h"
#include "core/store/TDM.h"

namespace clb::cli {

using store::Money;

// ISO form first, then day-first: "5/3/2024" is 5 March 2024. Anything else throws UsageError
// naming the option.
QDate parseDate(const QString& text, const QString& option)
{
    QDate d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        d = QDate::fromString(text, QStringLiteral("d/M/yyyy"));
    if (!d.isValid())
        throw UsageError(QStringLiteral("Data non valida per --%1: %2 (AAAA-MM-GG o GG/MM/AAAA).").arg(option, text));
    return d;
}

namespace {

QVariant money(Money m) { return QVariant::fromValue(m); }

// A built-in layout laid out over `data`, dated by the session's clock, as the
// page's "Stampa" does it.
reports::Document printout(Session& s, const reports::Layout& layout, const reports::ReportData& data, const QString& title)
{
    // The print date comes from the session's clock, so --today fixes the date on the printout as
    // well.
    reports::RenderOptions options;
    options.printDate = s.dm().clock().now();
    options.currencySymbol = s.dm().currencySymbol();
    options.site = s.dm().settings().webCaption();
    reports::Document doc = reports::paginate(layout, data, options);
    doc.title = title;
    return doc;
}

reports::Layout builtinLayout(const QString& name)
{
    // Built-in layouts are read from the Qt resources, e.g. ":/reports/elenco_contalibro.json".
    return reports::loadLayoutFrom(QStringLiteral(":/reports/") + name + QStringLiteral(".json"), QString());
}

// "mese corrente", "Mese-corrente", "MESE_CORRENTE" are one name.
QString folded(const QString& s)
{
    // Examples: " Mese_Corrente " becomes "mese corrente"; "1° trimestre" becomes "1 trimestre",
    // with the inner spaces squeezed by simplified().
    QString t = s.trimmed().toCaseFolded();
    t.replace(QLatin1Char('-'), QLatin1Char(' '));
    t.replace(QLatin1Char('_'), QLatin1Char(' '));
    t.remove(QChar(0x00B0));   // "1° trimestre"
    return t.simplified();
}

// ---- balances ---------------------------------------------------------------

Output balances(Session& s, const Args&)
{
    // Each row comes straight from the account summary the start page uses; the footer and meta
    // both carry the total of the final balances, placed under the saldo column.
    const QList<journal::AccountBalance> rows = journal::RiepilogoConti(s.db());
    Output o;
    Table& t = o.table;
    t.title = QStringLiteral("Riepilogo conti");
    t.columns = {{QStringLiteral("id"), QStringLiteral("ID"), Kind::Integer},
                 {QStringLiteral("conto"), QStringLiteral("Conto"), Kind::Text},
                 {QStringLiteral("saldo_iniziale"), QStringLiteral("Saldo iniziale"), Kind::Money},
                 {QStringLiteral("entrate"), QStringLiteral("Entrate"), Kind::Money},
                 {QStringLiteral("uscite"), QStringLiteral("Uscite"), Kind::Money},
                 {QStringLiteral("saldo"), QStringLiteral("Saldo"), Kind::Money}};
    for (const journal::AccountBalance& r : rows)
        t.rows.push_back({r.id, r.nome_conto, money(r.saldo_iniziale), money(r.entrate), money(r.uscite), money(r.saldo)});
    const Money total = journal::totaleSaldi(rows);
    t.footer = QVariantList{QVariant(), QStringLiteral("Totale"), QVariant(), QVariant(), QVariant(), money(total)};
    t.meta = {{QStringLiteral("totale"), money(total)}};
    return o;
}

// ---- journal ----------------------------------------------------------------

store::JournalPeriod journalPeriod(const QString& text)
{
    // Each JournalPeriod index from 0 to kJournalPeriodCount-1 is tried, comparing folded
    // captions, so "MESE-CORRENTE" matches the caption "mese corrente".
    for (int i = 0; i < store::kJournalPeriodCount; ++i) {
        const auto p = store::JournalPeriod(i);
        if (folded(store::periodCaption(p)) == folded(text))
            return p;
    }
    // "personalizzato" is accepted by name here as well, whatever the captions in the loop above
    // contain.
    if (folded(text) == QLatin1String("personalizzato"))
        return store::JournalPeriod::Personalizzato;
    QStringList names;
    for (int i = 0; i < store::kJournalPeriodCount; ++i)
        names << QLatin1Char('"') + store::periodCaption(store::JournalPeriod(i)) + QLatin1Char('"');
    throw UsageError(QStringLiteral("Periodo sconosciuto: %1. Periodi: %2.").arg(text, names.join(QStringLiteral(", "))));
}

journal::TipoFiltro journalType(const QString& text)
{
    const QString t = folded(text);
    if (t == QLatin1String("tutti")) return journal::TipoFiltro::Tutti;
    // Singular and plural forms are both accepted, so "entrata" and "Uscite" work.
    if (t == QLatin1String("entrate") || t == QLatin1String("entrata")) return journal::TipoFiltro::Entrate;
    if (t == QLatin1String("uscite") || t == QLatin1String("uscita")) return journal::TipoFiltro::Uscite;
    throw UsageError(QStringLiteral("Tipo sconosciuto: %1 (entrate, uscite o tutti).").arg(text));
}

// The filters the journal and the due-date list share.
struct SharedFilter {
    std::optional<qint64> conto, categoria, controparte;
    bool includiSottocategorie = false;
    journal::TipoFiltro tipo = journal::TipoFiltro::Tutti;
    QString operazione, riferimento;
    QDate dataDocumento;
};

// Validation only: results are thrown away and the run function parses the same values again.
void checkShared(const Args& a)
{
    for (const char* o : {"from", "to", "document-date"})
        if (a.has(QLatin1String(o)))
            parseDate(a.value(QLatin1String(o)), QLatin1String(o));
    // A period that ends before it starts is a slip, not an empty list.
    if (a.has(QStringLiteral("from")) && a.has(QStringLiteral("to"))
        && parseDate(a.value(QStringLiteral("from")), QStringLiteral("from"))
               > parseDate(a.value(QStringLiteral("to")), QStringLiteral("to")))
        throw UsageError(QStringLiteral("--from %1 viene dopo --to %2.")
                             .arg(a.value(QStringLiteral("from")), a.value(QStringLiteral("to"))));
    if (a.has(QStringLiteral("type")))
        journalType(a.value(QStringLiteral("type")));
    // --subcategories makes sense only beside a category, so alone it is a usage error.
    if (a.has(QStringLiteral("subcategories")) && !a.has(QStringLiteral("category")))
        throw UsageError(QStringLiteral("--subcategories vale solo con --category."));
}

// Account, category and contact are resolved through the session by ID or name; options that are
// not given stay unset, and absent text options come back as empty strings.
SharedFilter sharedFilter(Session& s, const Args& a, QStringList* notes)
{
    SharedFilter f;
    if (a.has(QStringLiteral("account")))
        f.conto = s.account(a.value(QStringLiteral("account")));
    if (a.has(QStringLiteral("category"))) {
        bool isMain = false;
        f.categoria = s.category(a.value(QStringLiteral("category")), &isMain);
        // As on the pages: the box is enabled for a main category only.
        f.includiSottocategorie = a.has(QStringLiteral("subcategories")) && isMain;
        if (a.has(QStringLiteral("subcategories")) && !isMain)
            *notes << QStringLiteral("Nota: --subcategories ignorato, la categoria scelta è già una sottocategoria.");
    }
    if (a.has(QStringLiteral("contact")))
        f.controparte = s.contact(a.value(QStringLiteral("contact")));
    if (a.has(QStringLiteral("type")))
        f.tipo = journalType(a.value(QStringLiteral("type")));
    f.operazione = a.value(QStringLiteral("text"));
    f.riferimento = a.value(QStringLiteral("reference"));
    if (a.has(QStringLiteral("document-date")))
        f.dataDocumento = parseDate(a.value(QStringLiteral("document-date")), QStringLiteral("document-date"));
    return f;
}

void checkJournal(const Args& a)
{
    // --from/--to belong to the custom period only; with another named period they are refused,
    // and without --period they select the custom period in journalList.
    const bool custom = a.has(QStringLiteral("from")) || a.has(QStringLiteral("to"));
    if (a.has(QStringLiteral("period"))) {
        const auto p = journalPeriod(a.value(QStringLiteral("period")));
        if (custom && p != store::JournalPeriod::Personalizzato)
            throw UsageError(QStringLiteral("--from e --to valgono solo con il periodo personalizzato."));
    }
    checkShared(a);
}

Output journalList(Session& s, const Args& a)
{
    journal::JournalFilter f;
    const bool custom = a.has(QStringLiteral("from")) || a.has(QStringLiteral("to"));
    // An explicit --period wins; from/to alone imply Personalizzato; with neither, f.period keeps
    // its default, which the help describes as the current month.
    if (a.has(QStringLiteral("period")))
        f.period = journalPeriod(a.value(QStringLiteral("period")));
    else if (custom)
        f.period = store::JournalPeriod::Personalizzato;
    // Each bound is set only when given, so one of them may stay at the filter's default.
    if (a.has(QStringLiteral("from")))
        f.dal = parseDate(a.value(QStringLiteral("from")), QStringLiteral("from"));
    if (a.has(QStringLiteral("to")))
        f.al = parseDate(a.value(QStringLiteral("to")), QStringLiteral("to"));
    Output o;
    const SharedFilter sf = sharedFilter(s, a, &o.notes);
    f.conto = sf.conto;
    f.categoria = sf.categoria;
    f.includiSottocategorie = sf.includiSottocategorie;
    f.controparte = sf.controparte;
    f.tipo = sf.tipo;
    f.operazione = sf.operazione;
    f.riferimento = sf.riferimento;
    f.dataDocumento = sf.dataDocumento;

    // The journal is computed like the page: filter, clock (so --today moves "current month"), and
    // currency symbol.
    const journal::JournalResult r = journal::CalcolaMov(s.dm().ConnessioneDB(), s.dm().clock(), f, {s.dm().currencySymbol()});
    // Competence columns appear when asked or whenever the archive has competence analysis on, so
    // the same command yields 12 or 14 columns depending on the archive.
    const bool competence = a.has(QStringLiteral("competence")) || r.analisiPeriodo;
    if (a.has(QStringLiteral("competence")) && !r.analisiPeriodo)
        o.notes << QStringLiteral("Nota: l'analisi per competenza non è attiva in questo archivio (Impostazioni); "
                                  "le colonne di competenza restano vuote.");

    Table& t = o.table;
    t.title = QStringLiteral("Contalibro");
    t.columns = {{QStringLiteral("id"), QStringLiteral("ID"), Kind::Integer},
                 {QStringLiteral("data"), QStringLiteral("Data"), Kind::Date},
                 {QStringLiteral("tipo"), QStringLiteral("Tipo"), Kind::Text},
                 {QStringLiteral("conto"), QStringLiteral("Conto"), Kind::Text},
                 {QStringLiteral("operazione"), QStringLiteral("Operazione"), Kind::Text},
                 {QStringLiteral("categoria"), QStringLiteral("Categoria"), Kind::Text},
                 {QStringLiteral("controparte"), QStringLiteral("Controparte"), Kind::Text},
                 {QStringLiteral("riferimento"), QStringLiteral("Riferimento"), Kind::Text},
                 {QStringLiteral("data_documento"), QStringLiteral("Data Doc."), Kind::Date},
                 {QStringLiteral("entrate"), QStringLiteral("Entrate"), Kind::Money},
                 {QStringLiteral("uscite"), QStringLiteral("Uscite"), Kind::Money},
                 {QStringLiteral("saldo"), QStringLiteral("Saldo"), Kind::Money}};
    if (competence)
        t.columns += {{QStringLiteral("competenza_inizio"), QStringLiteral("Inizio Competenza"), Kind::Date},
                      {QStringLiteral("competenza_fine"), QStringLiteral("Fine Competenza"), Kind::Date}};
    // Taken after the competence columns are added, so blank rows match the final width, 12 or 14.
    const int width = int(t.columns.size());
    auto blank = [width] { return QVariantList(width); };
    // the sheet shows the program's journal: its columns in its order, no ID
    t.sheetColumns = {2, 1, 3, 5, 6, 4, 7, 8};
    if (competence)
        t.sheetColumns += {12, 13};
    t.sheetColumns += {9, 10, 11};

    // The carried-forward line opens the list, as on the page and the printout.
    QVariantList lead = blank();
    // The caption goes under operazione (4) and the carried balance under saldo (11).
    lead[4] = r.balanceHead.trimmed();
    lead[11] = money(r.carried);
    t.lead = lead;
    Money in, out;
    // Each row is added to both totals, while only the cell matching tipoMovimento (0 entrate, 1
    // uscite) is filled.
    for (const journal::JournalRow& row : r.rows) {
        // The other direction's amount stays blank, as in the list.
        QVariantList v{row.id, QDate(row.dataOperazione), journal::tipoMovimentoText(row.tipoMovimento), r.conto(row),
                       r.operazione(row), r.categoria(row), r.denominazione(row), r.riferimento(row),
                       row.dataDocumento.isValid() ? QVariant(row.dataDocumento) : QVariant(),
                       row.tipoMovimento == 0 ? money(row.entrate()) : QVariant(),
                       row.tipoMovimento == 1 ? money(row.uscite()) : QVariant(), money(row.saldo)};
        if (competence)
            v << (row.competenzaInizio.isValid() ? QVariant(row.competenzaInizio) : QVariant())
              << (row.competenzaFine.isValid() ? QVariant(row.competenzaFine) : QVariant());
        t.rows.push_back(v);
        in += row.entrate();
        out += row.uscite();
    }
    QVariantList foot = blank();
    // Footer follows the lead's layout: the count under operazione, totals under entrate and
    // uscite, the closing balance under saldo.
    foot[4] = QStringLiteral("N° Movimenti: %1").arg(r.rows.size());
    foot[9] = money(in);
    foot[10] = money(out);
    foot[11] = money(r.closing);
    t.footer = foot;
    // The result is captured by value but the Session by reference, so this callable may only run
    // while the Session lives; run in Cli.cpp calls it inside the block that owns the Session.
    o.document = [&s, r] {
        return printout(s, builtinLayout(QStringLiteral("elenco_contalibro")), journal::journalReportData(r),
                        QStringLiteral("Contalibro"));
    };
    // dal and al are null when the period covers everything, so the meta has no dates then.
    t.meta = {{QStringLiteral("dal"), r.bounds.all() ? QVariant() : QVariant(r.bounds.start)},
              {QStringLiteral("al"), r.bounds.all() ? QVariant() : QVariant(r.bounds.end)},
              {QStringLiteral("saldo_riportato"), money(r.carried)},
              {QStringLiteral("movimenti"), qint64(r.rows.size())},
              {QStringLiteral("totale_entrate"), money(in)},
              {QStringLiteral("totale_uscite"), money(out)},
              {QStringLiteral("saldo_finale"), money(r.closing)}};
    return o;
}

// ---- due dates --------------------------------------------------------------

store::DueDatePeriod duePeriod(const QString& text)
{
    // Same matching as journalPeriod, against the due-date list's own captions.
    for (int i = 0; i < store::kDueDatePeriodCount; ++i) {
        const auto p = store::DueDatePeriod(i);
        if (folded(store::periodCaption(p)) == folded(text))
            return p;
    }
    if (folded(text) == QLatin1String("personalizzato"))
        return store::DueDatePeriod::Personalizzato;
    QStringList names;
    for (int i = 0; i < store::kDueDatePeriodCount; ++i)
        names << QLatin1Char('"') + store::periodCaption(store::DueDatePeriod(i)) + QLatin1Char('"');
    throw UsageError(QStringLiteral("Periodo sconosciuto: %1. Periodi: %2.").arg(text, names.join(QStringLiteral(", "))));
}

duedates::Stato dueStatus(const QString& text)
{
    const QString t = folded(text);
    // "da pagare" after folding also matches "da-pagare" and "DA_PAGARE"; masculine and feminine
    // plurals are both accepted.
    if (t == QLatin1String("tutti") || t == QLatin1String("tutte")) return duedates::Stato::Tutti;
    if (t == QLatin1String("da pagare")) return duedates::Stato::DaPagare;
    if (t == QLatin1String("pagati") || t == QLatin1String("pagate")) return duedates::Stato::Pagati;
    throw UsageError(QStringLiteral("Stato sconosciuto: %1 (da-pagare, pagati o tutti).").arg(text));
}

void checkDue(const Args& a)
{
    // Same rule as the journal: from/to only with the custom period.
    const bool custom = a.has(QStringLiteral("from")) || a.has(QStringLiteral("to"));
    if (a.has(QStringLiteral("period"))) {
        const auto p = duePeriod(a.value(QStringLiteral("period")));
        if (custom && p != store::DueDatePeriod::Personalizzato)
            throw UsageError(QStringLiteral("--from e --to valgono solo con il periodo personalizzato."));
    }
    if (a.has(QStringLiteral("status")))
        dueStatus(a.value(QStringLiteral("status")));
    checkShared(a);
}

Output dueList(Session& s, const Args& a)
{
    duedates::DueFilter f;
    const bool custom = a.has(QStringLiteral("from")) || a.has(QStringLiteral("to"));
    if (a.has(QStringLiteral("period")))
        f.periodo = duePeriod(a.value(QStringLiteral("period")));
    else if (custom)
        f.periodo = store::DueDatePeriod::Personalizzato;
    if (a.has(QStringLiteral("from")))
        f.dal = parseDate(a.value(QStringLiteral("from")), QStringLiteral("from"));
    if (a.has(QStringLiteral("to")))
        f.al = parseDate(a.value(QStringLiteral("to")), QStringLiteral("to"));
    // Without --status, f.stato keeps the filter's default.
    if (a.has(QStringLiteral("status")))
        f.stato = dueStatus(a.value(QStringLiteral("status")));
    Output o;
    const SharedFilter sf = sharedFilter(s, a, &o.notes);
    f.conto = sf.conto;
    f.categoria = sf.categoria;
    f.includiSottocategorie = sf.includiSottocategorie;
    f.controparte = sf.controparte;
    f.tipo = sf.tipo;
    f.operazione = sf.operazione;
    f.riferimento = sf.riferimento;
    f.dataDocumento = sf.dataDocumento;

    // The due dates are computed with the session's clock, so "current month" follows --today.
    const duedates::DueResult r = duedates::CalcolaScad(s.db(), s.dm().clock(), f);
    o.document = [&s, r] {
        return printout(s, builtinLayout(QStringLiteral("elenco_scadenze")), duedates::dueListReportData(r),
                        QStringLiteral("Scadenzario"));
    };
    Table& t = o.table;
    t.title = QStringLiteral("Scadenzario");
    t.columns = {{QStringLiteral("id"), QStringLiteral("ID"), Kind::Integer},
                 {QStringLiteral("data_scadenza"), QStringLiteral("Scadenza"), Kind::Date},
                 {QStringLiteral("tipo"), QStringLiteral("Tipo"), Kind::Text},
                 {QStringLiteral("conto"), QStringLiteral("Conto"), Kind::Text},
                 {QStringLiteral("operazione"), QStringLiteral("Operazione"), Kind::Text},
                 {QStringLiteral("categoria"), QStringLiteral("Categoria"), Kind::Text},
                 {QStringLiteral("controparte"), QStringLiteral("Controparte"), Kind::Text},
                 {QStringLiteral("codice"), QStringLiteral("Codice"), Kind::Text},
                 {QStringLiteral("riferimento"), QStringLiteral("Riferimento"), Kind::Text},
                 {QStringLiteral("data_documento"), QStringLiteral("Data Doc."), Kind::Date},
                 {QStringLiteral("pagato"), QStringLiteral("Pagato"), Kind::Boolean},
                 {QStringLiteral("entrate"), QStringLiteral("Entrate"), Kind::Money},
                 {QStringLiteral("uscite"), QStringLiteral("Uscite"), Kind::Money}};
    // tipo 0 fills entrate and 1 fills uscite; the other cell stays empty, while the footer uses
    // the totals returned by CalcolaScad.
    for (const duedates::DueRow& row : r.rows)
        t.rows.push_back({row.id, row.dataScadenza, row.tipoStr(), row.conto, row.operazione, row.clcCategoria,
                          row.denominazione, row.codice, row.riferimento,
                          row.dataDocumento.isValid() ? QVariant(row.dataDocumento) : QVariant(), row.pagato,
                          row.tipo == 0 ? money(row.entrate) : QVariant(), row.tipo == 1 ? money(row.uscite) : QVariant()});
    // Footer positions: 4 is operazione, 11 entrate, 12 uscite.
    QVariantList foot(t.columns.size());
    foot[4] = QStringLiteral("N° Scadenze: %1").arg(r.rows.size());
    foot[11] = money(r.totEntrate);
    foot[12] = money(r.totUscite);
    t.footer = foot;
    t.meta = {{QStringLiteral("dal"), r.bounds.all() ? QVariant() : QVariant(r.bounds.start)},
              {QStringLiteral("al"), r.bounds.all() ? QVariant() : QVariant(r.bounds.end)},
              {QStringLiteral("scadenze"), qint64(r.rows.size())},
              {QStringLiteral("totale_entrate"), money(r.totEntrate)},
              {QStringLiteral("totale_uscite"), money(r.totUscite)}};
    return o;
}

// ---- vat --------------------------------------------------------------------

int vatPeriod(const QString& text)
{
    // A caption match returns its index in vatPeriodCaptions; "t2" or "Q2" returns 2 directly, so
    // the quarter shorthands rely on the quarters sitting at indexes 1 to 4 of the captions.
    const QString t = folded(text);
    const QStringList captions = store::vatPeriodCaptions();
    for (int i = 0; i < captions.size(); ++i)
        if (folded(captions.at(i)) == t)
            return i;
    for (int q = 1; q <= 4; ++q)
        if (t == QStringLiteral("t%1").arg(q) || t == QStringLiteral("q%1").arg(q))
            return q;
    throw UsageError(QStringLiteral("Periodo IVA sconosciuto: %1 (annuale, t1…t4 o \"1° trimestre\"…, gennaio…dicembre).").arg(text));
}

int vatYear(const Args& a, int fallback)
{
    // A year is a plain integer from 1900 to 3000; "24" or "2024a" are refused.
    if (!a.has(QStringLiteral("year")))
        return fallback;
    bool ok = false;
    const int y = a.value(QStringLiteral("year")).toInt(&ok);
    if (!ok || y < 1900 || y > 3000)
        throw UsageError(QStringLiteral("Anno non valido: %1 (da 1900 a 3000).").arg(a.value(QStringLiteral("year"))));
    return y;
}

void checkVat(const Args& a)
{
    // The fallback 2000 is only a placeholder here: the call is made for its error alone.
    vatYear(a, 2000);
    if (a.has(QStringLiteral("period")))
        vatPeriod(a.value(QStringLiteral("period")));
}

Output vatRegister(Session& s, const Args& a)
{
    // Defaults: the clock's current year and the period vatPeriodIndex picks from the clock.
    const int year = vatYear(a, s.dm().clock().today().year());
    const int period = a.has(QStringLiteral("period")) ? vatPeriod(a.value(QStringLiteral("period")))
                                                       : store::vatPeriodIndex(s.dm().clock());
    const analysis::VatTotals v = analysis::CalcolaRegistroIva(s.db(), year, period);
    Output o;
    // year, period and the totals are captured by value; the Session again by reference.
    o.document = [&s, v, year, period] {
        // Custom layout beside the program first, as the window does.
        reports::Layout layout = reports::loadLayout(QStringLiteral("registro_iva"), QString(), s.dm().paths());
        // The period line reads year and caption, e.g. "2024 - " followed by the chosen caption.
        layout.setText(QStringLiteral("periodo"), QString::number(year) + QStringLiteral(" - ") + store::vatPeriodCaptions().at(period));
        layout.setText(QStringLiteral("iva_entrate"), s.dm().currency(v.debito));
        layout.setText(QStringLiteral("iva_uscite"), s.dm().currency(v.credito));
        layout.setText(QStringLiteral("saldo"), s.dm().currency(v.saldo));
        return printout(s, layout, reports::ReportData(), QStringLiteral("Registro Iva"));
    };
    Table& t = o.table;
    t.title = QStringLiteral("Registro Iva");
    t.columns = {{QStringLiteral("voce"), QStringLiteral("Voce"), Kind::Text},
                 {QStringLiteral("importo"), QStringLiteral("Importo"), Kind::Money}};
    // Three rows: VAT on income (debit), VAT on expenses (credit), and the balance
    // CalcolaRegistroIva returns.
    t.rows = {{QStringLiteral("Iva a debito (Entrate)"), money(v.debito)},
              {QStringLiteral("Iva a credito (Uscite)"), money(v.credito)},
              {QStringLiteral("Saldo"), money(v.saldo)}};
    t.meta = {{QStringLiteral("anno"), year},
              {QStringLiteral("periodo"), store::vatPeriodCaptions().at(period)},
              {QStringLiteral("dal"), v.first},
              {QStringLiteral("al"), v.last},
              {QStringLiteral("iva_debito"), money(v.debito)},
              {QStringLiteral("iva_credito"), money(v.credito)},
              {QStringLiteral("saldo"), money(v.saldo)}};
    return o;
}

// ---- summary ----------------------------------------------------------------

enum class SummaryTable { Accounts, Categories, Movements, Contacts, Daily };

SummaryTable summaryTable(const QString& text)
{
    const QString t = folded(text);
    // An absent --table is empty, so accounts is the default.
    if (t.isEmpty() || t == QLatin1String("accounts")) return SummaryTable::Accounts;
    if (t == QLatin1String("categories")) return SummaryTable::Categories;
    if (t == QLatin1String("movements")) return SummaryTable::Movements;
    if (t == QLatin1String("contacts")) return SummaryTable::Contacts;
    if (t == QLatin1String("daily")) return SummaryTable::Daily;
    throw UsageError(QStringLiteral("Tabella sconosciuta: %1 (accounts, categories, movements, contacts o daily).").arg(text));
}

// 1..12, or the month's name as the page lists it ("marzo").
int summaryMonth(const Args& a)
{
    // 0 stands for the whole year.
    if (!a.has(QStringLiteral("month")))
        return 0;
    const QString text = a.value(QStringLiteral("month"));
    bool ok = false;
    const int m = text.toInt(&ok);
    if (ok && m >= 1 && m <= 12)
        return m;
    const QStringList captions = store::summaryPeriodCaptions();
    // Index 0 of the captions is skipped; a matching caption returns its index as the month
    // number, so "Marzo" gives 3 if the third caption folds to "marzo".
    for (int i = 1; i < captions.size(); ++i)
        if (folded(captions.at(i)) == folded(text))
            return i;
    throw UsageError(QStringLiteral("Mese non valido: %1 (da 1 a 12 o il nome del mese).").arg(text));
}

void checkSummary(const Args& a)
{
    // Validation only: the placeholder year 2000 is unused and --table is checked even when
    // absent, giving accounts.
    vatYear(a, 2000);
    summaryMonth(a);
    summaryTable(a.value(QStringLiteral("table")));
}

Output summary(Session& s, const Args& a)
{
    Output o;
    analysis::SummaryInputs in;
    in.year = vatYear(a, s.dm().clock().today().year());
    in.period = summaryMonth(a);
    in.amount = a.has(QStringLiteral("vat-excluded")) ? analysis::AmountBasis::IvaEsclusa : analysis::AmountBasis::IvaInclusa;
    // As on the page: the competence choices exist only where the archive's settings turn them on.
    in.analisiPeriodo = s.dm().Impostazioni().analisiPeriodo();
    // Competence dating is used only when asked and switched on in the archive settings; otherwise
    // movements are placed by date.
    in.date = a.has(QStringLiteral("competence")) && in.analisiPeriodo ? analysis::DateBasis::DataCompetenza
                                                                       : analysis::DateBasis::DataMovimento;
    const SummaryTable which = summaryTable(a.value(QStringLiteral("table")));
    // The else-if gives at most one note about --competence: disabled archive first, then the
    // wrong table.
    if (a.has(QStringLiteral("competence")) && !in.analisiPeriodo)
        o.notes << QStringLiteral("Nota: l'analisi per competenza non è attiva in questo archivio (Impostazioni); "
                                  "i movimenti sono collocati per data.");
    else if (a.has(QStringLiteral("competence")) && which != SummaryTable::Categories && which != SummaryTable::Movements)
        o.notes << QStringLiteral("Nota: --competence vale solo per le tabelle categories e movements.");
    if (a.has(QStringLiteral("vat-excluded")) && which == SummaryTable::Accounts)
        o.notes << QStringLiteral("Nota: il riepilogo dei conti somma sempre gli importi Iva inclusa.");

    Table& t = o.table;
    t.title = analysis::TitoloRiepilogo(in.year, in.period);
    const auto col = [](const char* key, const char* caption, Kind kind) {
        return Column{QLatin1String(key), QString::fromUtf8(caption), kind};
    };
    // Totals collected by sums; what net means depends on the table chosen.
    Money totalIn, totalOut, net;
    const auto sums = [&](Money e, Money u, Money n) {
        totalIn += e;
        totalOut += u;
        net += n;
    };
    qint64 count = 0;
    // Only the vector for the chosen table is filled, and the whole struct is copied into the
    // printout callable below.
    analysis::Riepilogo all;   // only the chosen table is computed
    switch (which) {
    case SummaryTable::Accounts: {
        t.columns = {col("id", "ID", Kind::Integer), col("conto", "Conto", Kind::Text),
                     col("saldo_precedente", "Saldo precedente", Kind::Money), col("entrate", "Entrate", Kind::Money),
                     col("uscite", "Uscite", Kind::Money), col("saldo", "Saldo", Kind::Money)};
        all.VTRiepilogoConti = analysis::CalcolaConti(s.db(), in);
        for (const analysis::RigaConto& r : all.VTRiepilogoConti) {
            t.rows.push_back({r.ID_conto, r.nome_conto, money(r.saldo_precedente), money(r.entrate), money(r.uscite), money(r.saldo)});
            sums(r.entrate, r.uscite, r.saldo);
        }
        // Footer: the account count under conto, totals under entrate, uscite and saldo.
        t.footer = QVariantList{QVariant(), QStringLiteral("N° Conti: %1").arg(t.rows.size()), QVariant(),
                                money(totalIn), money(totalOut), money(net)};
        break;
    }
    case SummaryTable::Categories: {
        t.columns = {col("id", "ID", Kind::Integer), col("categoria", "Categoria", Kind::Text),
                     col("movimenti", "N° Movimenti", Kind::Integer), col("entrate", "Entrate", Kind::Money),
                     col("uscite", "Uscite", Kind::Money), col("totale", "Totale", Kind::Money),
                     col("categoria_principale", "Categoria principale", Kind::Text)};
        all.VTRiepilogoCategorie = analysis::CalcolaCategorieSintetica(s.db(), in);
        for (const analysis::RigaCategoria& r : all.VTRiepilogoCategorie) {
            t.rows.push_back({r.ID_categoria, r.nome_categoria, r.numero_movimenti, money(r.entrate), money(r.uscite),
                              money(r.saldo), r.categoria_principale});
            sums(r.entrate, r.uscite, r.saldo);
            // The movement count is summed over the categories and shown in the footer under N°
            // Movimenti.
            count += r.numero_movimenti;
        }
        t.footer = QVariantList{QVariant(), QStringLiteral("N° Categorie: %1").arg(t.rows.size()), count,
                                money(totalIn), money(totalOut), money(net), QVariant()};
        break;
    }
    case SummaryTable::Movements: {
        t.columns = {col("id", "ID", Kind::Integer), col("data", "Data", Kind::Date), col("tipo", "Tipo", Kind::Text),
                     col("conto", "Conto", Kind::Text), col("controparte", "Controparte", Kind::Text),
                     col("operazione", "Operazione", Kind::Text), col("riferimento", "Riferimento", Kind::Text),
                     col("data_documento", "Data Doc.", Kind::Date)};
        // Competence date columns here depend on the archive setting, not on --competence.
        if (in.analisiPeriodo)
            t.columns += {col("competenza_inizio", "Inizio Competenza", Kind::Date),
                          col("competenza_fine", "Fine Competenza", Kind::Date)};
        t.columns += {col("entrate", "Entrate", Kind::Money), col("uscite", "Uscite", Kind::Money),
                      col("categoria", "Categoria", Kind::Text)};
        const auto date = [](const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(); };
        all.VTMovimenti = analysis::CalcolaCategorieDettagliata(s.db(), in);
        for (const analysis::RigaMovimento& r : all.VTMovimenti) {
            // The other direction's amount stays blank, as in the list.
            QVariantList v{r.ID, r.data_operazione, r.tipo_movimento_str, r.conto, r.denominazione, r.operazione,
                           r.riferimento, date(r.data_documento)};
            if (in.analisiPeriodo)
                v << date(r.data_competenza_inizio) << date(r.data_competenza_fine);
            v << (r.tipo_movimento == 0 ? money(r.entrate) : QVariant())
              << (r.tipo_movimento == 1 ? money(r.uscite) : QVariant()) << r.categoria;
            t.rows.push_back(v);
            // The net passed is zero; it is computed once after the loop, e.g. 100 in and 40 out
            // give 60.
            sums(r.entrate, r.uscite, Money());
        }
        QVariantList foot(t.columns.size());
        // Index 5 is operazione in both layouts; the last three columns are always entrate,
        // uscite, categoria, so size-3 and size-2 hit the money columns with or without
        // competence.
        foot[5] = QStringLiteral("N° Movimenti: %1").arg(t.rows.size());
        foot[foot.size() - 3] = money(totalIn);
        foot[foot.size() - 2] = money(totalOut);
        t.footer = foot;
        net = totalIn - totalOut;
        break;
    }
    case SummaryTable::Contacts: {
        t.columns = {col("id", "ID", Kind::Integer), col("anagrafica", "Anagrafica", Kind::Text),
                     col("codice", "Codice", Kind::Text), col("denominazione", "Denominazione", Kind::Text),
                     col("movimenti", "N° Movimenti", Kind::Integer), col("entrate", "Entrate", Kind::Money),
                     col("uscite", "Uscite", Kind::Money), col("totale", "Totale", Kind::Money)};
        all.VTRiepilogoAnagrafiche = analysis::CalcolaAnagrafiche(s.db(), in);
        for (const analysis::RigaAnagrafica& r : all.VTRiepilogoAnagrafiche) {
            t.rows.push_back({r.ID_anagrafica, r.anagrafica, r.codice, r.denominazione, r.n_movimenti,
                              money(r.entrate), money(r.uscite), money(r.saldo)});
            sums(r.entrate, r.uscite, r.saldo);
        }
        t.footer = QVariantList{QVariant(), QStringLiteral("N° Anagrafiche: %1").arg(t.rows.size()), QVariant(), QVariant(),
                                QVariant(), money(totalIn), money(totalOut), money(net)};
        break;
    }
    case SummaryTable::Daily: {
        t.columns = {col("data", "Data", Kind::Date), col("saldo", "Saldo", Kind::Money)};
        all.VTSaldoGiornaliero = analysis::CalcolaSaldoGiornaliero(s.db(), in);
        for (const analysis::RigaGiorno& r : all.VTSaldoGiornaliero) {
            t.rows.push_back({r.Data, money(r.Saldo)});
            // net becomes the sum of every day's Saldo, which is what meta reports as saldo for
            // this table.
            net += r.Saldo;
        }
        t.footer = QVariantList{QStringLiteral("N° Giorni: %1").arg(t.rows.size()), QVariant()};
        break;
    }
    }
    // The page's printout of the same table.
    const analysis::StampaKind kind = which == SummaryTable::Accounts     ? analysis::StampaKind::Conti
                                      : which == SummaryTable::Categories ? analysis::StampaKind::CategorieSintetica
                                      : which == SummaryTable::Movements  ? analysis::StampaKind::CategorieDettagliata
                                      : which == SummaryTable::Contacts   ? analysis::StampaKind::Anagrafiche
                                                                          : analysis::StampaKind::SaldoGiornaliero;
    // Any competence left out is worked out only in competence mode; otherwise an empty one is
    // passed, and the basis text goes both into the printout and into meta.
    const QString basis = analysis::summaryBasis(
        in, in.date == analysis::DateBasis::DataCompetenza ? analysis::competenceLeftOut(s.dm().ConnessioneDB(), in)
                                                           : analysis::CompetenceLeftOut{},
        s.dm().currencySymbol());
    o.document = [&s, all, kind, title = t.title, basis] {
        return printout(s, builtinLayout(analysis::layoutName(kind)), analysis::summaryReportData(all, title, basis),
                        analysis::pdfName(kind));
    };
    // The meta dates come from the year and month, not from the rows, so an empty table still
    // reports its period.
    const store::PeriodBounds b = store::summaryPeriodBounds(in.year, in.period);
    t.meta = {{QStringLiteral("anno"), in.year},
              {QStringLiteral("mese"), in.period == 0 ? QVariant() : QVariant(in.period)},
              {QStringLiteral("dal"), b.start},
              {QStringLiteral("al"), b.end},
              {QStringLiteral("importi"), in.amount == analysis::AmountBasis::IvaEsclusa ? QStringLiteral("iva_esclusa")
                                                                                      : QStringLiteral("iva_inclusa")},
              {QStringLiteral("data"), in.date == analysis::DateBasis::DataCompetenza ? QStringLiteral("competenza")
                                                                                   : QStringLiteral("movimento")},
              {QStringLiteral("base"), basis},
              {QStringLiteral("numero_righe"), qint64(t.rows.size())}};
    // The daily table has no income or expense totals, so only saldo goes into its meta.
    if (which != SummaryTable::Daily)
        t.meta += {{QStringLiteral("totale_entrate"), money(totalIn)}, {QStringLiteral("totale_uscite"), money(totalOut)}};
    t.meta += {{QStringLiteral("saldo"), money(net)}};
    return o;
}

OptionSpec opt(const char* name, const char* value, const char* help)
{
    // An empty value name makes the option a switch, which Args::parse refuses to give a value.
    return {QLatin1String(name), QString::fromUtf8(value), QString::fromUtf8(help)};
}

QList<OptionSpec> filterOptions()
{
    // Filters shared by journal and duedates; their values are read by sharedFilter and checked by
    // checkShared.
    return {opt("account", "CONTO", "solo il conto (ID o nome)"),
            opt("category", "CATEGORIA", "solo la categoria (ID, nome o \"principale -> sotto\")"),
            opt("subcategories", "", "con --category principale: anche le sue sottocategorie"),
            opt("contact", "CONTROPARTE", "solo la controparte (ID, nome o codice)"),
            opt("type", "TIPO", "entrate, uscite o tutti"),
            opt("text", "TESTO", "operazione contenente il testo (% e _ come jolly)"),
            opt("reference", "TESTO", "riferimento contenente il testo"),
            opt("document-date", "DATA", "solo quelli con questa data del documento")};
}

} // namespace

const QList<Command>& commands()
{
    // Fields in order: name, synopsis, summary, description, options, check, run, the printable
    // flag used for pdf, and runOnFiles. The two file commands have a null run; Cli's run
    // dispatches on runOnFiles before run would be called.
    static const QList<Command> list = {
        {QStringLiteral("balances"), QStringLiteral("balances ARCHIVIO [opzioni]"),
         QStringLiteral("saldi dei conti e totale, come nella pagina iniziale"),
         QStringLiteral("Per ogni conto: saldo iniziale, entrate, uscite e saldo attuale (ogni importo\n"
                        "arrotondato a due decimali prima della somma); in fondo il totale dei saldi."),
         {},
         [](const Args&) {},
         balances,
         false},
        {QStringLiteral("journal"), QStringLiteral("journal ARCHIVIO [filtri] [opzioni]"),
         QStringLiteral("elenco dei movimenti con i filtri della pagina Contalibro"),
         QStringLiteral("I movimenti del periodo in ordine di data con il saldo progressivo; la prima riga è il\n"
                        "saldo riportato (i filtri valgono anche per lui, il periodo no), l'ultima i totali.\n"
                        "Senza --period né --from/--to il periodo è il mese corrente, come nella pagina."),
         QList<OptionSpec>{opt("period", "NOME", "oggi, \"settimana corrente\", \"mese corrente\", \"ultimi 30 giorni\", \"mese scorso\",\n"
                                "                                \"ultimo semestre\", \"anno corrente\", \"anno scorso\", tutto, personalizzato"),
          opt("from", "DATA", "periodo personalizzato: dal giorno (AAAA-MM-GG o GG/MM/AAAA)"),
          opt("to", "DATA", "periodo personalizzato: al giorno (senza, oggi)")} + filterOptions() + QList<OptionSpec>{
          opt("competence", "", "aggiunge le colonne di competenza (piene se l'archivio ha l'analisi per competenza)")},
         checkJournal,
         journalList},
        {QStringLiteral("duedates"), QStringLiteral("duedates ARCHIVIO [filtri] [opzioni]"),
         QStringLiteral("scadenzario con i filtri della pagina Scadenzario"),
         QStringLiteral("Le scadenze in ordine di data con i totali di entrate e uscite. Senza opzioni, come\n"
                        "nella pagina: tutte le date, solo quelle da pagare."),
         QList<OptionSpec>{opt("status", "STATO", "da-pagare (predefinito), pagati o tutti"),
          opt("period", "NOME", "tutto (predefinito), oggi, \"settimana corrente\", \"mese corrente\", \"mese prossimo\",\n"
                                "                                \"prossimo semestre\", \"anno corrente\", personalizzato"),
          opt("from", "DATA", "periodo personalizzato: dal giorno (AAAA-MM-GG o GG/MM/AAAA)"),
          opt("to", "DATA", "periodo personalizzato: al giorno (senza, oggi)")} + filterOptions(),
         checkDue,
         dueList},
        {QStringLiteral("summary"),
         QStringLiteral("summary ARCHIVIO [--year ANNO] [--month MESE] [--vat-excluded] [--competence] [--table TABELLA] [opzioni]"),
         QStringLiteral("riepilogo di un anno o di un mese, come nella pagina Riepilogo"),
         QStringLiteral("Una delle cinque tabelle della pagina Riepilogo per un anno intero o per un suo mese, con le\n"
                        "stesse cifre (ogni importo arrotondato a due decimali prima della somma); l'ultima riga\n"
                        "porta il numero di righe e i totali. Senza --year l'anno corrente, senza --month tutto l'anno."),
         {opt("year", "ANNO", "anno, da 1900 a 3000 (predefinito: l'anno corrente)"),
          opt("month", "MESE", "mese, da 1 a 12 o per nome (predefinito: tutto l'anno)"),
          opt("table", "TABELLA", "accounts (conti, predefinita), categories (categorie, sintetica),\n"
                                  "                                movements (categorie, dettagliata), contacts (anagrafiche),\n"
                                  "                                daily (saldo giornaliero)"),
          opt("vat-excluded", "", "importi Iva esclusa (non per accounts, che somma sempre Iva inclusa)"),
          opt("competence", "", "categories e movements per data di competenza (se l'archivio ha l'analisi\n"
                                "                                per competenza)")},
         checkSummary,
         summary},
        {QStringLiteral("vat"), QStringLiteral("vat ARCHIVIO [--year ANNO] [--period PERIODO] [opzioni]"),
         QStringLiteral("registro IVA: IVA a debito, a credito e saldo di un periodo"),
         QStringLiteral("L'IVA delle entrate (a debito) e delle uscite (a credito) dei movimenti datati nel periodo,\n"
                        "ogni importo arrotondato a due decimali, e il saldo (positivo se l'IVA è dovuta).\n"
                        "Senza opzioni: il mese corrente dell'anno corrente."),
         {opt("year", "ANNO", "anno, da 1900 a 3000 (predefinito: l'anno corrente)"),
          opt("period", "PERIODO", "annuale, t1…t4 (o \"1° trimestre\"…), gennaio…dicembre")},
         checkVat,
         vatRegister},
        {QStringLiteral("einvoice"), QStringLiteral("einvoice FILE|CARTELLA|ZIP... [--format tsv|csv|json]"),
         QStringLiteral("contenuto di fatture elettroniche (XML, firmate .p7m, zip), senza archivio"),
         QStringLiteral("Legge fatture elettroniche FatturaPA (FPA12, FPR12) da file .xml e .xml.p7m, da cartelle\n"
                        "(con le sottocartelle) e da zip (anche uno dentro l'altro) e stampa una riga per fattura e\n"
                        "una per rata. Ricevute e metadati del Sistema di Interscambio sono righe \"altro\"; un file\n"
                        "non leggibile è una riga \"errore\" con il motivo, ripetuto sullo standard error.\n"
                        "Non apre alcun archivio."),
         {},
         [](const Args&) {},
         nullptr,
         false,
         [](const Args& a, const FileRun&) { return einvoiceList(a); }},
        {QStringLiteral("statement"),
         QStringLiteral("statement FILE [--profile NOME] [--archive ARCHIVIO --account CONTO] [--format tsv|csv|json]"),
         QStringLiteral("movimenti di un estratto conto (camt.053, OFX, CSV, xlsx), senza scrivere"),
         QStringLiteral("Legge un estratto conto bancario (camt.053 dalla versione 02 alla 08, OFX/QFX nelle forme\n"
                        "SGML e XML, CSV e xlsx delle banche) e stampa una riga per movimento con la chiave usata contro\n"
                        "i doppioni. Un CSV (o xlsx) si legge con il profilo salvato per file di quella forma, o con quello\n"
                        "indicato, o con le impostazioni indovinate. Con --archive e --account aggiunge lo stato che\n"
                        "ogni riga avrebbe importandola (nuovo, già presente, paga la scadenza, giroconto), aprendo\n"
                        "l'archivio in sola lettura. Non scrive nulla."),
         {opt("profile", "NOME", "profilo CSV salvato da usare"),
          opt("archive", "ARCHIVIO", "archivio contro cui confrontare le righe (in sola lettura)"),
          opt("account", "CONTO", "il conto dell'archivio a cui l'estratto appartiene (ID o nome)")},
         checkStatement,
         nullptr,
         false,
         statementList},
    };
    return list;
}

// Exact, case-sensitive match on the name; null for an unknown command, which run reports as a
// usage error.
const Command* findCommand(const QString& name)
{
    for (const Command& c : commands())
        if (c.name == name)
            return &c;
    return nullptr;
}

} // namespace clb::cli
