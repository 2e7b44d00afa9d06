/*
 * Splits a command line into named option values and positional arguments, checked against a list
 * of OptionSpec. One pass classifies each argument: an option takes its value inline after '=' or
 * from the next argument, a switch takes none, and "--" turns everything after it into
 * positionals. Every mistake throws UsageError with an Italian message, and the result is queried
 * through has, value and positional.
 */
#include "cli/Args.h"

namespace clb::cli {

Args Args::parse(const QStringList& args, const QList<OptionSpec>& specs)
{
    Args a;
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        // A lone "-" passes the size check and stays positional (often meaning standard input),
        // while "-x" is refused as an unknown option rather than taken as a file name.
        if (!arg.startsWith(QLatin1String("--")) || arg == QLatin1String("--")) {
            if (arg == QLatin1String("--")) {
                a.positional_ << args.mid(i + 1);
                break;
            }
            if (arg.startsWith(QLatin1Char('-')) && arg.size() > 1)
                throw UsageError(QStringLiteral("Opzione sconosciuta: %1").arg(arg));
            a.positional_ << arg;
            continue;
        }
        QString name = arg.mid(2);
        QString value;
        bool inlineValue = false;
        const int eq = name.indexOf(QLatin1Char('='));
        if (eq >= 0) {
            value = name.mid(eq + 1);
            name = name.left(eq);
            inlineValue = true;
        }
        // The loop does not stop at the first match, so when two specs share a name the later one
        // in the list wins.
        const OptionSpec* spec = nullptr;
        for (const OptionSpec& s : specs)
            if (s.name == name)
                spec = &s;
        if (!spec)
            throw UsageError(QStringLiteral("Opzione sconosciuta: --%1").arg(name));
        if (spec->valueName.isEmpty()) {
            if (inlineValue)
                throw UsageError(QStringLiteral("L'opzione --%1 non vuole un valore.").arg(name));
        } else if (!inlineValue) {
            if (i + 1 >= args.size())
                throw UsageError(QStringLiteral("L'opzione --%1 vuole un valore (%2).").arg(name, spec->valueName));
            // The next argument is taken whatever it looks like: "--output --format" gives output
            // the value "--format".
            value = args.at(++i);
        }
        // Each option may appear once, switches included; "--help --help" is refused as a
        // repetition.
        if (a.values_.contains(name))
            throw UsageError(QStringLiteral("L'opzione --%1 è ripetuta.").arg(name));
        a.values_.insert(name, value);
    }
    return a;
}

} // namespace clb::cli
