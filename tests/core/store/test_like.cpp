#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <cstdio>
#include "Growth.h"
#include <QRandomGenerator>
#include <QString>
#include "core/store/Database.h"

namespace {

// The plain definition: at every '%' try each rest of the text.
bool referenceLike(const QString& p, int pi, const QString& s, int si, QChar esc)
{
    while (pi < p.size()) {
        const QChar c = p.at(pi);
        if (!esc.isNull() && c == esc && pi + 1 < p.size()) {
            if (si >= s.size() || s.at(si) != p.at(pi + 1))
                return false;
            pi += 2;
            ++si;
            continue;
        }
        if (c == QLatin1Char('%')) {
            while (pi < p.size() && p.at(pi) == QLatin1Char('%'))
                ++pi;
            for (int k = si; k <= s.size(); ++k)
                if (referenceLike(p, pi, s, k, esc))
                    return true;
            return false;
        }
        if (si >= s.size() || (c != QLatin1Char('_') && c != s.at(si)))
            return false;
        ++pi;
        ++si;
    }
    return si == s.size();
}

QString randomText(QRandomGenerator& rng, const QString& alphabet, int maxLen)
{
    QString t;
    t.reserve(maxLen);   // an empty text, not a NULL
    const int n = int(rng.bounded(maxLen + 1));
    for (int i = 0; i < n; ++i)
        t += alphabet.at(int(rng.bounded(alphabet.size())));
    return t;
}

struct MemoryDb {
    MemoryDb() { db.openRaw(QStringLiteral(":memory:"), true); }
    clb::store::Database db;
};

} // namespace

TEST(Like, AgreesWithThePlainDefinitionOnRandomPatterns)
{
    MemoryDb m;
    clb::store::Query plain(m.db, QStringLiteral("SELECT like(?, ?)"));
    clb::store::Query escaped(m.db, QStringLiteral("SELECT like(?, ?, '!')"));
    QRandomGenerator rng(20261213);
    // Few letters so that patterns match often; '!' is the escape character in
    // half of the cases and an ordinary letter in the others; upper and lower
    // case and accented letters go through the engine's case folding.
    const QString patternAlphabet = QStringLiteral("aAbà%%_!");
    const QString textAlphabet = QStringLiteral("aAbÀ%_!");
    int matches = 0;
    for (int i = 0; i < 4000; ++i) {
        const QString p = randomText(rng, patternAlphabet, 9);
        const QString s = randomText(rng, textAlphabet, 12);
        const bool withEscape = i % 2 == 1;
        clb::store::Query& q = withEscape ? escaped : plain;
        q.bind(p).bind(s).exec();
        ASSERT_TRUE(q.next());
        const bool got = q.value(0).toInt() == 1;
        const bool expected = referenceLike(p.toCaseFolded(), 0, s.toCaseFolded(), 0,
                                            withEscape ? QChar(u'!') : QChar());
        ASSERT_EQ(got, expected) << "'" << s.toStdString() << "' LIKE '" << p.toStdString() << "'"
                                 << (withEscape ? " ESCAPE '!'" : "");
        matches += got;
    }
    // The sample exercises both outcomes.
    EXPECT_GT(matches, 200);
    EXPECT_LT(matches, 3600);
}

TEST(Like, ManyPercentSignsOnLongTextsStayFast)
{
    // Backtracking at every '%' grows with a power of the text's length; the
    // linear match ten times for ten times the text.
    const double grows = clb::test::growth(
        [](int length) {
            MemoryDb m;
            m.db.exec(QStringLiteral("CREATE TABLE t (x TEXT)"));
            const QString nearMiss = QString(length, QLatin1Char('x'));
            m.db.begin();
            for (int i = 0; i < 400; ++i)
                m.db.exec(QStringLiteral("INSERT INTO t VALUES (?)"), {nearMiss});
            m.db.exec(QStringLiteral("INSERT INTO t VALUES (?)"), {QString(nearMiss + QStringLiteral("Y"))});
            m.db.commit();
            const int n = m.db.scalar(QStringLiteral("SELECT count(*) FROM t WHERE x LIKE ?"),
                                      {QStringLiteral("%x%x%x%x%y")}).toInt();
            EXPECT_EQ(n, 1);
        },
        100, 1000);
    std::printf("LIKE with five %%, text 1000 against 100 characters: %.1f times\n", grows);
    EXPECT_LT(grows, 40.0);
}
