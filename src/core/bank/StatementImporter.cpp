/*
 * Matches a bank statement against the archive and writes it. preview loads, in a few queries, the
 * keys already imported on the account, nearby hand-typed movements, other accounts' plain
 * movements, accounts and contacts by IBAN, open due dates and the category history; it then gives
 * each line a state (already present, closed period, pays a due date, transfer or new) and a
 * suggested category. run writes the selected rows in one transaction and records each change in a
 * batch table with a fingerprint of the row. lastBatch compares those fingerprints with the rows
 * as they are now, and undo reverts only the latest batch, and only when none of its rows changed.
 * Rules are stored text-to-category pairs used by preview.
 */
#include "core/bank/StatementImporter.h"
#include <QCryptographicHash>
#include <QSet>
#include <algorithm>
#include <numeric>
#include "core/duedates/DueDate.h"
#include "core/journal/Movement.h"
#include "core/journal/Transfer.h"
#include "core/masterdata/Refusal.h"
#include "core/store/ClosedPeriod.h"
#include "core/store/Database.h"
#include "core/store/Dates.h"

namespace clb::bank {

using store::Money;
using State = PlanRow::State;

namespace {

// What a batch row did, so undo can give it back.
enum Role { Inserted = 0, Settled = 1, Linked = 2, Keyed = 3 };

// Lines and movements within this many days of each other may be one payment.
constexpr int kNearDays = 4;

// Lines and movements are matched on this integer, so amounts that differ only beyond the second
// decimal fall on the same key.
qint64 cents(Money m)
{
    return m.rounded2().units() / 100;
}

// (kind, cents): the key every amount lookup goes through.
using AmountKey = QPair<int, qint64>;

QString lineText(const StatementLine& l)
{
    // The counterparty comes before the description; rule texts, contact names and due-date
    // references are searched in this folded text.
    return foldText(l.controparte + QLatin1Char(' ') + l.descrizione);
}

// The text a movement is written with: who, then what.
QString operazioneOf(const StatementLine& l)
{
    // The description is added only when it differs from the counterparty, and the result is cut
    // to 500 characters: "ACME" and "ACME" give "ACME".
    QStringList parts;
    if (!l.controparte.isEmpty())
        parts << l.controparte;
    if (!l.descrizione.isEmpty() && l.descrizione != l.controparte)
        parts << l.descrizione;
    return parts.join(QStringLiteral(" - ")).left(500);
}

// The first word that tells something: not a bank's usual wording, not a number.
QString telling(const QString& folded)
{
    // Common wording is skipped, as is any word shorter than three characters or without a letter:
    // "POS 1234 BAR CENTRALE" gives "BAR".
    static const QSet<QString> common = {
        QStringLiteral("PAGAMENTO"), QStringLiteral("BONIFICO"), QStringLiteral("ADDEBITO"), QStringLiteral("ACCREDITO"),
        QStringLiteral("DISPOSIZIONE"), QStringLiteral("SDD"), QStringLiteral("POS"), QStringLiteral("CARTA"),
        QStringLiteral("OPERAZIONE"), QStringLiteral("DEL"), QStringLiteral("PER"), QStringLiteral("FAVORE"),
        QStringLiteral("SEPA"), QStringLiteral("DIRECT"), QStringLiteral("DEBIT"), QStringLiteral("VOSTRO"),
        QStringLiteral("VS"), QStringLiteral("NS"), QStringLiteral("STORNO"), QStringLiteral("RID"), QStringLiteral("ORD"),
        QStringLiteral("BENEF"), QStringLiteral("DATA"), QStringLiteral("ORE"), QStringLiteral("PRESSO"),
    };
    qsizetype i = 0;
    const qsizetype n = folded.size();
    while (i < n) {
        while (i < n && !folded[i].isLetterOrNumber())
            ++i;
        const qsizetype s = i;
        bool letters = false;
        while (i < n && folded[i].isLetterOrNumber()) {
            // A word of digits only, such as a card or mandate number, is never returned.
            letters = letters || folded[i].isLetter();
            ++i;
        }
        const QString w = folded.mid(s, i - s);
        if (w.size() >= 3 && letters && !common.contains(w))
            return w;
    }
    return QString();
}

// `needle` in `hay` as a whole word (not inside a longer number or word).
bool containsWord(const QString& hay, const QString& needle)
{
    if (needle.isEmpty())
        return false;
    qsizetype from = 0;
    while (true) {
        // On a match inside a longer word the search restarts one character further on: "12" in
        // "FATT 123 12" fails at "123" and then matches at the end.
        const qsizetype at = hay.indexOf(needle, from);
        if (at < 0)
            return false;
        const qsizetype end = at + needle.size();
        const bool before = at == 0 || !hay[at - 1].isLetterOrNumber();
        const bool after = end >= hay.size() || !hay[end].isLetterOrNumber();
        if (before && after)
            return true;
        from = at + 1;
    }
}

// SHA-1 over 15 columns, separated by 0x1f, with 0x01 for NULL so that a NULL and an empty string
// differ. Returns an empty string when the row no longer exists; lastBatch reads this as deleted.
QString fingerprint(store::Database& db, qint64 id)
{
    store::Query q(db, QStringLiteral(
        "SELECT ID_conto, ID_categoria, ID_controparte, tipo_movimento, data_operazione, operazione, riferimento,"
        " importo, giro_conto, ID_giro_conto, iva_percentuale, iva, data_documento, data_competenza_inizio,"
        " data_competenza_fine FROM contalibro WHERE ID = ?"));
    q.bind(id).exec();
    if (!q.next())
        return QString();
    QByteArray all;
    for (int i = 0; i < 15; ++i) {
        const QVariant v = q.value(i);
        all += v.isNull() ? QByteArray("\x01") : v.toString().toUtf8();
        all += '\x1f';
    }
    return QString::fromLatin1(QCryptographicHash::hash(all, QCryptographicHash::Sha1).toHex());
}

// Ids of zero are stored as NULL. The movement's fingerprint is taken now, after the change, so a
// later comparison sees only edits made after the import. `before` holds the prior state of a
// Linked movement.
void addBatchRow(store::Database& db, qint64 batch, Role role, qint64 movement, qint64 due, const QString& before = QString())
{
    db.exec(QStringLiteral("INSERT INTO importazioni_banca_righe (ID_importazione, ruolo, ID_movimento, ID_scadenza,"
                           " impronta, prima) VALUES (?, ?, ?, ?, ?, ?)"),
            {batch, int(role), movement ? QVariant(movement) : QVariant(), due ? QVariant(due) : QVariant(),
             movement ? QVariant(fingerprint(db, movement)) : QVariant(), before.isEmpty() ? QVariant() : QVariant(before)});
}

} // namespace

// A due-date row with no chosen due date shows how many candidates there are.
QString ImportPlan::stateText(const PlanRow& r) const
{
    switch (r.state) {
    case State::Nuovo:
        return QStringLiteral("nuovo");
    case State::GiaPresente:
        return QStringLiteral("già presente");
    case State::PagaScadenza:
        if (r.idScadenza)
            return QStringLiteral("paga la scadenza ") + scadenzaText.value(r.idScadenza);
        return QStringLiteral("paga una scadenza: sceglierla fra %1").arg(r.scadenze.size());
    case State::Giroconto:
        return QStringLiteral("giroconto con ") + contoText.value(r.idContoGiro);
    case State::PeriodoChiuso:
        return QStringLiteral("periodo chiuso fino al %1: non importata").arg(store::dates::toItalian(chiusoFinoAl));
    }
    return QString();
}

// The first three counts are always shown; the others only when they are not zero.
QString ImportResult::summary() const
{
    QStringList parts;
    parts << (movimenti == 1 ? QStringLiteral("1 movimento scritto") : QStringLiteral("%1 movimenti scritti").arg(movimenti));
    parts << (saldate == 1 ? QStringLiteral("1 scadenza saldata") : QStringLiteral("%1 scadenze saldate").arg(saldate));
    parts << (giroconti == 1 ? QStringLiteral("1 giroconto") : QStringLiteral("%1 giroconti").arg(giroconti));
    if (giaPresenti)
        parts << QStringLiteral("%1 già presenti").arg(giaPresenti);
    if (esclusi)
        parts << QStringLiteral("%1 esclusi").arg(esclusi);
    if (chiusi)
        parts << QStringLiteral("%1 in periodo chiuso, non importati").arg(chiusi);
    return parts.join(QStringLiteral(", "));
}

qint64 StatementImporter::accountForIban(const QString& iban) const
{
    // An IBAN that compacts to nothing gives 0 without querying; among accounts sharing an IBAN
    // the lowest ID is taken.
    const QString c = compactIban(iban);
    if (c.isEmpty())
        return 0;
    return db_.scalar(QStringLiteral("SELECT ID FROM tab_conti WHERE iban = ? ORDER BY ID LIMIT 1"), {c}).toLongLong();
}

ImportPlan StatementImporter::preview(Statement statement, qint64 idConto, const QString& file) const
{
    ImportPlan plan;
    plan.statement = std::move(statement);
    plan.idConto = idConto;
    plan.file = file;
    const std::vector<StatementLine>& lines = plan.statement.lines;
    // The closed period is read once; its end is also kept for stateText.
    const store::ClosedPeriod closed(db_);
    plan.chiusoFinoAl = closed.until();
    // An empty statement gives a plan with no rows.
    if (lines.empty())
        return plan;
    // The statement's date span, widened by kNearDays on each side so that movements near the
    // edges can still match.
    QDate lo = lines.front().data, hi = lo;
    for (const StatementLine& l : lines) {
        lo = std::min(lo, l.data);
        hi = std::max(hi, l.data);
    }
    const QString from = store::dates::startOfDay(lo.addDays(-kNearDays));
    const QString to = store::dates::endOfDay(hi.addDays(kNearDays));

    // Keys already imported on this account: one range of the (account, key)
    // index, read without visiting the table, rather than a probe per line.
    QSet<QString> known;
    {
        // All of the account's keys are read, but only those that also occur in this file are
        // kept.
        QSet<QString> wanted;
        wanted.reserve(qsizetype(lines.size()));
        for (const StatementLine& l : lines)
            wanted.insert(l.chiave);
        store::Query q(db_, QStringLiteral(
            "SELECT chiave_banca FROM contalibro WHERE ID_conto = ? AND chiave_banca IS NOT NULL"));
        q.bind(idConto).exec();
        while (q.next())
            if (QString k = q.value(0).toString(); wanted.contains(k))
                known.insert(std::move(k));
    }

    struct Mov {
        qint64 id;
        qint64 conto;
        QDate data;
        bool used = false;
    };
    std::vector<Mov> mine, others;
    QHash<AmountKey, std::vector<size_t>> mineBy, othersBy;
    {
        // The account's own movements typed by hand (no key) near the statement's
        // days, and the other accounts' plain movements (the other leg of a
        // transfer typed as such), in one read. When the days hold a good share of
        // the archive the table is read in its own order: through the date index
        // every row would be fetched from another page.
        const qint64 rows = db_.scalar(QStringLiteral("SELECT MAX(ID) FROM contalibro")).toLongLong();
        // MAX(ID) estimates the row count; the threshold is a thirty-second of it plus one, so
        // 64000 gives 2001.
        const qint64 stop = rows / 32 + 1;
        // The LIMIT stops the count at the threshold, bounding its cost; reaching it switches the
        // query below to NOT INDEXED.
        const qint64 inRange = db_.scalar(QStringLiteral(
            "SELECT COUNT(*) FROM (SELECT 1 FROM contalibro WHERE data_operazione >= ? AND data_operazione <= ? LIMIT ?)"),
            {from, to, stop}).toLongLong();
        store::Query q(db_, QStringLiteral(
            "SELECT ID, ID_conto, tipo_movimento, data_operazione, importo, chiave_banca IS NULL, giro_conto FROM contalibro%1"
            " WHERE data_operazione >= ? AND data_operazione <= ? AND tipo_movimento IN (0, 1)")
            .arg(inRange >= stop ? QStringLiteral(" NOT INDEXED") : QString()));
        q.bind(from).bind(to).exec();
        while (q.next()) {
            const qint64 conto = q.value(1).toLongLong();
            // Column 5 is chiave_banca IS NULL: only the account's own unkeyed movements are
            // candidates, since keyed ones are already covered by `known`.
            if (conto == idConto && q.value(5).toInt()) {
                mine.push_back({q.value(0).toLongLong(), idConto, store::dates::dateFromDb(q.value(3))});
                // Indexed by (kind, cents); the lines' keys use the absolute amount, so stored
                // amounts are compared as unsigned values whose sign is the kind.
                mineBy[{q.value(2).toInt(), cents(Money::fromVariant(q.value(4)))}].push_back(mine.size() - 1);
            } else if (conto != idConto && q.value(6).toInt() == 0) {
                others.push_back({q.value(0).toLongLong(), conto, store::dates::dateFromDb(q.value(3))});
                othersBy[{q.value(2).toInt(), cents(Money::fromVariant(q.value(4)))}].push_back(others.size() - 1);
            }
        }
    }
    QHash<QString, qint64> accountByIban;
    {
        store::Query q(db_, QStringLiteral("SELECT ID, nome, iban FROM tab_conti"));
        q.exec();
        while (q.next()) {
            const qint64 id = q.value(0).toLongLong();
            // Names are kept for every account; accountByIban leaves out the statement's own
            // account, so a line cannot become a transfer to itself.
            plan.contoText.insert(id, q.value(1).toString());
            const QString iban = compactIban(q.value(2).toString());
            if (!iban.isEmpty() && id != idConto)
                accountByIban.insert(iban, id);
        }
    }
    QHash<QString, qint64> contactByIban, contactByName;
    QHash<qint64, QString> contactName;   // folded
    {
        store::Query q(db_, QStringLiteral("SELECT ID, denominazione, iban FROM anagrafiche"));
        q.exec();
        while (q.next()) {
            const qint64 id = q.value(0).toLongLong();
            const QString name = foldText(q.value(1).toString());
            contactName.insert(id, name);
            // With duplicates the first contact read for a name or an IBAN wins.
            if (!name.isEmpty() && !contactByName.contains(name))
                contactByName.insert(name, id);
            const QString iban = compactIban(q.value(2).toString());
            if (!iban.isEmpty() && !contactByIban.contains(iban))
                contactByIban.insert(iban, id);
        }
    }
    struct Due {
        qint64 id;
        qint64 contatto;
        qint64 categoria;
        QString riferimento;   // folded
        bool used = false;
    };
    std::vector<Due> dues;
    QHash<AmountKey, std::vector<size_t>> duesBy;
    {
        store::Query q(db_, QStringLiteral(
            "SELECT ID, tipo_scadenza, importo, ID_controparte, operazione, riferimento, data_scadenza, ID_categoria"
            " FROM scadenzario WHERE pagato = 0"));
        q.exec();
        while (q.next()) {
            const qint64 id = q.value(0).toLongLong();
            // Only unpaid due dates; the reference is folded for the whole-word search.
            dues.push_back({id, q.value(3).toLongLong(), q.value(7).toLongLong(), foldText(q.value(5).toString())});
            duesBy[{q.value(1).toInt(), cents(Money::fromVariant(q.value(2)))}].push_back(dues.size() - 1);
            plan.scadenzaText.insert(id, QStringLiteral("«%1» del %2").arg(q.value(4).toString(),
                                         store::dates::toItalian(store::dates::dateFromDb(q.value(6)))));
        }
    }
    // History: the categories of the latest movements, by contact and by telling word.
    struct Votes {
        // Counts per category; `best` moves only when a count passes the best so far, so ties go
        // to the category that reached that count first in the newest-first read: A, B, B, A gives
        // B.
        QHash<qint64, int> count;
        qint64 best = 0;
        int bestCount = 0;
        void add(qint64 cat)
        {
            const int c = ++count[cat];
            if (c > bestCount) {
                best = cat;
                bestCount = c;
            }
        }
    };
    QHash<qint64, Votes> byContact;
    QHash<QString, Votes> byWord;
    {
        // The latest entered (the table read backwards, no sort, at any size):
        // what the user does now counts, not what a back-dated entry was.
        store::Query q(db_, QStringLiteral(
            "SELECT operazione, ID_categoria, ID_controparte FROM contalibro WHERE giro_conto = 0 AND ID_categoria > 0"
            " ORDER BY ID DESC LIMIT 20000"));
        q.exec();
        while (q.next()) {
            const qint64 cat = q.value(1).toLongLong();
            const qint64 contact = q.value(2).toLongLong();
            if (contact > 0)
                byContact[contact].add(cat);
            const QString w = telling(foldText(q.value(0).toString()));
            if (!w.isEmpty())
                byWord[w].add(cat);
        }
    }
    // Rules are read once, in ID order; the first one whose text matches wins.
    const QList<BankRule> userRules = rules();

    plan.rows.reserve(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        const StatementLine& l = lines[i];
        PlanRow r;
        r.line = int(i);
        // The kind comes from the sign and the cents from the absolute amount, matching how the
        // pools were keyed.
        const AmountKey amount{l.tipo(), cents(l.importo < Money() ? -l.importo : l.importo)};
        // Returns the unused movement of the same kind and cents that is closest in days and
        // within kNearDays and that `accept` takes; on equal gaps the earlier one in pool order
        // stays. The pools are not resized after loading, so the returned pointer stays valid.
        auto nearest = [&](std::vector<Mov>& pool, const std::vector<size_t>* idx, auto accept) -> Mov* {
            Mov* best = nullptr;
            if (!idx)
                return nullptr;
            for (size_t k : *idx) {
                Mov& m = pool[k];
                const qint64 gap = std::abs(m.data.daysTo(l.data));
                if (m.used || gap > kNearDays || !accept(m))
                    continue;
                if (!best || gap < std::abs(best->data.daysTo(l.data)))
                    best = &m;
            }
            return best;
        };
        const QString text = lineText(l);

        // the contact: by IBAN, else by the counterparty's name as it is
        if (!l.iban.isEmpty())
            r.idControparte = contactByIban.value(l.iban, 0);
        if (!r.idControparte && !l.controparte.isEmpty())
            r.idControparte = contactByName.value(foldText(l.controparte), 0);

        // The tests run in this order: an imported key, then a hand-typed movement, then the
        // closed period, so a line already present is reported as such even inside a closed
        // period.
        if (known.contains(l.chiave)) {
            r.state = State::GiaPresente;
        } else if (Mov* m = nearest(mine, mineBy.contains(amount) ? &mineBy[amount] : nullptr, [](const Mov&) { return true; })) {
            // The matched movement is used up, so two equal lines cannot both claim one hand-typed
            // movement.
            m->used = true;
            r.state = State::GiaPresente;
            r.idPresente = m->id;
        } else if (closed.isClosed(l.data)) {
            r.state = State::PeriodoChiuso;
        } else {
            // an open due date of that amount whose counterparty the line names
            if (auto it = duesBy.find(amount); it != duesBy.end())
                for (size_t k : *it) {
                    const Due& d = dues[k];
                    if (d.used)
                        continue;
                    const QString& name = contactName.value(d.contatto);
                    // A due date is a candidate when the line's IBAN points at its contact, the
                    // contact's folded name of three or more characters appears in the text, or
                    // its reference appears as a whole word.
                    const bool byIban = !l.iban.isEmpty() && d.contatto && contactByIban.value(l.iban) == d.contatto;
                    const bool byName = name.size() >= 3 && text.contains(name);
                    const bool byNumber = d.riferimento.size() >= 2 && containsWord(text, d.riferimento);
                    if (byIban || byName || byNumber)
                        r.scadenze.push_back(d.id);
                }
            if (!r.scadenze.empty()) {
                r.state = State::PagaScadenza;
                // Only a single candidate is chosen and used up; with several the user has to
                // choose, and run refuses until they do.
                if (r.scadenze.size() == 1) {
                    r.idScadenza = r.scadenze.front();
                    for (Due& d : dues)
                        if (d.id == r.idScadenza) {
                            d.used = true;
                            // the settled movement takes the due date's category and contact
                            r.idCategoria = d.categoria;
                            if (d.contatto)
                                r.idControparte = d.contatto;
                            r.motivo = QStringLiteral("dalla scadenza");
                        }
                }
            } else {
                // A transfer is the opposite kind with the same cents on another account; when the
                // line's IBAN is one of our accounts the other leg has to be on that account.
                const qint64 ibanAccount = l.iban.isEmpty() ? 0 : accountByIban.value(l.iban, 0);
                const AmountKey opposite{1 - amount.first, amount.second};
                Mov* leg = nearest(others, othersBy.contains(opposite) ? &othersBy[opposite] : nullptr,
                                   [&](const Mov& m) { return !ibanAccount || m.conto == ibanAccount; });
                // A known IBAN account with no matching leg still makes a transfer; run then
                // creates both legs.
                if (leg || ibanAccount) {
                    r.state = State::Giroconto;
                    r.idContoGiro = leg ? leg->conto : ibanAccount;
                    if (leg) {
                        leg->used = true;
                        r.idMovimentoGiro = leg->id;
                    }
                }
            }
        }
        // Rows already present or in a closed period start unselected.
        r.selected = r.state != State::GiaPresente && r.state != State::PeriodoChiuso;

        // category (and contact): the user's rules, else the contact's, else the telling word's history
        for (const BankRule& rule : userRules) {
            // A category already set from a due date skips the rules.
            if (r.idCategoria)
                break;
            const QString t = foldText(rule.testo);
            // Rule texts are folded and searched as plain substrings; a rule's contact replaces
            // the one found earlier.
            if (!t.isEmpty() && text.contains(t)) {
                r.idCategoria = rule.idCategoria;
                if (rule.idControparte)
                    r.idControparte = rule.idControparte;
                r.motivo = QStringLiteral("regola «%1»").arg(rule.testo);
                break;
            }
        }
        if (!r.idCategoria && r.idControparte && byContact.contains(r.idControparte)) {
            const Votes& v = byContact[r.idControparte];
            r.idCategoria = v.best;
            // The total of the contact's votes, for the "3 su 5" kind of reason.
            const int all = std::accumulate(v.count.begin(), v.count.end(), 0);
            r.motivo = all == 1 ? QStringLiteral("come l'ultimo movimento della stessa controparte")
                                : QStringLiteral("come %1 su %2 movimenti della stessa controparte").arg(v.bestCount).arg(all);
        }
        if (!r.idCategoria) {
            // The last resort: the history of the line's first telling word.
            const QString w = telling(text);
            if (auto it = byWord.find(w); !w.isEmpty() && it != byWord.end()) {
                r.idCategoria = it->best;
                r.motivo = (it->bestCount == 1 ? QStringLiteral("come 1 movimento con «%2»")
                                               : QStringLiteral("come %1 movimenti con «%2»").arg(it->bestCount)).arg(w);
            }
        }
        plan.rows.push_back(std::move(r));
    }
    return plan;
}

ImportResult StatementImporter::run(ImportPlan& plan, const QDateTime& now) const
{
    ImportResult res;
    // read again: the period may have been closed since the preview
    const store::ClosedPeriod closed(db_);
    // Rows already present are never counted as shut; the others are tested against the period as
    // it stands now.
    auto shut = [&](const PlanRow& r) {
        return r.state != State::GiaPresente && (r.state == State::PeriodoChiuso || closed.isClosed(plan.lineOf(r).data));
    };
    // Every refusal before anything is written.
    for (const PlanRow& r : plan.rows) {
        if (!r.selected || r.state == State::GiaPresente || shut(r))
            continue;
        const StatementLine& l = plan.lineOf(r);
        const QString where = QStringLiteral("riga del %1 (%2)").arg(store::dates::toItalian(l.data), l.importo.toPlain());
        if (r.state == State::Nuovo && r.idCategoria == 0)
            throw masterdata::Refusal(QStringLiteral("Scegliere la categoria della %1.").arg(where));
        if (r.state == State::PagaScadenza && r.idScadenza == 0)
            throw masterdata::Refusal(QStringLiteral("Scegliere quale scadenza paga la %1.").arg(where));
        // A transfer needs another account, different from the statement's own.
        if (r.state == State::Giroconto && (r.idContoGiro == 0 || r.idContoGiro == plan.idConto))
            throw masterdata::Refusal(QStringLiteral("Scegliere l'altro conto del giroconto della %1.").arg(where));
    }

    // Everything up to commit runs in this one transaction.
    store::Transaction tx(db_);
    store::Query b(db_, QStringLiteral("INSERT INTO importazioni_banca (ID_conto, file, formato, data_importazione)"
                                       " VALUES (?, ?, ?, ?)"));
    b.bind(plan.idConto).bind(plan.file).bind(plan.statement.formato).bind(store::dates::toDb(now)).exec();
    const qint64 batch = b.lastInsertId();
    res.batch = batch;
    duedates::DueDates dues(db_);
    // The key is tested again at write time, so a line imported since the preview is counted as
    // present and not written twice.
    auto keyed = [&](const QString& key) {
        return db_.scalar(QStringLiteral("SELECT COUNT(*) FROM contalibro WHERE ID_conto = ? AND chiave_banca = ?"),
                          {plan.idConto, key}).toLongLong() > 0;
    };
    // An empty key is stored as NULL; the movement is tied to this batch either way.
    auto mark = [&](qint64 id, const QString& key) {
        db_.exec(QStringLiteral("UPDATE contalibro SET chiave_banca = ?, ID_importazione = ? WHERE ID = ?"),
                 {key.isEmpty() ? QVariant() : QVariant(key), batch, id});
    };
    for (PlanRow& r : plan.rows) {
        const StatementLine& l = plan.lineOf(r);
        if (r.state == State::GiaPresente) {
            // a movement typed by hand takes the line's key, so the next import knows it at once
            if (r.idPresente && db_.scalar(QStringLiteral("SELECT chiave_banca IS NULL FROM contalibro WHERE ID = ?"),
                                           {r.idPresente}).toInt() == 1) {
                db_.exec(QStringLiteral("UPDATE contalibro SET chiave_banca = ? WHERE ID = ?"), {l.chiave, r.idPresente});
                addBatchRow(db_, batch, Keyed, r.idPresente, 0);
            }
            ++res.giaPresenti;
            continue;
        }
        if (shut(r)) {
            ++res.chiusi;
            continue;
        }
        if (!r.selected) {
            ++res.esclusi;
            continue;
        }
        if (keyed(l.chiave)) {
            ++res.giaPresenti;
            continue;
        }
        // Amounts are written positive; the kind carries the sign.
        const Money amount = l.importo < Money() ? -l.importo : l.importo;
        const QDateTime when(l.data, QTime(0, 0));
        if (r.state == State::Giroconto) {
            const bool out = l.tipo() == 1;
            if (r.idMovimentoGiro) {
                // The existing leg is modified, so its own date must lie outside the closed period
                // too.
                closed.check(store::dates::fromDb(db_.scalar(QStringLiteral(
                                 "SELECT data_operazione FROM contalibro WHERE ID = ?"), {r.idMovimentoGiro})),
                             QStringLiteral("impossibile unire al giroconto il movimento del %1"));
                // the other leg is there as a plain movement: this leg joins it as a pair
                store::Query q(db_, QStringLiteral(
                    "INSERT INTO contalibro (ID_conto, ID_categoria, ID_controparte, tipo_movimento, data_operazione,"
                    " operazione, importo, giro_conto) VALUES (?, 0, 0, ?, ?, ?, ?, 1)"));
                q.bind(plan.idConto).bind(l.tipo()).bind(store::dates::toDb(when)).bind(operazioneOf(l))
                    .bind(amount.rounded2().toDouble()).exec();
                const qint64 id = q.lastInsertId();
                // The link is the ID of the outgoing leg: the new row when the line takes money
                // out, else the existing one; both rows get it as ID_giro_conto.
                const qint64 link = out ? id : r.idMovimentoGiro;
                // The existing leg's transfer flag, link, category and contact joined by '|', with
                // NULL as empty text, for undo to restore.
                const QString before = db_.scalar(QStringLiteral(
                    "SELECT giro_conto || '|' || COALESCE(ID_giro_conto, '') || '|' || COALESCE(ID_categoria, '') || '|'"
                    " || COALESCE(ID_controparte, '') FROM contalibro WHERE ID = ?"), {r.idMovimentoGiro}).toString();
                db_.exec(QStringLiteral("UPDATE contalibro SET ID_giro_conto = ? WHERE ID = ?"), {link, id});
                // a new version, so an editor still holding the plain movement cannot write over the pair
                db_.exec(QStringLiteral("UPDATE contalibro SET giro_conto = 1, ID_giro_conto = ?, ID_categoria = 0,"
                                        " ID_controparte = 0, versione = versione + 1 WHERE ID = ?"), {link, r.idMovimentoGiro});
                mark(id, l.chiave);
                addBatchRow(db_, batch, Inserted, id, 0);
                addBatchRow(db_, batch, Linked, r.idMovimentoGiro, 0, before);
                ++res.movimenti;
            } else {
                journal::Transfer t;
                // Transfer::save creates both legs; they are read back by their link so that each
                // one is keyed and recorded.
                t.dataPrelievo = t.dataDeposito = l.data;
                t.contoPrelievo = out ? plan.idConto : r.idContoGiro;
                t.contoDeposito = out ? r.idContoGiro : plan.idConto;
                t.operazione = operazioneOf(l);
                t.importo = amount;
                t.save(db_);
                store::Query q(db_, QStringLiteral("SELECT ID, ID_conto FROM contalibro WHERE ID_giro_conto = ? AND giro_conto = 1"));
                q.bind(t.link).exec();
                std::vector<std::pair<qint64, qint64>> legs;
                while (q.next())
                    legs.emplace_back(q.value(0).toLongLong(), q.value(1).toLongLong());
                for (const auto& [id, conto] : legs) {
                    // Only the leg on the statement's account takes the line's key.
                    mark(id, conto == plan.idConto ? l.chiave : QString());
                    addBatchRow(db_, batch, Inserted, id, 0);
                    ++res.movimenti;
                }
            }
            ++res.giroconti;
            continue;
        }
        journal::Movement m;
        if (r.state == State::PagaScadenza) {
            // as the settlement window does: the due date's data into a movement, the due date marked paid
            if (!journal::DaScadenza(db_, r.idScadenza, m))
                throw masterdata::Refusal(QStringLiteral("La scadenza scelta per la riga del %1 non esiste più.")
                                              .arg(store::dates::toItalian(l.data)));
            // A category or contact set on the row overrides the one copied from the due date.
            if (r.idCategoria)
                m.idCategoria = r.idCategoria;
            if (r.idControparte)
                m.idControparte = r.idControparte;
        } else {
            m.idCategoria = r.idCategoria;
            m.idControparte = r.idControparte;
            m.operazione = operazioneOf(l);
            m.riferimento = l.riferimento.left(255);
        }
        m.tipo = l.tipo();
        m.idConto = plan.idConto;
        m.dataOperazione = when;
        m.importo = amount.rounded2();
        m.insert(db_);
        mark(m.id, l.chiave);
        if (r.state == State::PagaScadenza) {
            // A failure throws before commit, so nothing of this import is kept.
            if (!dues.setPagato(r.idScadenza, true, l.data))
                throw masterdata::Refusal(QStringLiteral("La scadenza scelta per la riga del %1 non esiste più.")
                                              .arg(store::dates::toItalian(l.data)));
            addBatchRow(db_, batch, Settled, m.id, r.idScadenza);
            ++res.saldate;
        } else {
            addBatchRow(db_, batch, Inserted, m.id, 0);
        }
        ++res.movimenti;
    }
    // The batch keeps its counts for lastBatch and the history.
    db_.exec(QStringLiteral("UPDATE importazioni_banca SET movimenti = ?, saldate = ?, giroconti = ? WHERE ID = ?"),
             {res.movimenti, res.saldate, res.giroconti, batch});
    // a batch that wrote nothing is no batch: the last real one stays the one to undo
    if (db_.scalar(QStringLiteral("SELECT COUNT(*) FROM importazioni_banca_righe WHERE ID_importazione = ?"), {batch}).toInt() == 0) {
        db_.exec(QStringLiteral("DELETE FROM importazioni_banca WHERE ID = ?"), {batch});
        res.batch = 0;
    }
    tx.commit();
    // After commit every selected row becomes already present and unselected, so running the same
    // plan again writes nothing.
    for (PlanRow& r : plan.rows)
        if (r.selected) {
            r.state = State::GiaPresente;
            r.selected = false;
        }
    return res;
}

std::optional<LastBatch> StatementImporter::lastBatch() const
{
    // The latest batch by ID is the only one that can be undone.
    store::Query q(db_, QStringLiteral("SELECT ID, ID_conto, file, data_importazione, movimenti FROM importazioni_banca"
                                       " ORDER BY ID DESC LIMIT 1"));
    q.exec();
    if (!q.next())
        return std::nullopt;
    LastBatch b;
    b.id = q.value(0).toLongLong();
    b.idConto = q.value(1).toLongLong();
    b.file = q.value(2).toString();
    b.data = store::dates::fromDb(q.value(3));
    b.movimenti = q.value(4).toInt();
    store::Query rows(db_, QStringLiteral("SELECT ID_movimento, impronta FROM importazioni_banca_righe"
                                          " WHERE ID_importazione = ? AND ID_movimento IS NOT NULL"));
    rows.bind(b.id).exec();
    int changed = 0, gone = 0;
    while (rows.next()) {
        // Each recorded movement's fingerprint is compared with its row now: a missing row counts
        // as deleted, a different one as modified.
        const QString now = fingerprint(db_, rows.value(0).toLongLong());
        if (now.isEmpty())
            ++gone;
        else if (now != rows.value(1).toString())
            ++changed;
    }
    if (gone || changed) {
        QStringList why;
        if (changed)
            why << (changed == 1 ? QStringLiteral("1 movimento è stato modificato")
                                 : QStringLiteral("%1 movimenti sono stati modificati").arg(changed));
        if (gone)
            why << (gone == 1 ? QStringLiteral("1 movimento è stato eliminato")
                              : QStringLiteral("%1 movimenti sono stati eliminati").arg(gone));
        // A non-empty refusal means undo will refuse with this text.
        b.refusal = QStringLiteral("L'importazione non si può annullare: dopo di essa ") + why.join(QStringLiteral(" e "))
                  + QLatin1Char('.');
    }
    return b;
}

void StatementImporter::undo(qint64 batch) const
{
    const auto last = lastBatch();
    // Only the latest batch, and only when lastBatch found no change.
    if (!last || last->id != batch)
        throw masterdata::Refusal(QStringLiteral("Si può annullare solo l'ultima importazione."));
    if (!last->refusal.isEmpty())
        throw masterdata::Refusal(last->refusal);
    store::Transaction tx(db_);
    // Rows are undone in the reverse of the order they were written.
    store::Query q(db_, QStringLiteral("SELECT ruolo, ID_movimento, ID_scadenza, prima FROM importazioni_banca_righe"
                                       " WHERE ID_importazione = ? ORDER BY rowid DESC"));
    q.bind(batch).exec();
    struct Row { int role; qint64 mov, due; QString before; };
    std::vector<Row> rows;
    while (q.next())
        rows.push_back({q.value(0).toInt(), q.value(1).toLongLong(), q.value(2).toLongLong(), q.value(3).toString()});
    duedates::DueDates dues(db_);
    const store::ClosedPeriod closed(db_);
    auto dayOf = [&](qint64 mov) {
        return store::dates::fromDb(db_.scalar(QStringLiteral("SELECT data_operazione FROM contalibro WHERE ID = ?"), {mov}));
    };
    // Every touched movement's date is checked before any change; Keyed rows only lose their key
    // and are not checked.
    for (const Row& r : rows)
        if (r.role == Inserted || r.role == Settled || r.role == Linked)
            closed.check(dayOf(r.mov), QStringLiteral("impossibile annullare l'importazione, che ha toccato un movimento del %1"));
    for (const Row& r : rows) {
        switch (r.role) {
        case Inserted:
            db_.exec(QStringLiteral("DELETE FROM contalibro WHERE ID = ?"), {r.mov});
            break;
        case Settled: {
            // The date is read before the delete because the due date is reopened with it.
            const QDate on = dayOf(r.mov).date();
            db_.exec(QStringLiteral("DELETE FROM contalibro WHERE ID = ?"), {r.mov});
            dues.setPagato(r.due, false, on);
            break;
        }
        case Linked: {
            // Empty parts become NULL, except the transfer flag, which falls back to 0.
            const QStringList p = r.before.split(QLatin1Char('|'));
            auto value = [&](int i) { return i < p.size() && !p[i].isEmpty() ? QVariant(p[i].toLongLong()) : QVariant(); };
            db_.exec(QStringLiteral("UPDATE contalibro SET giro_conto = ?, ID_giro_conto = ?, ID_categoria = ?,"
                                    " ID_controparte = ?, versione = versione + 1 WHERE ID = ?"),
                     {value(0).isNull() ? QVariant(0) : value(0), value(1), value(2), value(3), r.mov});
            break;
        }
        case Keyed:
            db_.exec(QStringLiteral("UPDATE contalibro SET chiave_banca = NULL WHERE ID = ?"), {r.mov});
            break;
        default:
            break;
        }
    }
    // The batch and its rows go last, in the same transaction.
    db_.exec(QStringLiteral("DELETE FROM importazioni_banca_righe WHERE ID_importazione = ?"), {batch});
    db_.exec(QStringLiteral("DELETE FROM importazioni_banca WHERE ID = ?"), {batch});
    tx.commit();
}

QList<BankRule> StatementImporter::rules() const
{
    QList<BankRule> out;
    // In ID order, which is the order preview tries them in.
    store::Query q(db_, QStringLiteral("SELECT ID, testo, ID_categoria, ID_controparte FROM regole_banca ORDER BY ID"));
    q.exec();
    while (q.next())
        out << BankRule{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toLongLong(), q.value(3).toLongLong()};
    return out;
}

void StatementImporter::addRule(BankRule& r) const
{
    // Refuses a rule without text or category; the text is stored trimmed, a zero contact as NULL,
    // and the new ID is written back into r.
    if (r.testo.trimmed().isEmpty() || r.idCategoria == 0)
        throw masterdata::Refusal(QStringLiteral("Una regola vuole il testo da cercare e la categoria."));
    store::Query q(db_, QStringLiteral("INSERT INTO regole_banca (testo, ID_categoria, ID_controparte) VALUES (?, ?, ?)"));
    q.bind(r.testo.trimmed()).bind(r.idCategoria).bind(r.idControparte ? QVariant(r.idControparte) : QVariant()).exec();
    r.id = q.lastInsertId();
}

void StatementImporter::removeRule(qint64 id) const
{
    // Deleting a missing ID is not treated as an error.
    db_.exec(QStringLiteral("DELETE FROM regole_banca WHERE ID = ?"), {id});
}

} // namespace clb::bank
