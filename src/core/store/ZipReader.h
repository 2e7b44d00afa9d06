#pragma once
#include <QByteArray>
#include <QString>
#include <functional>

namespace clb::store {

// Bounds on what outside files may make the program read or inflate.
struct ZipLimits {
    qint64 maxFileBytes = 32LL * 1024 * 1024;     // one file, or one entry once inflated
    qint64 maxTotalBytes = 512LL * 1024 * 1024;   // everything inflated from one zip, nested ones included
    int maxEntries = 50000;                       // entries of one zip, nested ones included
    int maxDepth = 3;                             // zips inside zips
};

// A small reader of zip archives (stored and deflated entries, no
// encryption, no ZIP64), enough for what the tax portal and spreadsheets deliver. The
// entries' names are handed on as labels only: nothing is written to disk.
class ZipReader {
public:
    // Receives each file entry: its name as stored (a label, never a path)
    // and its inflated bytes. Returning false stops the walk.
    using Visitor = std::function<bool(const QString& name, const QByteArray& bytes)>;

    // Walks the entries in their order; false with an Italian message when
    // the archive is damaged or passes a bound. `budget` is what may still be
    // inflated (shared with the zips around this one) and is lowered by what
    // this one inflates; likewise `entries`.
    static bool read(const QByteArray& zip, const ZipLimits& limits, qint64& budget, int& entries,
                     const Visitor& visit, QString* error);

    static bool looksLikeZip(const QByteArray& bytes);
};

} // namespace clb::store
