#pragma once
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace clb::cli {

// Bad usage: the message goes to standard error with the usage text, exit 2.
class UsageError : public std::runtime_error {
public:
    explicit UsageError(const QString& m) : std::runtime_error(m.toStdString()), message(m) {}
    QString message;
};

// A failure while running: the message goes to standard error, exit 1 (2 for
// an archive that the program must open once before it can be read).
class RunError : public std::runtime_error {
public:
    explicit RunError(const QString& m, int code = 1) : std::runtime_error(m.toStdString()), message(m), exitCode(code) {}
    QString message;
    int exitCode;
};

struct OptionSpec {
    QString name;        // without the leading "--"
    QString valueName;   // empty: a switch without a value
    QString help;
};

// "--name value", "--name=value" and switches; everything else is positional.
class Args {
public:
    static Args parse(const QStringList& args, const QList<OptionSpec>& specs);
    bool has(const QString& name) const { return values_.contains(name); }
    QString value(const QString& name) const { return values_.value(name); }
    const QStringList& positional() const { return positional_; }

private:
    QHash<QString, QString> values_;
    QStringList positional_;
};

} // namespace clb::cli
