#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace clb::cli {

// The process's streams, passed in so that nothing below reaches globals.
struct Io {
    std::function<void(const QByteArray&)> out;         // standard output
    std::function<void(const QString&)> err;             // standard error, one message
    std::function<std::optional<QString>()> password;    // CONTALIBRO_PASSWORD or standard input
    QString executableDir;
};

// Runs one command line (without the program name); returns the exit code:
// 0 done, 1 failure (message on standard error), 2 bad usage (with the usage text).
int run(const QStringList& arguments, const Io& io);

} // namespace clb::cli
