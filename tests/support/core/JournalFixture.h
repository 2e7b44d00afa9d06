/*
 * Writes journal rows straight into the archive opened by OpenArchive: accounts, categories,
 * contacts, single movements and two-leg transfers. Each writer runs one INSERT through db() and
 * returns the new row's ID from lastInsertId, so a test chains the returned IDs into later rows.
 * Mov holds a movement's fields with defaults, so a test sets only what it checks. Dates are
 * converted with the store's dates helpers on the way in, and at() builds the local date-times the
 * tests pass.
 */
#pragma once
#include <QDateTime>
#include <QString>
#include <QVariant>
#include "TestHome.h"
#include "core/store/Database.h"
#include "core/store/Dates.h"

namespace clb::test {

// Small writers for journal rows, straight into the archive.
struct JournalArchive : OpenArchive {
    using OpenArchive::OpenArchive;

    // The account is always written with tipo 0, and its opening balance goes to saldo_iniziale.
    qint64 account(const QString& name, double opening)
    {
        db().exec(QStringLiteral("INSERT INTO tab_conti (tipo, nome, saldo_iniziale) VALUES (0, ?, ?)"), {name, opening});
        return db().lastInsertId();
    }
    qint64 category(const QString& name, qint64 parent = 0, int tipo = 2)
    {
        // With a parent, tipo is written as -1 and the tipo argument is ignored. Without one
        // (parent 0), tipo is kept: category("Casa") stores tipo 2 with id_principale 0, while
        // category("Luce", 5) stores tipo -1 with id_principale 5.
        db().exec(QStringLiteral("INSERT INTO tab_cat_movimenti (tipo, descrizione, id_principale) VALUES (?, ?, ?)"),
                  {parent ? -1 : tipo, name, parent});
        return db().lastInsertId();
    }
    qint64 contact(const QString& name, const QVariant& code)
    {
        // Every contact goes into anagrafiche category 1. The code is a QVariant so a test can
        // pass a null one.
        db().exec(QStringLiteral("INSERT INTO anagrafiche (ID_tab_cat_anagrafiche, denominazione, codice) VALUES (1, ?, ?)"), {name, code});
        return db().lastInsertId();
    }
    struct Mov {
        // Defaults to account ID 1 when a test does not name an account.
        qint64 conto = 1;
        int tipo = 0;
        QDateTime data;
        double importo = 0;
        QVariant operazione;
        qint64 categoria = 0;
        qint64 controparte = 0;
        QVariant riferimento;
        QDate dataDocumento;
        QDate compInizio, compFine;
    };
    qint64 movement(const Mov& m)
    {
        // The values follow the column list in order. The operation date goes through toDb, and
        // the three optional dates go through toDbVariant.
        db().exec(QStringLiteral("INSERT INTO contalibro (ID_conto, ID_categoria, ID_controparte, tipo_movimento, data_operazione,"
                  " operazione, importo, riferimento, data_documento, data_competenza_inizio, data_competenza_fine)"
                  " VALUES (?,?,?,?,?,?,?,?,?,?,?)"),
                  {m.conto, m.categoria, m.controparte, m.tipo, clb::store::dates::toDb(m.data), m.operazione, m.importo,
                   m.riferimento, clb::store::dates::toDbVariant(m.dataDocumento), clb::store::dates::toDbVariant(m.compInizio),
                   clb::store::dates::toDbVariant(m.compFine)});
        return db().lastInsertId();
    }
    // A transfer as the transfer editor stores it: the payment leg's ID links both legs.
    std::pair<qint64, qint64> transfer(qint64 from, qint64 to, const QDateTime& when, double amount,
                                       const QVariant& description)
    {
        // The payment leg has tipo_movimento 1 and giro_conto 1, with category and counterpart 0.
        db().exec(QStringLiteral("INSERT INTO contalibro (ID_conto, ID_categoria, ID_controparte, tipo_movimento, data_operazione,"
                  " operazione, importo, giro_conto) VALUES (?,0,0,1,?,?,?,1)"),
                  {from, clb::store::dates::toDb(when), description, amount});
        const qint64 out = db().lastInsertId();
        // The leg links to itself only after the insert, because its ID is known only then; the
        // receiving leg then stores the same ID.
        db().exec(QStringLiteral("UPDATE contalibro SET ID_giro_conto = ? WHERE ID = ?"), {out, out});
        db().exec(QStringLiteral("INSERT INTO contalibro (ID_conto, ID_categoria, ID_controparte, tipo_movimento, data_operazione,"
                  " operazione, importo, giro_conto, ID_giro_conto) VALUES (?,0,0,0,?,?,?,1,?)"),
                  {to, clb::store::dates::toDb(when), description, amount, out});
        // Returns {payment leg, receiving leg}. lastInsertId here reads the second INSERT, which
        // is the last statement run.
        return {out, db().lastInsertId()};
    }
};

// Builds a local date-time, so at(2026, 5, 15) is 15 May 2026 at 09:00:00.
inline QDateTime at(int y, int m, int d, int h = 9, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, mi, s));
}

} // namespace clb::test
