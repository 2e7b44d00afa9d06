/*
 * Tests the update check against a local stub server, and the update window's two buttons.
 * runCheck drives one UpdateChecker against a base URL. It records whether a version was offered,
 * with what URL, and how long the check took to finish. The tests then compare that outcome with
 * the requests the stub received. They expect a version query first, and a second query for the
 * download URL only when a newer version is offered.
 */
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include "WindowFixture.h"
#include "UpdateServer.h"
#include "ui/shell/TFUpdate.h"

using namespace clb;
using namespace clb::test;
using clb::ui::shell::UpdateChecker;

namespace {

struct Outcome {
    bool offered = false;
    QString url;
    qint64 ms = 0;
};

Outcome runCheck(const QString& base)
{
    clb::ui::shell::UpdateChecker checker;
    QSignalSpy offered(&checker, &clb::ui::shell::UpdateChecker::newVersionAvailable);
    QSignalSpy finished(&checker, &clb::ui::shell::UpdateChecker::finished);
    QElapsedTimer t;
    t.start();
    // The current version is passed with dots, and the tests expect it in the query as 1510.
    checker.start(base, QStringLiteral("1.5.1.0"));
    // Generous: the check's own limit is what the tests look at, not the machine's speed.
    if (finished.isEmpty())
        finished.wait(4 * clb::ui::shell::UpdateChecker::kTimeoutMs);
    Outcome o;
    o.ms = t.elapsed();
    EXPECT_EQ(finished.size(), 1);
    o.offered = !offered.isEmpty();
    if (o.offered)
        o.url = offered.first().first().toString();
    return o;
}

} // namespace

TEST(UpdateCheck, OnlyANewerVersionIsOffered)
{
    // Each reply is compared with 1.5.1.0. The full four-part form is expected to be read, whether
    // dotted or not and even with surrounding whitespace. Shorter versions, markup and an empty
    // body are all expected to be refused.
    const struct { QByteArray reply; bool offered; } cases[] = {
        {"1.5.2.0", true}, {" 1520\r\n", true}, {"1.5.1.0", false}, {"1510", false},
        {"1.5.2", false},  {"1.6", false},      {"<html>errore</html>", false}, {"", false},
    };
    for (const auto& c : cases) {
        UpdateServer server(c.reply, "http://127.0.0.1/contalibro-1.5.2.0.tar.gz");
        const Outcome o = runCheck(server.base());
        EXPECT_EQ(o.offered, c.offered) << c.reply.constData();
        ASSERT_GE(server.requests.size(), 1);
        const QByteArray first = server.requests.first();
        EXPECT_TRUE(first.startsWith("GET /swupdate/lastvers.php?app_version=1510 ")) << first.constData();
        EXPECT_TRUE(first.contains("User-Agent: Mozilla/3.0 (compatible; Indy Library)"));
        EXPECT_TRUE(first.contains("Accept: text/html, */*"));
        if (c.offered) {
            EXPECT_EQ(o.url, QStringLiteral("http://127.0.0.1/contalibro-1.5.2.0.tar.gz"));
            ASSERT_EQ(server.requests.size(), 2);
            EXPECT_TRUE(server.requests[1].startsWith("GET /swupdate/urlupdate.php?app_version=1510 "));
        } else {
            EXPECT_EQ(server.requests.size(), 1);
        }
    }
}

TEST(UpdateCheck, NoServerOrASilentOneEndsQuietly)
{
    // nothing listening: fails at once
    quint16 port = 0;
    {
        // Listening on port 0 takes a free port. Closing the probe at the end of the block leaves
        // nothing listening there, so the check's connection is refused.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        port = probe.serverPort();
    }
    const Outcome refused = runCheck(QStringLiteral("http://127.0.0.1:%1").arg(port));
    EXPECT_FALSE(refused.offered);

    // a server that never answers is given up after five seconds
    UpdateServer silent("", "", true);
    const Outcome o = runCheck(silent.base());
    EXPECT_FALSE(o.offered);
    EXPECT_GE(o.ms, 4500);   // a coarse timer may fire up to 5% early
    // the refused one did not wait for that limit: compared within this run, not against a clock
    EXPECT_LT(refused.ms, o.ms);
}

TEST(UpdateCheck, UpdateWindowButtons)
{
    // Runs once per button. BAggiorna must open the URL and end the application, BDopo must do
    // neither, and both must close the window.
    for (bool now : {true, false}) {
        ui::shell::TFUpdate dlg(QStringLiteral("http://127.0.0.1/nuova"));
        QString opened;
        bool ended = false;
        // The hooks are replaced so the test sees the URL and the end request instead of launching
        // a browser or quitting.
        dlg.openUrl = [&opened](const QString& u) { opened = u; };
        dlg.endApplication = [&ended] { ended = true; };
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Aggiornamento"));
        dlg.show();
        click(&dlg, now ? "BAggiorna" : "BDopo");
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(opened, now ? QStringLiteral("http://127.0.0.1/nuova") : QString());
        EXPECT_EQ(ended, now);
    }
}
