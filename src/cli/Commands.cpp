#include "cli/Commands.h"
#include <QDate>
#include <QVariant>
#include <optional>
#include "cli/Session.h"
#include "core/analysis/VatRegister.h"
#include "core/duedates/DueDateQuery.h"
#include "core/journal/AccountSummary.h"
#include "core/journal/JournalQuery.h"
#include "core/store/Periods.h"
#include "core/store/TDM.h"

namespace clb::cli {

using store::Money;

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

// "mese corrente", "Mese-corrente", "MESE_CORRENTE" are one name.
QString folded(const QString& s)
{
    QString t = s.trimmed().toCaseFolded();
    t.replace(QLatin1Char('-'), QLatin1Char(' '));
    t.replace(QLatin1Char('_'), QLatin1Char(' '));
    t.remove(QChar(0x00B0));   // "1° trimestre"
    return t.simplified();
}

// ---- balances ---------------------------------------------------------------

Output balances(Session& s, const Args&)
{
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
    for (int i = 0; i < store::kJournalPeriodCount; ++i) {
        const auto p = store::JournalPeriod(i);
        if (folded(store::periodCaption(p)) == folded(text))
            return p;
    }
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

void checkShared(const Args& a)
{
    for (const char* o : {"from", "to", "document-date"})
        if (a.has(QLatin1String(o)))
            parseDate(a.value(QLatin1String(o)), QLatin1String(o));
    if (a.has(QStringLiteral("type")))
        journalType(a.value(QStringLiteral("type")));
    if (a.has(QStringLiteral("subcategories")) && !a.has(QStringLiteral("category")))
        throw UsageError(QStringLiteral("--subcategories vale solo con --category."));
}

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
    if (a.has(QStringLiteral("period")))
        f.period = journalPeriod(a.value(QStringLiteral("period")));
    else if (custom)
        f.period = store::JournalPeriod::Personalizzato;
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

    const journal::JournalResult r = journal::CalcolaMov(s.dm(), f);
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
    const int width = int(t.columns.size());
    auto blank = [width] { return QVariantList(width); };

    // The carried-forward line opens the list, as on the page and the printout.
    QVariantList lead = blank();
    lead[4] = r.balanceHead.trimmed();
    lead[11] = money(r.carried);
    t.lead = lead;
    Money in, out;
    for (const journal::JournalRow& row : r.rows) {
        // The other direction's amount stays blank, as in the list.
        QVariantList v{row.id, row.dataOperazione, journal::tipoMovimentoText(row.tipoMovimento), r.conto(row),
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
    foot[4] = QStringLiteral("N° Movimenti: %1").arg(r.rows.size());
    foot[9] = money(in);
    foot[10] = money(out);
    foot[11] = money(r.closing);
    t.footer = foot;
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
    if (t == QLatin1String("tutti") || t == QLatin1String("tutte")) return duedates::Stato::Tutti;
    if (t == QLatin1String("da pagare")) return duedates::Stato::DaPagare;
    if (t == QLatin1String("pagati") || t == QLatin1String("pagate")) return duedates::Stato::Pagati;
    throw UsageError(QStringLiteral("Stato sconosciuto: %1 (da-pagare, pagati o tutti).").arg(text));
}

void checkDue(const Args& a)
{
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

    const duedates::DueResult r = duedates::CalcolaScad(s.db(), s.dm().clock(), f);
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
    for (const duedates::DueRow& row : r.rows)
        t.rows.push_back({row.id, row.dataScadenza, row.tipoStr(), row.conto, row.operazione, row.clcCategoria,
                          row.denominazione, row.codice, row.riferimento,
                          row.dataDocumento.isValid() ? QVariant(row.dataDocumento) : QVariant(), row.pagato,
                          row.tipo == 0 ? money(row.entrate) : QVariant(), row.tipo == 1 ? money(row.uscite) : QVariant()});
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
    vatYear(a, 2000);
    if (a.has(QStringLiteral("period")))
        vatPeriod(a.value(QStringLiteral("period")));
}

Output vatRegister(Session& s, const Args& a)
{
    const int year = vatYear(a, s.dm().clock().today().year());
    const int period = a.has(QStringLiteral("period")) ? vatPeriod(a.value(QStringLiteral("period")))
                                                       : store::vatPeriodIndex(s.dm().clock());
    const analysis::VatTotals v = analysis::CalcolaRegistroIva(s.db(), year, period);
    Output o;
    Table& t = o.table;
    t.title = QStringLiteral("Registro Iva");
    t.columns = {{QStringLiteral("voce"), QStringLiteral("Voce"), Kind::Text},
                 {QStringLiteral("importo"), QStringLiteral("Importo"), Kind::Money}};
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

OptionSpec opt(const char* name, const char* value, const char* help)
{
    return {QLatin1String(name), QString::fromUtf8(value), QString::fromUtf8(help)};
}

QList<OptionSpec> filterOptions()
{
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
    static const QList<Command> list = {
        {QStringLiteral("balances"), QStringLiteral("balances ARCHIVIO [opzioni]"),
         QStringLiteral("saldi dei conti e totale, come nella pagina iniziale"),
         QStringLiteral("Per ogni conto: saldo iniziale, entrate, uscite e saldo attuale (ogni importo\n"
                        "arrotondato a due decimali prima della somma); in fondo il totale dei saldi."),
         {},
         [](const Args&) {},
         balances},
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
        {QStringLiteral("vat"), QStringLiteral("vat ARCHIVIO [--year ANNO] [--period PERIODO] [opzioni]"),
         QStringLiteral("registro IVA: IVA a debito, a credito e saldo di un periodo"),
         QStringLiteral("L'IVA delle entrate (a debito) e delle uscite (a credito) dei movimenti datati nel periodo,\n"
                        "ogni importo arrotondato a due decimali, e il saldo (positivo se l'IVA è dovuta).\n"
                        "Senza opzioni: il mese corrente dell'anno corrente."),
         {opt("year", "ANNO", "anno, da 1900 a 3000 (predefinito: l'anno corrente)"),
          opt("period", "PERIODO", "annuale, t1…t4 (o \"1° trimestre\"…), gennaio…dicembre")},
         checkVat,
         vatRegister},
    };
    return list;
}

const Command* findCommand(const QString& name)
{
    for (const Command& c : commands())
        if (c.name == name)
            return &c;
    return nullptr;
}

} // namespace clb::cli
