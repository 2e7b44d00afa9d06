#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

class QFileDevice;

namespace clb::store {

// The one rule for every file the program writes for the user (exports,
// printouts to PDF, text files), in the windows and in the command-line tool:
//
// - an archive (the one being read, or any SQLite database) is refused;
// - a device or a FIFO is written to directly and never replaced; a socket
//   or a folder is refused;
// - a symbolic link is followed and the file it names is written;
// - a read-only file is refused;
// - otherwise the file is written beside the target under a short temporary
//   name, flushed to the disk and renamed over the target, so a failure (a
//   full disk among them, told as "disco pieno") leaves the old file as it was.
//
// A new file gets the mode the user's umask gives; a replaced one keeps its own.
// `avoid` names further files that must never be a target.

// Writes `bytes` to `target`; false with the reason in *error.
bool writeOutputFile(const QString& target, const QByteArray& bytes, QString* error, const QStringList& avoid = {});

// For a writer that takes a path (worksheets, PDF): it is handed a temporary
// file to fill, which then takes the target's place as above. A writer that
// returns false leaves no file and the target untouched; its reason, when it
// gives one, is the error.
using PathWriter = std::function<bool(const QString& path, QString* error)>;
bool writeOutputFileThrough(const QString& target, const PathWriter& write, QString* error,
                            const QStringList& avoid = {});

// Copies `source` over `destination` (a private file, 0600) through a short
// temporary name in its folder and one rename: the old file stays whole until
// the new one is complete.
bool copyFileReplacing(const QString& source, const QString& destination, QString* error = nullptr);

// The text for a failed write with that errno: "disco pieno" for a full disk
// or a file size limit, the system's words otherwise.
QString writeErrorText(int errnum);
// The same for a file that failed (its error string is the system's text).
QString writeErrorText(const QFileDevice& file);

} // namespace clb::store
