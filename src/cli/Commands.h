#pragma once
#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include "cli/Args.h"
#include "cli/Table.h"
#include "core/reports/Pagination.h"
#include "core/store/Clock.h"
#include <optional>

namespace clb::cli {

class Session;

// What a subcommand gives back: its table, and notes for standard error.
struct Output {
    Table table;
    QStringList notes;
    // The program's own printout of the same figures (--format pdf).
    std::function<reports::Document()> document;
};

// What a command reading files may need besides its options: where the
// program folder is, and how to open an archive it is pointed at.
struct FileRun {
    QString executableDir;
    std::function<std::optional<QString>()> password;
    store::ClockPtr clock;
};

struct Command {
    QString name;
    QString synopsis;
    QString summary;       // one line in the command list
    QString description;   // the paragraph of its own help
    QList<OptionSpec> options;
    // Checks the options that need no archive; throws UsageError.
    std::function<void(const Args&)> check;
    std::function<Output(Session&, const Args&)> run;
    bool printable = true;   // has a printout, so --format pdf
    // Set for a command that reads files instead of an archive: its
    // positional arguments are those files, and only the text formats apply.
    std::function<Output(const Args&, const FileRun&)> runOnFiles = {};
};

const QList<Command>& commands();
const Command* findCommand(const QString& name);

// Dates on the command line: ISO "2026-05-31" or Italian "31/05/2026".
QDate parseDate(const QString& text, const QString& option);

} // namespace clb::cli
