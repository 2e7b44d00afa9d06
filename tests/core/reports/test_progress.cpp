#include <gtest/gtest.h>
#include <QDir>
#include <QTemporaryDir>
#include <functional>

#include "ReportFixtures.h"
#include "core/reports/Pagination.h"
#include "core/reports/XlsxSheet.h"
#include "core/store/Money.h"

using namespace Qt::StringLiterals;

using namespace clb;
using namespace clb::reports;

namespace {

// Records the steps of a job and says stop at the `stopAt`-th call (0: never).
struct Recorder {
    int stopAt = 0;
    QList<QPair<qint64, qint64>> steps;
    Progress progress()
    {
        return [this](qint64 done, qint64 total) {
            steps.append({done, total});
            return stopAt == 0 || steps.size() < stopAt;
        };
    }
};

XlsxSheet bigSheet(int rows)
{
    XlsxSheet s;
    s.columns = {{u"Operazione"_s, CellFormat::Text, 20, {}}, {u"Importo"_s, CellFormat::Money, 12, {}}};
    for (int i = 0; i < rows; ++i)
        s.rows.append({SheetRowKind::Data, {QStringLiteral("R%1").arg(i), QVariant::fromValue(store::Money::fromDouble(i))}});
    return s;
}

} // namespace

// Each long job reports steps that only grow and end at the total; told to
// stop half-way or at the last moment it stops there and leaves nothing behind.
TEST(Progress, LongJobsReachTheEndOrStopLeavingNothing)
{
    QTemporaryDir dir;
    const XlsxSheet sheet = bigSheet(3000);
    ReportData data;
    data.dataSets.insert(QStringLiteral("righe"), test::rows(2000));
    data.variables.insert(QStringLiteral("PERIODO"), QStringLiteral("Movimenti"));

    // Each job: runs with the callback, true when it produced its output.
    const struct {
        const char* name;
        std::function<bool(const Progress&)> run;
    } jobs[] = {
        {"worksheet",
         [&](const Progress& p) {
             QString error;
             const bool ok = writeXlsx(sheet, dir.filePath(u"foglio.xlsx"_s), &error, p);
             EXPECT_TRUE(ok || error.isEmpty()) << "a stop is not an error: " << error.toStdString();
             EXPECT_EQ(ok, QFile::exists(dir.filePath(u"foglio.xlsx"_s)));
             return ok;
         }},
        {"layout",
         [&](const Progress& p) {
             RenderOptions o = test::fixedOptions();
             o.progress = p;
             const Document doc = paginate(test::listLayout(), data, o);
             return doc.pageCount() > 0;
         }},
    };
    for (const auto& job : jobs) {
        SCOPED_TRACE(job.name);
        QFile::remove(dir.filePath(u"foglio.xlsx"_s));
        Recorder whole;
        ASSERT_TRUE(job.run(whole.progress()));
        ASSERT_GE(whole.steps.size(), 4) << "steps along the way, not only at the end";
        for (int i = 1; i < whole.steps.size(); ++i) {
            EXPECT_GE(whole.steps[i].first, whole.steps[i - 1].first);
            EXPECT_EQ(whole.steps[i].second, whole.steps[0].second) << "one total for the whole job";
        }
        EXPECT_EQ(whole.steps.last().first, whole.steps.last().second);

        // Half-way, and at the first step that reached the last figure before
        // the end (for the worksheet: as the file starts being packed; how
        // many steps the packing takes depends on the machine).
        int lastFigure = 0;
        while (whole.steps[lastFigure].first != whole.steps[whole.steps.size() - 2].first) ++lastFigure;
        for (const int stopAt : {int(whole.steps.size() / 2), lastFigure + 1}) {
            SCOPED_TRACE(stopAt);
            QFile::remove(dir.filePath(u"foglio.xlsx"_s));
            Recorder half;
            half.stopAt = stopAt;
            EXPECT_FALSE(job.run(half.progress()));
            EXPECT_EQ(half.steps.size(), half.stopAt) << "no more steps once told to stop";
            EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
        }
    }
}
