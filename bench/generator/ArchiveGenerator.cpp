/*
 * Builds a benchmark archive at the given path. It writes the template, opens it through TDM under
 * a throwaway home directory, and fills it in order with accounts, categories, contacts, movements
 * including transfer pairs, due dates and reminders. Everything is written inside one transaction,
 * which is committed just before the archive is closed. All random choices come from one Rng
 * seeded from the options. The prepare and run helpers turn any failed prepare or exec into a
 * DbError, which leaves the function before the commit. The returned counts report the movements,
 * transfers, contacts and due dates written.
 */
#include "generator/ArchiveGenerator.h"
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <random>
#include "core/store/Dates.h"
#include "core/store/TDM.h"

using namespace Qt::StringLiterals;

namespace clb::bench {

namespace {

// between includes both ends, chance is true with probability p, and pick draws a uniform element.
// The list given to pick must not be empty.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : g_(seed) {}
    int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(g_); }
    bool chance(double p) { return std::uniform_real_distribution<double>(0.0, 1.0)(g_) < p; }
    template <class T> const T& pick(const QList<T>& v) { return v.at(between(0, int(v.size()) - 1)); }
private:
    std::mt19937_64 g_;
};

// Binds values by position, so the list must match the placeholders of the prepared statement in
// count and order.
void run(QSqlQuery& q, const QVariantList& values)
{
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    if (!q.exec())
        throw clb::store::DbError(q.lastError().text());
}

// The prepared query is returned to be reused by many run calls, one per inserted row.
QSqlQuery prepare(clb::store::Database& db, const QString& sql)
{
    QSqlQuery q(db.qt());
    if (!q.prepare(sql))
        throw clb::store::DbError(q.lastError().text());
    return q;
}

// Descriptions are drawn from this pool. Some words contain accented letters, so the descriptions
// include non-ASCII text.
const QStringList kWords = {
    u"Spesa"_s, u"Affitto"_s, u"Fattura"_s, u"Bonifico"_s, u"Stipendio"_s, u"Bolletta luce"_s, u"Carburante"_s, u"Ristorante"_s,
    u"Assicurazione"_s, u"Rata mutuo"_s, u"Abbonamento"_s, u"Cancelleria"_s, u"Consulenza"_s, u"Rimborso"_s, u"Vendita merce"_s,
    u"Acquisto materiale"_s, u"Telefono"_s, u"Internet"_s, u"Manutenzione"_s, u"Tasse"_s, u"Università"_s, u"Caffè"_s, u"Òmnibus"_s,
};

} // namespace

GeneratedCounts generateArchive(const QString& path, const GeneratorOptions& o)
{
    // The home directory is only needed for TDM's paths and is removed on return. The archive
    // itself is written at the path given.
    QTemporaryDir home;
    clb::store::TDM dm(clb::store::AppPaths(home.path()));
    clb::store::TDM::writeTemplate(path);
    dm.ConnectionDB(path);
    clb::store::Database& db = dm.ConnessioneDB();
    Rng rng(o.seed);
    GeneratedCounts counts;

    clb::store::Transaction tx(db);
    // In SQLite, a negative cache_size is in KiB, so this asks for a page cache of about 64 MiB
    // while the rows are inserted.
    db.exec(u"PRAGMA cache_size=-65536"_s);

    // Accounts: the template has Cassa (1) and Banca (2).
    QList<qint64> accounts = {1, 2};
    {
        QSqlQuery q = prepare(db, u"INSERT INTO tab_conti (tipo, nome, data_apertura, note, saldo_iniziale) VALUES (?,?,?,?,?)"_s);
        // The template's accounts keep IDs 1 and 2, and new accounts are numbered from 3 up to
        // o.accounts. For example, 30 accounts means 28 inserts; fewer than 3 means none.
        for (int i = 3; i <= o.accounts; ++i) {
            run(q, {i % 8, QStringLiteral("Conto %1").arg(i), clb::store::dates::toDb(o.firstDay), QVariant(QMetaType(QMetaType::QString)),
                    double(rng.between(0, 500000)) / 100.0});
            accounts << q.lastInsertId().toLongLong();
        }
        db.exec(u"UPDATE tab_conti SET saldo_iniziale = 1000 WHERE ID = 1"_s);
    }

    // Categories: main ones per kind and their subcategories.
    QList<qint64> receiptCats = {1, 2}, paymentCats = {3, 4, 5};
    {
        QSqlQuery q = prepare(db, u"INSERT INTO tab_cat_movimenti (tipo, descrizione, id_principale) VALUES (?,?,?)"_s);
        // The kind cycles through 0, 1 and 2. A kind-0 family joins the receipt pool, kind 1 joins
        // the payment pool, and kind 2 joins both. Subcategories are inserted with tipo -1 and
        // their main category's ID.
        for (int i = 0; i < o.mainCategories; ++i) {
            const int tipo = i % 3;
            run(q, {tipo, QStringLiteral("Categoria %1").arg(i + 1), 0});
            const qint64 main = q.lastInsertId().toLongLong();
            QList<qint64> family = {main};
            for (int s = 0; s < o.subcategoriesPerMain; ++s) {
                run(q, {-1, QStringLiteral("Sotto %1.%2").arg(i + 1).arg(s + 1), main});
                family << q.lastInsertId().toLongLong();
            }
            if (tipo == 0 || tipo == 2) receiptCats << family;
            if (tipo == 1 || tipo == 2) paymentCats << family;
        }
    }

    // Contacts with unique four-digit codes.
    QList<qint64> contacts;
    {
        QSqlQuery q = prepare(db, u"INSERT INTO anagrafiche (ID_tab_cat_anagrafiche, codice, denominazione, indirizzo, cap, citta, provincia, nazione, telefono, email) "
                                  "VALUES (?,?,?,?,?,?,?,?,?,?)"_s);
        for (int i = 1; i <= o.contacts; ++i) {
            // Codes are the contact index padded to four digits, so 7 becomes "0007".
            run(q, {rng.between(1, 4), QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')),
                    QStringLiteral("Cliente %1 S.r.l.").arg(i), QStringLiteral("Via Roma %1").arg(i),
                    QStringLiteral("%1").arg(rng.between(10000, 99999)), QStringLiteral("Città %1").arg(i % 50),
                    QStringLiteral("MI"), QStringLiteral("Italia"), QStringLiteral("02 %1").arg(rng.between(100000, 999999)),
                    QStringLiteral("info%1@esempio.it").arg(i)});
            contacts << q.lastInsertId().toLongLong();
        }
        counts.contacts = int(contacts.size());
    }

    const QVariant nullText(QMetaType(QMetaType::QString));
    const QVariant nullNum(QMetaType(QMetaType::Double));
    // Days are drawn from firstDay to firstDay + days - 1, and amounts from 0.01 to 2500.00.
    auto randomDay = [&]() { return o.firstDay.addDays(rng.between(0, o.days - 1)); };
    auto randomAmount = [&]() { return double(rng.between(1, 250000)) / 100.0; };
    // Without a first account's share no draw is added: the same options keep giving the same archive.
    auto pickAccount = [&]() {
        return o.firstAccountShare > 0 && rng.chance(o.firstAccountShare) ? accounts.first() : rng.pick(accounts);
    };

    // Movements and transfer pairs.
    {
        QSqlQuery mov = prepare(db,
            u"INSERT INTO contalibro (ID_conto, ID_categoria, ID_controparte, tipo_movimento, data_operazione, operazione, riferimento, importo, "
            "giro_conto, ID_giro_conto, data_documento, data_competenza_inizio, data_competenza_fine, iva_percentuale, iva) "
            "VALUES (?,?,?,?,?,?,?,?,0,NULL,?,?,?,?,?)"_s);
        QSqlQuery leg = prepare(db,
            u"INSERT INTO contalibro (ID_conto, ID_categoria, ID_controparte, tipo_movimento, data_operazione, operazione, riferimento, importo, giro_conto, ID_giro_conto) "
            "VALUES (?,0,0,?,?,?,?,?,1,?)"_s);
        QSqlQuery link = prepare(db, u"UPDATE contalibro SET ID_giro_conto = ? WHERE ID = ?"_s);
        int rows = 0;
        while (rows < o.movements) {
            const QDate day = randomDay();
            const QVariant descr = rng.chance(o.noDescriptionShare) ? nullText : QVariant(rng.pick(kWords) + QStringLiteral(" %1").arg(rng.between(1, 999)));
            // Each transfer writes two rows, so drawing it with probability t / (2 - t) makes the
            // legs about a share t of all rows. With t = 0.10, p ≈ 0.0526, and legs are 2p / (1 +
            // p) = 0.10 of the rows. A transfer is only drawn when both legs fit within
            // o.movements.
            if (accounts.size() >= 2 && rows + 2 <= o.movements && rng.chance(o.transferShare / (2.0 - o.transferShare))) {
                // A transfer: payment on the source, receipt on the destination, both dated without time.
                const qint64 from = pickAccount();
                qint64 to = rng.pick(accounts);
                while (to == from) to = rng.pick(accounts);
                const double amount = randomAmount();
                // The source leg is a payment with no link yet. The destination leg is a receipt
                // that stores the source leg's ID.
                run(leg, {from, 1, clb::store::dates::toDb(day), descr, nullText, amount, nullNum});
                const qint64 outId = leg.lastInsertId().toLongLong();
                run(leg, {to, 0, clb::store::dates::toDb(day), descr, nullText, amount, double(outId)});
                // The source leg's link is then set to its own ID, so both legs carry the source
                // ID as ID_giro_conto.
                run(link, {double(outId), outId});
                rows += 2;
                ++counts.transfers;
                continue;
            }
            // About 40% of movements are receipts and the rest payments. About 3% have no
            // category, and about half have a contact.
            const int tipo = rng.chance(0.4) ? 0 : 1;
            const qint64 cat = rng.chance(0.03) ? 0 : (tipo == 0 ? rng.pick(receiptCats) : rng.pick(paymentCats));
            const qint64 cp = (!contacts.isEmpty() && rng.chance(0.5)) ? rng.pick(contacts) : 0;
            const double amount = randomAmount();
            // Single movements get a time between 07:00:00 and 20:59:59. Transfer legs are stored
            // with the date only.
            const QDateTime when(day, QTime(rng.between(7, 20), rng.between(0, 59), rng.between(0, 59)));
            QVariant ivaPerc = QVariant(QMetaType(QMetaType::Int)), iva = nullNum;
            if (rng.chance(o.vatShare)) {
                const int rate = QList<int>{4, 5, 10, 22}.at(rng.between(0, 3));
                ivaPerc = rate;
                // VAT is taken out of the gross amount: 122.00 at 22% gives 122 - 100 = 22.00.
                iva = clb::store::round2(amount - amount / (1.0 + rate / 100.0));
            }
            QVariant compStart = nullText, compEnd = nullText;
            if (rng.chance(o.competenceShare)) {
                // The competence period starts on the first of the movement's month, or up to two
                // months earlier. It lasts 1 to 12 months and ends the day before, so a start of
                // 2026-03-01 with 3 months ends on 2026-05-31.
                const QDate s = QDate(day.year(), day.month(), 1).addMonths(-rng.between(0, 2));
                compStart = clb::store::dates::toDb(s);
                compEnd = clb::store::dates::toDb(s.addMonths(rng.between(1, 12)).addDays(-1));
            }
            // About one movement in 200 gets account ID 9999 instead of one drawn from the account
            // list.
            run(mov, {rng.chance(0.005) ? qint64(9999) : pickAccount(), cat, cp, tipo, clb::store::dates::toDb(when), descr,
                      rng.chance(0.3) ? QVariant(QStringLiteral("Doc %1").arg(rng.between(1, 5000))) : nullText,
                      amount, rng.chance(0.3) ? QVariant(clb::store::dates::toDb(day.addDays(-rng.between(0, 30)))) : nullText,
                      compStart, compEnd, ivaPerc, iva});
            rows += 1;
        }
        // A transfer is only drawn when two rows fit, and every other draw writes one row, so this
        // equals o.movements exactly.
        counts.movements = rows;
    }

    // Due dates, half of them settled.
    {
        QSqlQuery q = prepare(db,
            u"INSERT INTO scadenzario (ID_conto, ID_categoria, ID_controparte, tipo_scadenza, data_scadenza, operazione, importo, riferimento, pagato, data_documento) "
            "VALUES (?,?,?,?,?,?,?,?,?,?)"_s);
        for (int i = 0; i < o.dueDates; ++i) {
            const int tipo = rng.chance(0.5) ? 0 : 1;
            const QDate day = randomDay();
            // The category pool matches the due date's kind. The document date is always 30 days
            // before the due date.
            run(q, {rng.pick(accounts), tipo == 0 ? rng.pick(receiptCats) : rng.pick(paymentCats),
                    contacts.isEmpty() ? 0 : rng.pick(contacts), tipo, clb::store::dates::toDb(day),
                    QString(rng.pick(kWords) + QStringLiteral(" scadenza %1").arg(i + 1)), randomAmount(),
                    rng.chance(0.5) ? QVariant(QStringLiteral("Rif %1").arg(i)) : nullText,
                    rng.chance(o.paidShare) ? 1 : 0, clb::store::dates::toDb(day.addDays(-30))});
        }
        counts.dueDates = o.dueDates;
    }

    // Reminders.
    {
        QSqlQuery q = prepare(db, u"INSERT INTO promemoria (data, descrizione, completato) VALUES (?,?,?)"_s);
        for (int i = 0; i < o.reminders; ++i)
            run(q, {clb::store::dates::toDb(QDateTime(randomDay(), QTime(rng.between(8, 18), 0))),
                    QStringLiteral("Promemoria %1").arg(i + 1), rng.chance(0.3) ? 1 : 0});
    }
    db.exec(u"UPDATE azienda SET denominazione = 'Ditta di prova', citta = 'Milano' WHERE ID = 1"_s);
    // All rows are committed at once and the archive is closed, so the file is complete when the
    // caller opens it.
    tx.commit();
    dm.closeArchive();
    return counts;
}

} // namespace clb::bench
