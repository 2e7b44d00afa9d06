#pragma once
#include <QSet>
#include <QString>
#include <QStringList>

namespace clb::journal {

// The files attached to one movement: plain copies in the folder
// <attachments root>/<movement ID>/, no subfolders. The archive holds no record
// of them; the folder is the only data.
class Attachments {
public:
    explicit Attachments(QString folder) : folder_(std::move(folder)) {}
    // The folder of a movement under the archive's attachments root.
    static QString folderFor(const QString& root, qint64 movementId);

    // The movements under root that hold at least one file: one read of the
    // root and one of each movement's folder, so a long list asks nothing per row.
    static QSet<qint64> movementsWithFiles(const QString& root);

    const QString& folder() const { return folder_; }
    bool ensureFolder() const;
    // The file names in the folder (folders left out), in name order.
    QStringList files() const;
    int count() const;

    // Where a chosen file lands: the folder + its own name.
    QString targetFor(const QString& sourcePath) const;
    bool exists(const QString& fileName) const;
    // Copies the file in, replacing one of the same name; false on failure.
    bool import(const QString& sourcePath) const;
    // Deletes one attached file by name; false when it could not be removed.
    bool remove(const QString& fileName) const;
    QString pathOf(const QString& fileName) const;

private:
    QString folder_;
};

} // namespace clb::journal
