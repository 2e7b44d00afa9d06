/*
 * Test helpers that write archive rows straight into the tables with SQL, plus gtest printers for
 * the summary's result rows. SummaryWriter holds a reference to an open Database and binds its
 * values by position. Each writer returns the new IDs from lastInsertId, and later calls reuse
 * them as accounts, categories or contacts. The PrintTo overloads sit in the rows' own namespace,
 * where gtest finds them by argument-dependent lookup when an ASSERT_EQ on rows fails.
 */
#pragma once
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <memory>
#include <ostream>
#include "JournalFixture.h"
#include "TestHome.h"
#include "core/analysis/PeriodSummary.h"
#include "core/store/Database.h"
#include "core/store/Dates.h"
#include "core/store/TDM.h"

namespace clb::test {

// Small writers for the summary's tables, straight into the archive.
struct SummaryWriter {
    // Not owned: the Database must outlive every copy of the writer.
    store::Database& db;

    // Adds an account of tipo 0 with the given opening balance; a null QVariant stores no opening
    // balance at all.
    qint64 account(const QString& name, const QVariant& opening = 0.0)
    {
        db.exec(QStringLiteral("INSERT INTO tab_conti (tipo, nome, saldo_iniziale) VALUES (0, ?, ?)"), {name, opening});
        return db.lastInsertId();
    }
    // A nonzero parent makes a subcategory with tipo -1, whatever tipo says. Parent 0 gives a main
    // category of the given tipo with id_principale 0. A null QVariant also takes that tipo but
    // stores id_principale as NULL, which neither the main-category lookup nor the child lookup of
    // the reference ever matches.
    qint64 category(const QVariant& name, const QVariant& parent = 0, int tipo = 2)
    {
        db.exec(QStringLiteral("INSERT INTO tab_cat_movimenti (tipo, descrizione, id_principale) VALUES (?, ?, ?)"),
                {parent.toLongLong() ? -1 : tipo, name, parent});
        return db.lastInsertId();
    }
    qint64 contact(const QVariant& name, const QVariant& code)
    {
        // Every contact goes into contact category 1; a null name or code is stored as NULL.
        db.exec(QStringLiteral("INSERT INTO anagrafiche (ID_tab_cat_anagrafiche, denominazione, codice) VALUES (1, ?, ?)"), {name, code});
        return db.lastInsertId();
    }
    // The defaults describe a payment (tipo 1) on account 1 with no category or counterparty, so
    // each test sets only the fields it needs.
    struct Mov {
        qint64 conto = 1;
        int tipo = 1;
        QDateTime data;
        double importo = 0;
        QVariant iva;                   // null: no VAT amount stored
        QVariant operazione;
        qint64 categoria = 0;
        qint64 controparte = 0;
        QVariant riferimento;
        QDate dataDocumento;
        QDate compInizio, compFine;
    };
    qint64 movement(const Mov& m)
    {
        // An invalid iva is replaced by a null QVariant of type Double, so the iva column gets an
        // SQL NULL, which the net-of-VAT basis then treats as a missing amount.
        db.exec(QStringLiteral("INSERT INTO contalibro (ID_conto, ID_categoria, ID_controparte, tipo_movimento, data_operazione,"
                " operazione, importo, iva, riferimento, data_documento, data_competenza_inizio, data_competenza_fine)"
                " VALUES (?,?,?,?,?,?,?,?,?,?,?,?)"),
                {m.conto, m.categoria, m.controparte, m.tipo, store::dates::toDb(m.data), m.operazione, m.importo,
                 m.iva.isValid() ? m.iva : QVariant(QMetaType(QMetaType::Double)), m.riferimento,
                 store::dates::toDbVariant(m.dataDocumento), store::dates::toDbVariant(m.compInizio),
                 store::dates::toDbVariant(m.compFine)});
        return db.lastInsertId();
    }
    // A transfer as the transfer editor stores it: the payment leg's ID links both legs.
    std::pair<qint64, qint64> transfer(qint64 from, qint64 to, const QDateTime& when, double amount,
                                       const QVariant& description)
    {
        // The payment leg: tipo 1 on the source account, category and counterparty 0, giro_conto
        // 1.
        db.exec(QStringLiteral("INSERT INTO contalibro (ID_conto, ID_categoria, ID_controparte, tipo_movimento, data_operazione,"
                " operazione, importo, giro_conto) VALUES (?,0,0,1,?,?,?,1)"),
                {from, store::dates::toDb(when), description, amount});
        const qint64 out = db.lastInsertId();
        // The payment leg points at its own ID, and the receipt leg below stores the same ID, so
        // either leg finds the pair through ID_giro_conto.
        db.exec(QStringLiteral("UPDATE contalibro SET ID_giro_conto = ? WHERE ID = ?"), {out, out});
        db.exec(QStringLiteral("INSERT INTO contalibro (ID_conto, ID_categoria, ID_controparte, tipo_movimento, data_operazione,"
                " operazione, importo, giro_conto, ID_giro_conto) VALUES (?,0,0,0,?,?,?,1,?)"),
                {to, store::dates::toDb(when), description, amount, out});
        // Returns (payment leg ID, receipt leg ID); lastInsertId here is the receipt's.
        return {out, db.lastInsertId()};
    }
};

} // namespace clb::test

// Readable failure messages for the result rows.
namespace clb::analysis {
// Each printer writes one line with the row's IDs, names and every amount through toPlain(4), so a
// failing row comparison shows which figure differs.
inline void PrintTo(const RigaConto& r, std::ostream* os)
{
    *os << r.ID_conto << " '" << r.nome_conto.toStdString() << "' prec " << r.saldo_precedente.toPlain(4).toStdString()
        << " e " << r.entrate.toPlain(4).toStdString() << " u " << r.uscite.toPlain(4).toStdString() << " s "
        << r.saldo.toPlain(4).toStdString();
}
inline void PrintTo(const RigaCategoria& r, std::ostream* os)
{
    *os << r.ID_categoria << " '" << r.nome_categoria.toStdString() << "' [" << r.categoria_principale.toStdString()
        << "] n " << r.numero_movimenti << " e " << r.entrate.toPlain(4).toStdString() << " u "
        << r.uscite.toPlain(4).toStdString() << " s " << r.saldo.toPlain(4).toStdString();
}
// An invalid QDate prints as an empty string, which is how missing document or competence dates
// show up.
inline void PrintTo(const RigaMovimento& r, std::ostream* os)
{
    *os << r.ID << " " << r.data_operazione.toString(Qt::ISODate).toStdString() << " '" << r.conto.toStdString() << "' '"
        << r.denominazione.toStdString() << "' '" << r.categoria.toStdString() << "' '" << r.operazione.toStdString()
        << "' e " << r.entrate.toPlain(4).toStdString() << " u " << r.uscite.toPlain(4).toStdString() << " "
        << r.tipo_movimento << " '" << r.riferimento_data_doc.toStdString() << "' doc "
        << r.data_documento.toString(Qt::ISODate).toStdString() << " comp "
        << r.data_competenza_inizio.toString(Qt::ISODate).toStdString() << ".."
        << r.data_competenza_fine.toString(Qt::ISODate).toStdString();
}
inline void PrintTo(const RigaAnagrafica& r, std::ostream* os)
{
    *os << r.ID_anagrafica << " '" << r.anagrafica.toStdString() << "' n " << r.n_movimenti << " e "
        << r.entrate.toPlain(4).toStdString() << " u " << r.uscite.toPlain(4).toStdString() << " s "
        << r.saldo.toPlain(4).toStdString();
}
inline void PrintTo(const RigaGiorno& r, std::ostream* os)
{
    *os << r.Data.toString(Qt::ISODate).toStdString() << " " << r.Saldo.toPlain(4).toStdString();
}
} // namespace clb::analysis
