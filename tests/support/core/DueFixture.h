/*
 * Adds due-date rows to the journal archive fixture: due() writes one scadenzario row from a Due
 * with defaults, and count() runs a single-value query. Tests combine them to set up due dates and
 * check what other code does with them.
 */
#pragma once
#include "JournalFixture.h"

namespace clb::test {

// Due dates written straight into the archive, beside the journal writers.
struct DueArchive : JournalArchive {
    using JournalArchive::JournalArchive;

    // Defaults point to account 1 and category 1 with no counterparty. A QVariant left null stores
    // NULL.
    struct Due {
        qint64 conto = 1;
        qint64 categoria = 1;
        QVariant controparte;       // null: none
        int tipo = 0;
        QDateTime data;
        QVariant operazione;
        double importo = 0;
        QVariant riferimento;
        QDateTime dataDocumento;
        bool pagato = false;
    };
    // Inserts with bound values and returns the new row's ID. The due date goes through
    // dates::toDb and the document date through dates::toDbVariant. `pagato` is stored as 1 or 0.
    qint64 due(const Due& d)
    {
        db().exec(QStringLiteral("INSERT INTO scadenzario (ID_conto, ID_categoria, ID_controparte, tipo_scadenza, data_scadenza,"
                  " operazione, importo, riferimento, data_documento, pagato) VALUES (?,?,?,?,?,?,?,?,?,?)"),
                  {d.conto, d.categoria, d.controparte, d.tipo, clb::store::dates::toDb(d.data), d.operazione,
                   d.importo, d.riferimento, clb::store::dates::toDbVariant(d.dataDocumento), d.pagato ? 1 : 0});
        return db().lastInsertId();
    }
    // Returns the first column of the first row as an int.
    int count(const QString& sql, const QVariantList& p = {}) { return db().scalar(sql, p).toInt(); }
};

} // namespace clb::test
