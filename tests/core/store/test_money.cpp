#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "core/store/Database.h"
#include "core/store/Money.h"

using namespace Qt::StringLiterals;

using clb::store::AmountTooLarge;
using clb::store::Money;

namespace {

Money eur(const char* t) { return *Money::parse(QString::fromUtf8(t)); }

} // namespace

// Two decimals in one step on the decimal value as written, the same in C++
// and in the engine's round2; halves go away from zero, nothing else does.
TEST(MoneyRounding, TwoDecimalsInOneStep)
{
    struct Case { double in; qint64 cents; };
    const Case cases[] = {
        {1.005, 101},      // stored as 1.00499999999999989…, written 1.005
        {1.00499, 100},    // through four decimals first it would become 1.01
        {1.0049999, 100},
        {2.675, 268},
        {-2.675, -268},
        {-1.005, -101},
        {0.125, 13},
        {0.005, 1},
        {0.00499, 0},
        {1e-9, 0},
        {10.0, 1000},
        {123456789.125, 12345678913},
        {1234567890123.455, 123456789012346},
        {-0.0, 0},
    };
    clb::store::Database db;
    db.openRaw(QStringLiteral(":memory:"), true);
    for (const Case& c : cases) {
        const double expected = double(c.cents) / 100;
        EXPECT_EQ(clb::store::round2(c.in), expected) << c.in;
        EXPECT_EQ(Money::fromDoubleRounded2(c.in), Money::fromCents(c.cents)) << c.in;
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT round2(?)"), {c.in}).toDouble(), expected) << c.in;
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT cents(?)"), {c.in}).toLongLong(), c.cents) << c.in;
    }
    // Four decimals (every other conversion) follow the same rule.
    EXPECT_EQ(Money::fromDouble(1.00005).units(), 10001);
    EXPECT_EQ(Money::fromDouble(-0.00015).units(), -2);
    EXPECT_EQ(Money::fromDouble(1.00004999).units(), 10000);
    // Typed text is rounded once, at the places asked for.
    EXPECT_EQ(Money::parse(QStringLiteral("1,00499"), 2), eur("1,00"));
    EXPECT_EQ(Money::parse(QStringLiteral("1,005"), 2), eur("1,01"));
    EXPECT_EQ(Money::parse(QStringLiteral("1,00499")), Money::fromUnits(10050));
}

// Amounts written with 0 to 6 decimals, from cents to billions: the rounding
// (two and four places) against whole-number arithmetic on the written digits,
// and the engine's cents() against the three steps it stands for.
TEST(MoneyRounding, WrittenAmountsAgainstTheirDigits)
{
    clb::store::Database db;
    db.openRaw(QStringLiteral(":memory:"), true);
    auto engine = [&](double d) {
        return std::pair(db.scalar(QStringLiteral("SELECT cents(?)"), {d}),
                         db.scalar(QStringLiteral("SELECT CAST(round(round2(?) * 100) AS INTEGER)"), {d}));
    };
    auto scaled = [](qint64 digits, int written, int places) {
        // digits × 10^-written rounded to `places`, halves away from zero
        if (written <= places) {
            for (int i = written; i < places; ++i) digits *= 10;
            return digits;
        }
        qint64 div = 1;
        for (int i = places; i < written; ++i) div *= 10;
        const qint64 q = digits / div, r = digits % div;
        return q + (2 * std::llabs(r) >= div ? (digits < 0 ? -1 : 1) : 0);
    };
    quint64 state = 12345;
    auto next = [&] { state = state * 6364136223846793005ULL + 1442695040888963407ULL; return state >> 11; };
    for (int i = 0; i < 5000; ++i) {
        const int written = int(next() % 7);
        const qint64 magnitude = qint64(next() % 100000000000ULL) >> (next() % 36);
        const qint64 digits = (next() & 1) ? -magnitude : magnitude;
        const std::string text = std::to_string(digits) + "e-" + std::to_string(written);
        const double d = std::stod(text);
        const qint64 cents = scaled(digits, written, 2);
        ASSERT_EQ(Money::fromDoubleRounded2(d), Money::fromCents(cents)) << text;
        ASSERT_EQ(clb::store::round2(d), double(cents) / 100) << text;
        ASSERT_EQ(Money::fromDouble(d).units(), scaled(digits, written, 4)) << text;
        const auto [single, threeSteps] = engine(d);
        ASSERT_EQ(single.toLongLong(), cents) << text;
        ASSERT_EQ(threeSteps.toLongLong(), cents) << text;
    }
    // Past the place where the cents come straight from the rounding, the
    // engine's three steps decide.
    for (const double d : {1e11 + 0.125, -3.5e12, 4e16, 9.3e16, -1e300}) {
        const auto [single, threeSteps] = engine(d);
        EXPECT_EQ(single, threeSteps) << d;
    }
}

// A difference and a share are worked out on the amounts as written, the
// division last, then rounded once: never the doubles' difference or quotient.
TEST(MoneyRounding, DifferencesAndSharesAreExactBeforeTheRounding)
{
    struct Case { double a, b; qint64 num, den, cents; };
    const Case cases[] = {
        {2.675, 0.10, 1, 1, 258},          // the doubles' difference is 2.57499…
        {-2.675, -0.10, 1, 1, -258},
        {1.015, 0.01, 1, 1, 101},          // exactly 1.005: a half, away from zero
        {0.3, 0.1, 1, 1, 20},
        {1787.975, 0, 54, 54, 178798},     // the whole period: the whole amount
        {1787.975, 0, 27, 54, 89399},      // 893.9875
        {300.0, 0, 31, 90, 10333},
        {300.0, 54.1, 29, 91, 7836},       // 245.9 × 29 ÷ 91 = 78.3648…
        {10.0, 0, 1, 3, 333},
        {-10.0, 0, 2, 3, -667},
        {1.00495, 0, 1, 1, 100},           // more than four decimals: not through four first
        {1e-9, 0, 1, 1, 0},
        {123456789012.345, 0.005, 1, 1, 12345678901234},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Money::shareRounded2(c.a, c.b, c.num, c.den), Money::fromCents(c.cents))
            << c.a << " - " << c.b << " x " << c.num << " / " << c.den;
    // Random amounts of up to four decimals against whole-number arithmetic on their digits.
    quint64 state = 99;
    auto next = [&] { state = state * 6364136223846793005ULL + 1442695040888963407ULL; return state >> 11; };
    for (int i = 0; i < 5000; ++i) {
        const qint64 a = qint64(next() % 1000000000) - 500000000, b = qint64(next() % 10000000);
        const qint64 den = qint64(next() % 400) + 1, num = qint64(next() % quint64(den)) + 1;
        const __int128 x = __int128(a - b) * num;   // in 1e-4 × 1/den
        const __int128 unit = __int128(den) * 100;
        const __int128 ax = x < 0 ? -x : x;
        const qint64 cents = qint64(ax / unit + (2 * (ax % unit) >= unit ? 1 : 0)) * (x < 0 ? -1 : 1);
        ASSERT_EQ(Money::shareRounded2(double(a) / 10000, double(b) / 10000, num, den), Money::fromCents(cents))
            << a << " " << b << " " << num << " " << den;
    }
    EXPECT_THROW(Money::shareRounded2(1e16, 0), AmountTooLarge);
}

// cents_sum() adds as Money adds: each amount rounded to two decimals, exact
// wherever Money reaches (40246462723768.27 is one cent off through cents()),
// NULL without any amount, and a total out of range is the out-of-range error.
TEST(MoneyRounding, CentsSumAddsAsMoneyDoes)
{
    clb::store::Database db;
    db.openRaw(QStringLiteral(":memory:"), true);
    db.exec(QStringLiteral("CREATE TABLE t (g INTEGER, x DOUBLE)"));
    struct Case { int group; std::vector<QVariant> amounts; QVariant cents; };
    const Case cases[] = {
        {1, {1.005, 2.675, 0.333}, qint64(101 + 268 + 33)},
        {2, {40246462723768.27}, qint64(4024646272376827)},
        {3, {-2.675, 2.675, 1e-9, QVariant()}, qint64(0)},
        {4, {QVariant(), QVariant()}, QVariant()},
    };
    for (const Case& c : cases)
        for (const QVariant& x : c.amounts)
            db.exec(QStringLiteral("INSERT INTO t VALUES (?, ?)"), {c.group, x.isNull() ? QVariant(QMetaType(QMetaType::Double)) : x});
    for (const Case& c : cases) {
        const QVariant got = db.scalar(QStringLiteral("SELECT cents_sum(x) FROM t WHERE g = ?"), {c.group});
        EXPECT_EQ(got.isNull(), c.cents.isNull()) << c.group;
        if (!c.cents.isNull()) {
            EXPECT_EQ(got.toLongLong(), c.cents.toLongLong()) << c.group;
        }
    }
    EXPECT_TRUE(db.scalar(QStringLiteral("SELECT cents_sum(x) FROM t WHERE g = 99")).isNull());
    db.exec(QStringLiteral("INSERT INTO t VALUES (5, 9e14), (5, 9e14)"));
    try {
        db.scalar(QStringLiteral("SELECT cents_sum(x) FROM t WHERE g = 5"));
        ADD_FAILURE() << "a total beyond Money's range was returned";
    } catch (const std::exception& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromUtf8(AmountTooLarge().what()))) << e.what();
    }
}

TEST(MoneyRange, FiguresOutOfRangeAreAnErrorNotAWrappedNumber)
{
    const Money top = Money::fromUnits(INT64_MAX);
    const Money bottom = Money::fromUnits(INT64_MIN);
    const Money unit = Money::fromUnits(1);
    const std::function<Money()> overflows[] = {
        [&] { return top + unit; },
        [&] { return bottom - unit; },
        [&] { return -bottom; },
        [&] { Money m = top; m += unit; return m; },
        [&] { Money m = bottom; m -= unit; return m; },
        [&] { return Money::fromCents(INT64_MAX / 50); },
        [&] { return Money::fromDouble(1e15); },
        [&] { return Money::fromDouble(-1e300); },
        [&] { return Money::fromDoubleRounded2(1e17); },
        [&] { return Money::fromDouble(top.toPlain(0).remove(u'.').toDouble()); },
    };
    for (size_t i = 0; i < std::size(overflows); ++i) {
        try {
            const Money m = overflows[i]();
            ADD_FAILURE() << "case " << i << " gave " << m.units();
        } catch (const AmountTooLarge& e) {
            EXPECT_STREQ(e.what(), "Importo troppo grande");
        }
    }
    // Right at the edges nothing is refused.
    EXPECT_EQ((top - unit + unit), top);
    EXPECT_EQ(Money::fromDouble(900000000000000.0).units(), 9000000000000000000);
    EXPECT_EQ(Money::fromCents(INT64_MAX / 100).units(), INT64_MAX / 100 * 100);
}

TEST(MoneyRange, FieldsRefuseWhatAMillionOfCouldNotAddUp)
{
    struct Case { const char* text; bool accepted; };
    const Case cases[] = {
        {"922.337.203,68", true},
        {"-922.337.203,68", true},
        {"922.337.203,69", false},
        {"-922.337.203,69", false},
        {"1.000.000.000", false},
        {"99.999.999.999.999,99", false},
        {"99999999999999999999", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Money::parse(QString::fromUtf8(c.text)).has_value(), c.accepted) << c.text;

    const Money largest = eur("922.337.203,68");
    Money up, down;
    for (int i = 0; i < 1000000; ++i) {
        up += largest;
        down -= largest;
    }
    EXPECT_EQ(up.units(), largest.units() * 1000000);
    EXPECT_EQ(down, -up);
}

TEST(MoneyRange, EngineSumsPastTheRangeSayImportoTroppoGrande)
{
    clb::store::Database db;
    db.openRaw(QStringLiteral(":memory:"), true);
    db.exec(QStringLiteral("CREATE TABLE t (importo REAL)"));
    for (int i = 0; i < 3; ++i)
        db.exec(QStringLiteral("INSERT INTO t VALUES (4e16)"));
    try {
        db.scalar(QStringLiteral("SELECT SUM(CAST(round(round2(importo) * 100) AS INTEGER)) FROM t"));
        ADD_FAILURE() << "no error";
    } catch (const clb::store::DbError& e) {
        EXPECT_EQ(e.message(), u"Importo troppo grande"_s);
    }
}
