#include <gtest/gtest.h>
#include <QRandomGenerator>
#include <QRegularExpression>
#include "DueFixture.h"
#include "core/duedates/DueDateQuery.h"
#include "core/duedates/DueDateReport.h"
#include "core/store/TDM.h"

// Cases build their records with aggregates naming only the fields they need;
// the rest keep their defaults on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

using namespace clb;
using namespace clb::duedates;
using clb::store::Money;
using clb::test::at;
using clb::test::DueArchive;

namespace {

QStringList ops(const DueResult& r)
{
    QStringList out;
    for (const DueRow& row : r.rows)
        out << row.operazione;
    return out;
}

// A small archive on fixed dates; today is Friday 15/05/2026 10:30.
struct Small : DueArchive {
    qint64 cassa, banca, spese, luce, gas, vendite, rossi;
    Small()
    {
        cassa = account("Cassa", 0);
        banca = account("Banca", 0);
        spese = category("Spese", 0, 1);
        luce = category("Luce", spese);
        gas = category("Gas", spese);
        vendite = category("Vendite", 0, 0);
        rossi = contact("Rossi", "R1");
        due({.conto = cassa, .categoria = vendite, .controparte = rossi, .tipo = 0, .data = at(2026, 5, 15, 10, 30),
             .operazione = "oggi incasso", .importo = 100.005, .riferimento = " F1 ", .dataDocumento = at(2026, 5, 2, 0, 0)});
        due({.conto = cassa, .categoria = luce, .tipo = 1, .data = at(2026, 5, 11, 0, 0), .operazione = "luce lunedì",
             .importo = 50, .dataDocumento = at(2026, 4, 30, 9, 15)});
        due({.conto = banca, .categoria = gas, .tipo = 1, .data = at(2026, 5, 17, 23, 59, 59), .operazione = "gas 50%",
             .importo = 30.5, .riferimento = "R_2"});
        due({.conto = banca, .categoria = spese, .tipo = 1, .data = at(2026, 6, 1), .operazione = "spese d'ufficio",
             .importo = 20, .pagato = true});
        due({.conto = cassa, .categoria = vendite, .tipo = 0, .data = at(2026, 11, 1), .operazione = "vendita a\\b",
             .importo = 1234.5});
        due({.conto = cassa, .categoria = vendite, .tipo = 0, .data = at(2026, 12, 1), .operazione = "dicembre",
             .importo = 1});
        due({.conto = cassa, .categoria = vendite, .tipo = 0, .data = at(2027, 1, 2), .operazione = "anno nuovo",
             .importo = 1, .pagato = true});
        // Not listed: category gone, account gone, unknown kind.
        due({.conto = cassa, .categoria = 999, .tipo = 0, .data = at(2026, 5, 15), .operazione = "senza categoria"});
        due({.conto = 999, .categoria = vendite, .tipo = 0, .data = at(2026, 5, 15), .operazione = "senza conto"});
        due({.conto = cassa, .categoria = vendite, .tipo = 2, .data = at(2026, 5, 15), .operazione = "tipo strano"});
    }
    DueResult run(DueFilter f) { return CalcolaScad(db(), *clock, f); }
};

} // namespace

TEST(DueDateList, FiltersOnFixedDates)
{
    Small a;
    struct Case {
        const char* what;
        std::function<void(DueFilter&)> set;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        {"defaults: to pay, everything", [](DueFilter&) {},
         {"luce lunedì", "oggi incasso", "gas 50%", "vendita a\\b", "dicembre"}},
        {"all states", [](DueFilter& f) { f.stato = Stato::Tutti; },
         {"luce lunedì", "oggi incasso", "gas 50%", "spese d'ufficio", "vendita a\\b", "dicembre", "anno nuovo"}},
        {"paid receipts", [](DueFilter& f) { f.stato = Stato::Pagati; f.tipo = TipoFiltro::Entrate; }, {"anno nuovo"}},
        {"payments", [](DueFilter& f) { f.tipo = TipoFiltro::Uscite; }, {"luce lunedì", "gas 50%"}},
        {"today, stored with its time of day", [](DueFilter& f) { f.periodo = Periodo::Oggi; }, {"oggi incasso"}},
        {"this week, Sunday 23:59:59 included", [](DueFilter& f) { f.periodo = Periodo::SettimanaCorrente; },
         {"luce lunedì", "oggi incasso", "gas 50%"}},
        {"next month", [](DueFilter& f) { f.periodo = Periodo::MeseProssimo; f.stato = Stato::Tutti; }, {"spese d'ufficio"}},
        {"next half year ends on 01/11", [](DueFilter& f) { f.periodo = Periodo::ProssimoSemestre; },
         {"oggi incasso", "gas 50%", "vendita a\\b"}},
        {"this year", [](DueFilter& f) { f.periodo = Periodo::AnnoCorrente; f.stato = Stato::Tutti; },
         {"luce lunedì", "oggi incasso", "gas 50%", "spese d'ufficio", "vendita a\\b", "dicembre"}},
        {"custom period", [](DueFilter& f) { f.periodo = Periodo::Personalizzato; f.dal = QDate(2026, 5, 16); f.al = QDate(2026, 11, 1); },
         {"gas 50%", "vendita a\\b"}},
        {"custom period backwards is empty",
         [](DueFilter& f) { f.periodo = Periodo::Personalizzato; f.dal = QDate(2026, 12, 31); f.al = QDate(2026, 1, 1); }, {}},
        {"custom period, empty bounds are today", [](DueFilter& f) { f.periodo = Periodo::Personalizzato; }, {"oggi incasso"}},
        {"account", [&a](DueFilter& f) { f.conto = a.banca; }, {"gas 50%"}},
        {"main category only", [&a](DueFilter& f) { f.categoria = a.spese; f.stato = Stato::Tutti; }, {"spese d'ufficio"}},
        {"main category with its subcategories",
         [&a](DueFilter& f) { f.categoria = a.spese; f.includiSottocategorie = true; f.stato = Stato::Tutti; },
         {"luce lunedì", "gas 50%", "spese d'ufficio"}},
        {"subcategory", [&a](DueFilter& f) { f.categoria = a.gas; }, {"gas 50%"}},
        {"counterparty", [&a](DueFilter& f) { f.controparte = a.rossi; }, {"oggi incasso"}},
        {"description anywhere, any case", [](DueFilter& f) { f.operazione = "LUNED"; }, {"luce lunedì"}},
        {"blanks only are no filter", [](DueFilter& f) { f.operazione = "   "; },
         {"luce lunedì", "oggi incasso", "gas 50%", "vendita a\\b", "dicembre"}},
        {"the user's % is a wildcard", [](DueFilter& f) { f.operazione = "i%a"; }, {"oggi incasso", "vendita a\\b"}},
        {"the user's _ is a wildcard", [](DueFilter& f) { f.operazione = "g_s"; }, {"gas 50%"}},
        {"a quote is text", [](DueFilter& f) { f.stato = Stato::Tutti; f.operazione = "d'uff"; }, {"spese d'ufficio"}},
        {"a backslash is text", [](DueFilter& f) { f.operazione = "a\\b"; }, {"vendita a\\b"}},
        {"a quote alone finds nothing here", [](DueFilter& f) { f.operazione = "'"; }, {}},
        {"reference with _", [](DueFilter& f) { f.riferimento = "R_"; }, {"gas 50%"}},
        {"document date, time of day ignored", [](DueFilter& f) { f.dataDocumento = QDate(2026, 4, 30); }, {"luce lunedì"}},
    };
    for (const Case& c : cases) {
        DueFilter f;
        c.set(f);
        EXPECT_EQ(ops(a.run(f)), c.expected) << c.what;
    }
}

TEST(DueDateList, RowFieldsLabelsAndTotals)
{
    Small a;
    DueFilter f;
    f.stato = Stato::Tutti;
    const DueResult r = a.run(f);
    ASSERT_EQ(r.rows.size(), 7u);
    EXPECT_EQ(r.periodLabel, "Periodo selezionato: Tutto");
    const DueRow& oggi = r.rows[1];
    EXPECT_EQ(oggi.tipoStr(), "Entrata");
    EXPECT_EQ(oggi.denominazione, "Rossi");
    EXPECT_EQ(oggi.codice, "R1");
    EXPECT_EQ(oggi.conto, "Cassa");
    EXPECT_EQ(oggi.entrate, Money::fromCents(10001));   // rounded to two decimals, halves away from zero
    EXPECT_EQ(oggi.uscite, Money());
    // reference trimmed, a lone CR, then the document date
    EXPECT_EQ(oggi.clcRiferimento(), QString("F1") + QChar(13) + "Data Doc.: 02/05/2026");
    const DueRow& luce = r.rows[0];
    EXPECT_EQ(luce.tipoStr(), "Uscita");
    EXPECT_EQ(luce.catMovimento, "Luce");
    EXPECT_EQ(luce.clcCategoria, "Spese -> Luce");
    EXPECT_EQ(luce.denominazione, "");
    EXPECT_EQ(luce.uscite, Money::fromCents(5000));
    EXPECT_EQ(luce.clcRiferimento(), "Data Doc.: 30/04/2026 09:15:00");
    EXPECT_EQ(r.rows[2].clcRiferimento(), "R_2");
    EXPECT_EQ(r.rows[4].clcRiferimento(), "");
    EXPECT_EQ(r.totEntrate, Money::fromCents(10001 + 123450 + 100 + 100));
    EXPECT_EQ(r.totUscite, Money::fromCents(5000 + 3050 + 2000));

    // Headings of the printout.
    EXPECT_EQ(periodoScadHeading(r.bounds), "Scadenze");
    f.periodo = Periodo::MeseCorrente;
    const DueResult may = a.run(f);
    EXPECT_EQ(may.periodLabel, "Periodo selezionato: 01/05/2026 al 31/05/2026");
    EXPECT_EQ(periodoScadHeading(may.bounds), "Scadenze dal 01/05/2026 al 31/05/2026");
    const reports::ReportData data = dueListReportData(may);
    EXPECT_EQ(data.variables.value("PERIODO_SCAD").toString(), "Scadenze dal 01/05/2026 al 31/05/2026");
    EXPECT_EQ(data.variables.value("TOT_ENTRATE").value<Money>(), Money::fromCents(10001));
    EXPECT_EQ(data.variables.value("TOT_USCITE").value<Money>(), Money::fromCents(8050));
    const reports::DataSet& ds = data.dataSets["frxDBDatasetMovimenti"];
    ASSERT_EQ(ds.rowCount(), 3);
    EXPECT_EQ(ds.value(0, "operazione").toString(), "luce lunedì");
    EXPECT_EQ(ds.value(2, "clc_categoria").toString(), "Spese -> Gas");

    // A main category whose main row is gone keeps the arrow with an empty head.
    a.db().exec("DELETE FROM tab_cat_movimenti WHERE ID = ?", {a.spese});
    DueFilter all;
    all.stato = Stato::Tutti;
    const DueResult after = a.run(all);
    EXPECT_EQ(after.rows[0].clcCategoria, " -> Luce");
    EXPECT_EQ(after.rows.size(), 6u);   // the one booked on the main category drops out

}

TEST(DueDateList, PeriodBounds)
{
    struct Case {
        Periodo p;
        QDate today, start, end;
    } cases[] = {
        {Periodo::Oggi, {2026, 5, 15}, {2026, 5, 15}, {2026, 5, 15}},
        {Periodo::SettimanaCorrente, {2026, 5, 17}, {2026, 5, 11}, {2026, 5, 17}},
        {Periodo::SettimanaCorrente, {2026, 1, 1}, {2025, 12, 29}, {2026, 1, 4}},
        {Periodo::MeseCorrente, {2014, 5, 20}, {2014, 5, 1}, {2014, 5, 31}},
        {Periodo::MeseCorrente, {2016, 2, 3}, {2016, 2, 1}, {2016, 2, 29}},
        {Periodo::MeseProssimo, {2026, 12, 11}, {2027, 1, 1}, {2027, 1, 31}},
        {Periodo::MeseProssimo, {2027, 1, 31}, {2027, 2, 1}, {2027, 2, 28}},
        {Periodo::ProssimoSemestre, {2026, 12, 11}, {2026, 12, 11}, {2027, 6, 1}},
        {Periodo::AnnoCorrente, {2026, 7, 4}, {2026, 1, 1}, {2026, 12, 31}},
    };
    for (const Case& c : cases) {
        const PeriodBounds b = store::periodBounds(c.p, clb::store::FixedClock(QDateTime(c.today, QTime(13, 0))));
        EXPECT_EQ(b.start, c.start) << store::periodCaption(c.p).toStdString() << " " << c.today.toString().toStdString();
        EXPECT_EQ(b.end, c.end) << store::periodCaption(c.p).toStdString() << " " << c.today.toString().toStdString();
    }
    EXPECT_TRUE(store::periodBounds(Periodo::Tutto, clb::store::FixedClock(QDateTime(QDate(2026, 5, 15), QTime(9, 0)))).all());
}

namespace {

// The list worked out the plain way: every due date read on its own, every
// name looked up with a statement of its own, every filter tested in C++.
struct Reference {
    clb::store::Database& db;
    const clb::store::Clock& clock;

    static bool like(const QString& pattern, const QString& text)
    {
        QString rx;
        for (QChar c : pattern) {
            if (c == '%') rx += ".*";
            else if (c == '_') rx += ".";
            else rx += QRegularExpression::escape(QString(c));
        }
        return QRegularExpression("^" + rx + "$", QRegularExpression::CaseInsensitiveOption
                                                      | QRegularExpression::DotMatchesEverythingOption)
            .match(text).hasMatch();
    }
    QVariant one(const QString& sql, const QVariantList& p) { return db.scalar(sql, p); }

    // Every listable due date with the fields worked out one by one, and the
    // keys the filters look at.
    struct Candidate {
        DueRow row;
        qint64 conto, controparte, idPrincipale;
        QDateTime when;
        QString clcRiferimento, tipoStr;   // the computed texts, worked out here on their own
        QVariant operazione, riferimento;
    };
    std::vector<Candidate> all;

    void load()
    {
        QList<qint64> ids;
        {
            clb::store::Query q(db, "SELECT ID FROM scadenzario ORDER BY data_scadenza, ID");
            q.exec();
            while (q.next()) ids << q.value(0).toLongLong();
        }
        for (qint64 id : ids) {
            clb::store::Query s(db, "SELECT * FROM scadenzario WHERE ID = ?");
            s.bind(id).exec();
            s.next();
            const int tipo = s.value("tipo_scadenza").toInt();
            if (s.isNull("tipo_scadenza") || (tipo != 0 && tipo != 1)) continue;
            const QVariant conto = one("SELECT nome FROM tab_conti WHERE ID = ?", {s.value("ID_conto")});
            if (!conto.isValid()) continue;
            clb::store::Query c(db, "SELECT descrizione, id_principale FROM tab_cat_movimenti WHERE ID = ?");
            c.bind(s.value("ID_categoria")).exec();
            if (!c.next()) continue;

            Candidate k;
            DueRow& r = k.row;
            r.id = id;
            r.tipo = tipo;
            k.when = s.dateTime("data_scadenza");
            r.dataScadenza = k.when.date();
            r.conto = conto.toString();
            r.operazione = s.text("operazione");
            r.catMovimento = c.text("descrizione");
            r.idCategoria = s.integer("ID_categoria");
            if (c.integer("id_principale") != 0) {
                const QVariant main = one("SELECT descrizione FROM tab_cat_movimenti WHERE ID = ?", {c.integer("id_principale")});
                r.clcCategoria = (main.isValid() ? main.toString() : QString()) + " -> " + r.catMovimento;
            } else {
                r.clcCategoria = r.catMovimento;
            }
            if (!s.isNull("ID_controparte")) {
                clb::store::Query n(db, "SELECT denominazione, codice FROM anagrafiche WHERE ID = ?");
                n.bind(s.value("ID_controparte")).exec();
                if (n.next()) { r.denominazione = n.text("denominazione"); r.codice = n.text("codice"); }
            }
            r.pagato = s.integer("pagato") != 0;
            const Money m = Money::fromDouble(clb::store::round2(s.real("importo")));
            (tipo == 0 ? r.entrate : r.uscite) = m;
            r.riferimento = s.text("riferimento");
            const QDateTime doc = s.dateTime("data_documento");
            r.dataDocumento = doc.date();
            const QString ref = r.riferimento.trimmed();
            QString d;
            if (doc.isValid()) {
                d = "Data Doc.: " + doc.date().toString("dd/MM/yyyy");
                if (doc.time() != QTime(0, 0)) d += " " + doc.time().toString("HH:mm:ss");
            }
            r.oraDocumento = doc.time();
            k.clcRiferimento = d.isEmpty() ? ref : ref.isEmpty() ? d : ref + QChar(13) + d;
            k.tipoStr = tipo == 0 ? "Entrata" : "Uscita";
            k.conto = s.integer("ID_conto");
            k.controparte = s.integer("ID_controparte");
            k.idPrincipale = c.integer("id_principale");
            k.operazione = s.value("operazione");
            k.riferimento = s.value("riferimento");
            all.push_back(k);
        }
    }

    std::vector<Candidate> run(const DueFilter& f)
    {
        const PeriodBounds b = store::periodBounds(f.periodo, clock, f.dal, f.al);
        std::vector<Candidate> out;
        for (const Candidate& k : all) {
            const DueRow& r = k.row;
            if (f.stato == Stato::DaPagare && r.pagato) continue;
            if (f.stato == Stato::Pagati && !r.pagato) continue;
            if (f.tipo == TipoFiltro::Entrate && r.tipo != 0) continue;
            if (f.tipo == TipoFiltro::Uscite && r.tipo != 1) continue;
            if (f.conto && k.conto != *f.conto) continue;
            if (f.categoria && !(r.idCategoria == *f.categoria || (f.includiSottocategorie && k.idPrincipale == *f.categoria)))
                continue;
            if (f.controparte && k.controparte != *f.controparte) continue;
            if (!f.operazione.trimmed().isEmpty() && (k.operazione.isNull() || !like("%" + f.operazione + "%", r.operazione)))
                continue;
            if (!f.riferimento.trimmed().isEmpty() && (k.riferimento.isNull() || !like("%" + f.riferimento + "%", r.riferimento)))
                continue;
            if (f.dataDocumento.isValid() && r.dataDocumento != f.dataDocumento) continue;
            if (!b.all() && (k.when < QDateTime(b.start, QTime(0, 0)) || k.when > QDateTime(b.end, QTime(23, 59, 59))))
                continue;
            out.push_back(k);
        }
        return out;
    }
};

QString describe(const DueRow& r, const QString& tipoStr, const QString& clcRiferimento)
{
    return QStringList{QString::number(r.id), QString::number(r.tipo), r.dataScadenza.toString(Qt::ISODate),
                       r.denominazione, r.codice, r.conto, r.operazione, r.catMovimento, r.pagato ? "1" : "0",
                       r.entrate.toPlain(4), r.uscite.toPlain(4), r.riferimento, r.dataDocumento.toString(Qt::ISODate),
                       tipoStr, r.clcCategoria, clcRiferimento}
        .join("|");
}

} // namespace

TEST(DueDateList, MatchesRowByRowReferenceOnAVariedArchive)
{
    DueArchive a(QDateTime(QDate(2026, 3, 18), QTime(16, 5)));
    QRandomGenerator rng(7);
    clb::store::Transaction tx(a.db());   // one write, not one per row
    QList<qint64> conti, cats, contacts;
    for (int i = 0; i < 4; ++i) conti << a.account(QString("Conto %1").arg(i), 0);
    for (int i = 0; i < 4; ++i) {
        const qint64 main = a.category(QString("Cat %1").arg(i), 0, i % 3);
        cats << main;
        for (int j = 0; j < 2; ++j) cats << a.category(QString("Sub %1.%2").arg(i).arg(j), main);
    }
    for (int i = 0; i < 6; ++i) contacts << a.contact(QString("Ditta %1").arg(i), i % 2 ? QVariant(QString("C%1").arg(i)) : QVariant());
    const QStringList words = {"affitto", "Luce 50%", "gas_1", "d'acqua", "rata\\3", "Canone", "", "ÀBC", "tassa"};
    for (int i = 0; i < 600; ++i) {
        DueArchive::Due d;
        d.conto = rng.bounded(30) == 0 ? 777 : conti[rng.bounded(conti.size())];
        d.categoria = rng.bounded(30) == 0 ? 888 : cats[rng.bounded(cats.size())];
        if (rng.bounded(3)) d.controparte = contacts[rng.bounded(contacts.size())];
        d.tipo = rng.bounded(40) == 0 ? 3 : int(rng.bounded(2));
        d.data = QDateTime(QDate(2025, 6, 1).addDays(rng.bounded(500)),
                           rng.bounded(2) ? QTime(0, 0) : QTime(rng.bounded(24), rng.bounded(60), rng.bounded(60)));
        const QString w = words[rng.bounded(words.size())];
        d.operazione = rng.bounded(15) == 0 ? QVariant() : QVariant(w + QString(" %1").arg(i));
        d.importo = (int(rng.bounded(2000000)) - 500000) / 1000.0;
        if (rng.bounded(2)) d.riferimento = QString("Rif %1_%2").arg(rng.bounded(50)).arg(rng.bounded(3) ? "" : " '");
        if (rng.bounded(3)) d.dataDocumento = QDateTime(QDate(2025, 5, 1).addDays(rng.bounded(60)),
                                                        rng.bounded(4) ? QTime(0, 0) : QTime(8, 30));
        d.pagato = rng.bounded(2);
        a.due(d);
    }
    a.db().exec("DELETE FROM tab_cat_movimenti WHERE ID = ?", {cats[3]});   // a main category whose subcategories stay
    tx.commit();

    Reference ref{a.db(), *a.clock, {}};
    ref.load();
    int nonEmpty = 0;
    for (int s = 0; s < 3; ++s)
        for (int t = 0; t < 3; ++t)
            for (int p = 0; p < kPeriodoCount; ++p) {
                DueFilter f;
                f.stato = Stato(s);
                f.tipo = TipoFiltro(t);
                f.periodo = Periodo(p);
                f.dal = QDate(2025, 12, 1);
                f.al = QDate(2026, 2, 15);
                switch ((s * 9 + t * 3 + p) % 7) {
                case 0: f.operazione = "a%o"; break;
                case 1: f.categoria = cats[(p + t) % cats.size()]; f.includiSottocategorie = (p % 2) == 0; break;
                case 2: f.conto = conti[p % conti.size()]; f.controparte = contacts[t % contacts.size()]; break;
                case 3: f.riferimento = "_1"; break;
                case 4: f.dataDocumento = QDate(2025, 5, 1).addDays(p * 7); break;
                case 5: f.operazione = "à"; break;
                default: break;
                }
                const DueResult got = CalcolaScad(a.db(), *a.clock, f);
                const std::vector<Reference::Candidate> want = ref.run(f);
                ASSERT_EQ(got.rows.size(), want.size()) << s << t << p;
                Money e, u;
                for (size_t i = 0; i < want.size(); ++i) {
                    const DueRow& g = got.rows[i];
                    EXPECT_EQ(describe(g, g.tipoStr(), g.clcRiferimento()),
                              describe(want[i].row, want[i].tipoStr, want[i].clcRiferimento));
                    e += want[i].row.entrate;
                    u += want[i].row.uscite;
                }
                EXPECT_EQ(got.totEntrate, e);
                EXPECT_EQ(got.totUscite, u);
                nonEmpty += want.empty() ? 0 : 1;
            }
    EXPECT_GT(nonEmpty, 40);   // the comparison is not carried by empty lists
}
