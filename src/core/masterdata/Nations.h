#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include "core/store/Database.h"

namespace clb::masterdata {

struct Nation {
    qint64 id = 0;
    QString nazione;
};

// The nation list (tab_nazioni). Contacts and the firm keep a nation as its
// name, so renaming or deleting one changes nothing else.
class Nations {
public:
    static constexpr int kMaxLength = 255;
    explicit Nations(store::Database& db) : db_(db) {}
    QList<Nation> list();                       // in the table's order
    QStringList ListaNazioni();                 // the names, alphabetically
    int count();
    qint64 add(const QString& name);            // the new ID
    void rename(qint64 id, const QString& name);
    void remove(qint64 id);

private:
    store::Database& db_;
};

} // namespace clb::masterdata
