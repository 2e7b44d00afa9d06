/*
 * Reads one bank statement file and lists its lines, optionally with each line's import state
 * against an account of an archive. checkStatement runs first, on the options that need no
 * archive. statementList then resolves the program folder from --home, loads the saved CSV
 * profiles and reads the file with the named profile, if any. With --archive it opens a read-only
 * Session, resolves --account and asks the importer for a preview, which adds a "stato" column
 * filled row by row.
 */
#include "cli/StatementCommand.h"
#include "cli/Session.h"
#include "core/bank/CsvProfiles.h"
#include "core/bank/StatementFile.h"
#include "core/bank/StatementImporter.h"
#include "core/store/AppPaths.h"

namespace clb::cli {

void checkStatement(const Args& args)
{
    // Exactly one positional argument, the statement file; statementList later takes its first
    // entry without checking.
    if (args.positional().size() != 1)
        throw UsageError(QStringLiteral("Un solo estratto conto per volta."));
    // True when only one of the two options is given: both or neither are accepted.
    if (args.has(QStringLiteral("archive")) != args.has(QStringLiteral("account")))
        throw UsageError(QStringLiteral("--archive e --account vanno indicati insieme."));
}

Output statementList(const Args& args, const FileRun& run)
{
    QStringList pathArgs;
    // Only --home is passed on, so the profiles file and any Session resolve the same program
    // folder.
    if (args.has(QStringLiteral("home")))
        pathArgs << QStringLiteral("--home") << args.value(QStringLiteral("home"));
    const store::AppPaths paths = store::AppPaths::locate(pathArgs, run.executableDir);
    const bank::CsvProfiles saved(bank::CsvProfiles::fileIn(paths));
    std::optional<bank::CsvProfile> profile;
    if (args.has(QStringLiteral("profile"))) {
        profile = saved.byName(args.value(QStringLiteral("profile")));
        // A profile name that matches no saved profile stops the run before the file is read.
        if (!profile)
            throw RunError(QStringLiteral("Nessun profilo CSV di nome \"%1\".\n").arg(args.value(QStringLiteral("profile"))), 2);
    }
    const QString file = args.positional().first();
    bank::StatementFile read = bank::StatementFile::read(file, profile, &saved);
    // A failed reading stops the run with the file's path in front of the error text.
    if (!read.reading.ok())
        throw RunError(QStringLiteral("%1: %2\n").arg(file, read.reading.error));

    Output out;
    Table& t = out.table;
    t.title = QStringLiteral("Estratto conto");
    t.columns = {
        {QStringLiteral("riga"), QStringLiteral("Riga"), Kind::Integer},
        {QStringLiteral("data"), QStringLiteral("Data"), Kind::Date},
        {QStringLiteral("valuta"), QStringLiteral("Valuta"), Kind::Date},
        {QStringLiteral("importo"), QStringLiteral("Importo"), Kind::Money},
        {QStringLiteral("tipo"), QStringLiteral("Tipo")},
        {QStringLiteral("descrizione"), QStringLiteral("Descrizione")},
        {QStringLiteral("controparte"), QStringLiteral("Controparte")},
        {QStringLiteral("iban"), QStringLiteral("IBAN")},
        {QStringLiteral("riferimento"), QStringLiteral("Riferimento banca")},
        {QStringLiteral("chiave"), QStringLiteral("Chiave")},
    };
    const bank::Statement& st = read.reading.statement;
    std::optional<bank::ImportPlan> plan;
    std::unique_ptr<Session> session;
    if (args.has(QStringLiteral("archive"))) {
        session = std::make_unique<Session>(pathArgs, run.executableDir, run.clock);
        session->open(args.value(QStringLiteral("archive")), run.password);
        const qint64 conto = session->account(args.value(QStringLiteral("account")));
        plan = bank::StatementImporter(session->db()).preview(st, conto, file);
        // Appended after the ten fixed columns, matching the extra value each row gets below.
        t.columns << Column{QStringLiteral("stato"), QStringLiteral("Stato")};
    }
    // Assumes the preview has one row per statement line, in the same order, since rows[i] is read
    // for line i.
    for (size_t i = 0; i < st.lines.size(); ++i) {
        const bank::StatementLine& l = st.lines[i];
        // An invalid value date becomes null so it prints empty; tipo 0 reads "Entrata" and any
        // other value "Uscita".
        QVariantList row{l.riga, l.data, l.valuta.isValid() ? QVariant(l.valuta) : QVariant(),
                         QVariant::fromValue(l.importo), l.tipo() == 0 ? QStringLiteral("Entrata") : QStringLiteral("Uscita"),
                         l.descrizione, l.controparte, l.iban, l.riferimento, l.chiave};
        if (plan)
            row << plan->stateText(plan->rows[i]);
        t.rows.push_back(row);
    }
    t.meta = {{QStringLiteral("formato"), st.formato}, {QStringLiteral("iban"), st.iban},
              {QStringLiteral("righe"), int(st.lines.size())}};
    // The profile appears in the meta only for CSV input: "indovinato" when it was guessed,
    // otherwise its name.
    if (read.csv)
        t.meta << QPair<QString, QVariant>{QStringLiteral("profilo"),
                                           read.profileGuessed ? QStringLiteral("indovinato") : read.profile.nome};
    return out;
}

} // namespace clb::cli
