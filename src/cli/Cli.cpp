/*
 * Turns one command line into an exit code. The command is looked up in commands(), its arguments
 * are parsed against its own options plus the common ones, and the command's check runs before
 * anything is opened. Commands that work on files get a FileRun; all others open one archive
 * through Session and run against it. The resulting Table is written as tsv, csv, json, xlsx or
 * pdf to standard output or a file. Usage slips return 2 with a pointer to the help, failures
 * while running return 1 or the RunError's own code.
 */
#include "cli/Cli.h"
#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <QTime>
#include <memory>
#include <stdexcept>
#include "cli/Args.h"
#include "cli/Commands.h"
#include "cli/Session.h"
#include "cli/Table.h"
#include "core/reports/ReportPainter.h"
#include "core/reports/XlsxSheet.h"
#include "core/store/Database.h"
#include "core/store/OutputFile.h"
#include "core/store/TDM.h"

namespace clb::cli {

namespace {

// Built once and appended after each command's own options, both in parsing and in the help text,
// so a command's options are listed first.
const QList<OptionSpec>& commonOptions()
{
    static const QList<OptionSpec> o = {
        {QStringLiteral("format"), QStringLiteral("tsv|csv|json|xlsx|pdf"),
         QStringLiteral("formato di uscita (predefinito: tsv); pdf è la stampa del programma")},
        {QStringLiteral("output"), QStringLiteral("FILE"),
         QStringLiteral("scrive nel file invece che sullo standard output (necessario per xlsx e pdf)")},
        {QStringLiteral("locale"), QStringLiteral("it"),
         QStringLiteral("tsv/csv: virgola decimale, date gg/mm/aaaa e, nel csv, ';' come separatore")},
        {QStringLiteral("today"), QStringLiteral("AAAA-MM-GG[THH:MM:SS]"),
         QStringLiteral("fissa la data di oggi, per risultati ripetibili")},
        {QStringLiteral("home"), QStringLiteral("CARTELLA"),
         QStringLiteral("cartella del programma (settings.ini, Archivi/); anche CONTALIBRO_HOME")},
        {QStringLiteral("help"), QString(), QStringLiteral("mostra questo aiuto")},
    };
    return o;
}

// Each option's head is padded to 32 columns with its help beside it; a longer head puts the help
// on the next line, indented 32. "  --format tsv|csv|json|xlsx|pdf" is exactly 32 characters, so
// its help goes on a line of its own. Multi-line help texts in Commands.cpp are indented by 32
// spaces to match.
QString optionLines(const QList<OptionSpec>& specs)
{
    QString out;
    for (const OptionSpec& s : specs) {
        QString head = QStringLiteral("  --") + s.name;
        if (!s.valueName.isEmpty())
            head += QLatin1Char(' ') + s.valueName;
        if (head.size() < 32)
            out += head.leftJustified(32) + s.help + QLatin1Char('\n');
        else
            out += head + QLatin1Char('\n') + QString(32, QLatin1Char(' ')) + s.help + QLatin1Char('\n');
    }
    return out;
}

QString commandUsage(const Command& c)
{
    return QStringLiteral("Uso: contalibro-cli %1\n\n%2\n\nOpzioni:\n%3%4")
        .arg(c.synopsis, c.description, optionLines(c.options), optionLines(commonOptions()));
}

QString mainUsage()
{
    QString s = QStringLiteral(
        "Uso: contalibro-cli COMANDO ARCHIVIO [opzioni]\n"
        "     contalibro-cli --help | --version\n\n"
        "Legge un archivio di Contalibro (.clb) senza mai modificarlo e ne stampa elenchi e cifre,\n"
        "le stesse delle finestre del programma.\n\n"
        "Comandi:\n");
    // Command names are padded to 10 columns; the longest, "statement", has 9 characters, so every
    // summary starts in the same column.
    for (const Command& c : commands())
        s += QStringLiteral("  ") + c.name.leftJustified(10) + c.summary + QLatin1Char('\n');
    s += QStringLiteral(
        "\nARCHIVIO è il percorso di un file .clb oppure il nome di un archivio della cartella Archivi.\n"
        "Conti, categorie e controparti si indicano per ID o per nome (senza distinzione tra\n"
        "maiuscole e minuscole). Un archivio protetto vuole la password nella variabile\n"
        "CONTALIBRO_PASSWORD o sullo standard input, mai sulla riga di comando.\n"
        "Aiuto su un comando: contalibro-cli COMANDO --help\n\n"
        "Esito: 0 riuscito, 1 errore (messaggio sullo standard error), 2 uso errato oppure archivio con\n"
        "un salvataggio interrotto, da aprire prima una volta con Contalibro.\n");
    return s;
}

// Case-insensitive. The empty value stands for the absent option, since Args::value returns an
// empty string then; an explicit empty --format is refused in run before reaching here.
Format parseFormat(const QString& f)
{
    const QString v = f.toLower();
    if (v.isEmpty() || v == QLatin1String("tsv")) return Format::Tsv;
    if (v == QLatin1String("csv")) return Format::Csv;
    if (v == QLatin1String("json")) return Format::Json;
    if (v == QLatin1String("xlsx")) return Format::Xlsx;
    if (v == QLatin1String("pdf")) return Format::Pdf;
    throw UsageError(QStringLiteral("Formato sconosciuto: %1 (tsv, csv, json, xlsx o pdf).").arg(f));
}

// The full date-time form is tried first, then a bare date at midnight: "2024-03-05" becomes
// 2024-03-05T00:00:00. Anything else is a usage error, so a bad --today never silently falls back
// to the system clock.
store::ClockPtr clockFor(const Args& a)
{
    if (!a.has(QStringLiteral("today")))
        return std::make_shared<store::SystemClock>();
    const QString t = a.value(QStringLiteral("today"));
    QDateTime when = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
    if (!when.isValid()) {
        const QDate d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
        if (d.isValid())
            when = QDateTime(d, QTime(0, 0));
    }
    if (!when.isValid())
        throw UsageError(QStringLiteral("Data non valida per --today: %1 (AAAA-MM-GG o AAAA-MM-GGTHH:MM:SS).").arg(t));
    return std::make_shared<store::FixedClock>(when);
}

// Files go by the program's one rule for output files (store/OutputFile.h):
// never over the archive being read, a device or FIFO written to, a link
// followed, a read-only file refused, a full disk told with the old file kept.
void writeOutput(const Args& a, const QByteArray& bytes, const Io& io, const QString& archive)
{
    const QString target = a.value(QStringLiteral("output"));
    // An --output of "-" means standard output as well, matching the check in run that refuses "-"
    // for xlsx and pdf.
    if (!a.has(QStringLiteral("output")) || target == QLatin1String("-")) {
        io.out(bytes);
        return;
    }
    QString error;
    // The archive being read is passed as the one path the file must not overwrite.
    if (!store::writeOutputFile(target, bytes, &error, {archive}))
        throw RunError(error);
}

void writeFileThrough(const QString& target, const store::PathWriter& write, const QString& archive)
{
    // For writers that need a path of their own (xlsx, pdf): the writer is called with a path
    // chosen under the same output-file rules and any error becomes a RunError, exit 1.
    QString error;
    if (!store::writeOutputFileThrough(target, write, &error, {archive}))
        throw RunError(error);
}

} // namespace

namespace {

// A slip on the command line: what is wrong on one line, then where the help is
// (the whole help would push the message out of sight).
int usageError(const Io& io, const QString& message, const Command* cmd = nullptr)
{
    // Without a command the pointer reads "Aiuto: contalibro-cli --help"; with one, e.g. "Aiuto:
    // contalibro-cli journal --help".
    io.err(message + QStringLiteral("\nAiuto: contalibro-cli %1--help\n")
                         .arg(cmd ? cmd->name + QLatin1Char(' ') : QString()));
    return 2;
}

} // namespace

int run(const QStringList& arguments, const Io& io)
{
    if (arguments.isEmpty())
        return usageError(io, QStringLiteral("Manca il comando."));
    const QString name = arguments.first();
    // Only the first argument is checked here; a --help after a command name reaches the command's
    // own help below.
    if (name == QLatin1String("--help") || name == QLatin1String("-h") || name == QLatin1String("help")) {
        io.out(mainUsage().toUtf8());
        return 0;
    }
    if (name == QLatin1String("--version")) {
        io.out(QStringLiteral("contalibro-cli %1\n").arg(store::TDM::GetVersion()).toUtf8());
        return 0;
    }
    const Command* cmd = findCommand(name);
    if (!cmd)
        return usageError(io, QStringLiteral("Comando sconosciuto: %1").arg(name));

    Args args;
    Format format = Format::Tsv;
    store::ClockPtr clock;
    try {
        // The command name is dropped before parsing. Common options come after the command's, so
        // if a command declared an option of the same name, Args::parse would keep the common
        // spec.
        args = Args::parse(arguments.mid(1), cmd->options + commonOptions());
        if (args.has(QStringLiteral("help"))) {
            io.out(commandUsage(*cmd).toUtf8());
            return 0;
        }
        // Given empty, these are slips (an unset variable), not the defaults.
        for (const char* o : {"format", "output"})
            if (args.has(QLatin1String(o)) && args.value(QLatin1String(o)).isEmpty())
                throw UsageError(QStringLiteral("--%1 vuole un valore.").arg(QLatin1String(o)));
        // An absent --format gives an empty value, which parseFormat maps to tsv.
        format = parseFormat(args.value(QStringLiteral("format")));
        // File commands take one or more files as positionals; archive commands need exactly one
        // positional, the archive.
        if (cmd->runOnFiles) {
            if (args.positional().isEmpty())
                throw UsageError(QStringLiteral("Manca il file da leggere."));
            if (format != Format::Tsv && format != Format::Csv && format != Format::Json)
                throw UsageError(QStringLiteral("Il comando %1 scrive solo tsv, csv o json.").arg(cmd->name));
        } else if (args.positional().size() != 1) {
            throw UsageError(args.positional().isEmpty() ? QStringLiteral("Manca l'archivio.")
                                                         : QStringLiteral("Un solo archivio per volta."));
        }
        const QString target = args.value(QStringLiteral("output"));
        // Binary formats cannot go to standard output, so both a missing --output and "-" are
        // refused.
        if ((format == Format::Xlsx || format == Format::Pdf) && (target.isEmpty() || target == QLatin1String("-")))
            throw UsageError(QStringLiteral("Il formato %1 vuole un file: --output FILE.").arg(args.value(QStringLiteral("format")).toLower()));
        if (format == Format::Pdf && !cmd->printable)
            throw UsageError(QStringLiteral("Il comando %1 non ha una stampa: usare tsv, csv, json o xlsx.").arg(cmd->name));
        // "--locale IT" is accepted, since the value is lower-cased; any other value is refused,
        // which lets later code treat the mere presence of --locale as the Italian choice.
        if (args.has(QStringLiteral("locale")) && args.value(QStringLiteral("locale")).toLower() != QLatin1String("it"))
            throw UsageError(QStringLiteral("Impostazione locale sconosciuta: %1 (solo \"it\").").arg(args.value(QStringLiteral("locale"))));
        clock = clockFor(args);
        // The command's own check runs last and needs no archive, so every argument slip is
        // reported before a file is opened or a password asked for.
        cmd->check(args);
    } catch (const UsageError& e) {
        return usageError(io, e.message, cmd);
    }

    // File commands never open a Session; the password callback and clock travel in the FileRun,
    // and only tsv, csv and json reach here because of the check above.
    if (cmd->runOnFiles) {
        try {
            const Output result = cmd->runOnFiles(args, FileRun{io.executableDir, io.password, clock});
            const bool italian = args.has(QStringLiteral("locale"));
            const QByteArray bytes = format == Format::Csv    ? toCsv(result.table, italian)
                                     : format == Format::Json ? toJson(result.table)
                                                              : toTsv(result.table, italian);
            const QString target = args.value(QStringLiteral("output"));
            if (!args.has(QStringLiteral("output")) || target == QLatin1String("-")) {
                io.out(bytes);
            } else {
                // never over one of the files being read
                QString error;
                // Here the forbidden targets are all the files named on the command line, not an
                // archive.
                if (!store::writeOutputFile(target, bytes, &error, args.positional()))
                    throw RunError(error);
            }
            // Notes are printed after the output is written, so a failed write reports only its
            // error.
            for (const QString& note : result.notes)
                io.err(note);
        } catch (const RunError& e) {
            io.err(e.message);
            return e.exitCode;
        } catch (const store::DbError& e) {
            io.err(QStringLiteral("Errore dell'archivio: %1").arg(e.message()));
            return 1;
        } catch (const std::exception& e) {
            io.err(QStringLiteral("Errore: %1").arg(QString::fromUtf8(e.what())));
            return 1;
        }
        return 0;
    }

    try {
        // Session receives only --home from the parsed options; every other option stays with the
        // command.
        QStringList pathArgs;
        if (args.has(QStringLiteral("home")))
            pathArgs << QStringLiteral("--home") << args.value(QStringLiteral("home"));
        Session session(pathArgs, io.executableDir, clock);
        // The positional is a path or an archive name; Session resolves it, so the protected path
        // below comes from the opened database, not from the argument.
        session.open(args.positional().first(), io.password);
        // Notes from opening the archive come before anything the command prints.
        for (const QString& note : session.notes())
            io.err(note);
        const bool italian = args.has(QStringLiteral("locale"));
        Output result = cmd->run(session, args);
        const QString target = args.value(QStringLiteral("output"));
        const QString archive = session.db().path();
        switch (format) {
        case Format::Tsv: writeOutput(args, toTsv(result.table, italian), io, archive); break;
        case Format::Csv: writeOutput(args, toCsv(result.table, italian), io, archive); break;
        case Format::Json: writeOutput(args, toJson(result.table), io, archive); break;
        case Format::Xlsx: {
            // The sheet gets the archive's currency symbol for its money cells.
            const reports::XlsxSheet sheet = toSheet(result.table, session.dm().currencySymbol());
            writeFileThrough(target, [&](const QString& path, QString* error) { return reports::writeXlsx(sheet, path, error); },
                             archive);
            break;
        }
        case Format::Pdf: {
            // The printout is built only now, through the command's callable, so no pagination is
            // done for the other formats.
            const reports::Document doc = result.document();
            writeFileThrough(target, [&](const QString& path, QString* error) { return reports::writeReportPdf(doc, path, error); },
                             archive);
            break;
        }
        }
        for (const QString& note : result.notes)
            io.err(note);
    } catch (const UsageError& e) {
        return usageError(io, e.message, cmd);
    } catch (const RunError& e) {
        io.err(e.message);
        return e.exitCode;
    } catch (const store::DbError& e) {
        io.err(QStringLiteral("Errore dell'archivio: %1").arg(e.message()));
        return 1;
    } catch (const std::exception& e) {
        io.err(QStringLiteral("Errore: %1").arg(QString::fromUtf8(e.what())));
        return 1;
    }
    return 0;
}

} // namespace clb::cli
