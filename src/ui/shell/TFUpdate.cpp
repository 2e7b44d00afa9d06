/*
 * UpdateChecker runs two chained GET requests on the event loop. The first asks for the latest
 * version. Only when store::update::isNewer finds that version newer than the running one does the
 * second request fetch the download address, which is emitted through newVersionAvailable.
 * finished is emitted once on every path. TFUpdate is the dialog that offers the download; its
 * "Aggiorna adesso" button passes the address to openUrl and then calls endApplication, and both
 * are replaceable function members.
 */
#include "ui/shell/TFUpdate.h"
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>
#include "core/store/UpdateVersion.h"

namespace clb::ui::shell {

UpdateChecker::UpdateChecker(QObject* parent) : QObject(parent), net_(new QNetworkAccessManager(this)) {}

QNetworkReply* UpdateChecker::get(const QString& url)
{
    QNetworkRequest req{QUrl(url)};
    req.setRawHeader("Accept", "text/html, */*");
    req.setRawHeader("User-Agent", "Mozilla/3.0 (compatible; Indy Library)");
    // setTransferTimeout aborts a request that moves no data for kTimeoutMs. The reply then
    // finishes with an error and is handled like any other failure.
    req.setTransferTimeout(kTimeoutMs);
    return net_->get(req);
}

void UpdateChecker::start(const QString& baseUrl, const QString& ownVersion)
{
    base_ = baseUrl;
    version_ = ownVersion;
    const QUrl probe(store::update::latestVersionUrl(base_, version_));
    // A URL that fails to parse or has no scheme ends the check at once. finished is then emitted
    // synchronously inside start, so a caller must connect to it before calling start.
    if (!probe.isValid() || probe.scheme().isEmpty()) {
        emit finished();
        return;
    }
    QNetworkReply* first = get(probe.toString());
    connect(first, &QNetworkReply::finished, this, [this, first] {
        // deleteLater rather than delete, because the reply is still emitting finished and is read
        // just below.
        first->deleteLater();
        // A network error becomes an empty string, so on a failed probe isNewer alone decides
        // whether to go on.
        const QString reply = first->error() == QNetworkReply::NoError
                                  ? QString::fromUtf8(first->readAll()).trimmed()
                                  : QString();
        if (!store::update::isNewer(reply, version_)) {
            emit finished();
            return;
        }
        QNetworkReply* second = get(store::update::downloadUrl(base_, version_));
        connect(second, &QNetworkReply::finished, this, [this, second] {
            second->deleteLater();
            if (second->error() == QNetworkReply::NoError) {
                // The body is passed on untrimmed and is dropped only when it is all whitespace.
                // TFUpdate's default openUrl trims it before opening it.
                const QString url = QString::fromUtf8(second->readAll());
                if (!url.trimmed().isEmpty())
                    emit newVersionAvailable(url);
            }
            emit finished();
        });
    });
}

TFUpdate::TFUpdate(const QString& urlExe, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), UrlExe(urlExe)
{
    setObjectName(QStringLiteral("FUpdate"));
    setWindowTitle(QStringLiteral("Aggiornamento"));
    // TFMain builds this dialog on the stack and runs exec on it, so it must not delete itself
    // when closed.
    setAttribute(Qt::WA_DeleteOnClose, false);
    openUrl = [](const QString& u) { QDesktopServices::openUrl(QUrl(u.trimmed())); };

    auto* v = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* pic = new QLabel(this);
    pic->setPixmap(QIcon(QStringLiteral(":/icons/aggiornamento.png")).pixmap(48, 48));
    pic->setAlignment(Qt::AlignTop);
    row->addWidget(pic);
    auto* text = new QLabel(QStringLiteral("E' stata rilasciata una nuova versione del programma. Desideri aggiornare la "
                                           "versione attualmente installata sul tuo computer?"), this);
    text->setObjectName(QStringLiteral("LTesto"));
    text->setWordWrap(true);
    text->setMinimumWidth(320);
    row->addWidget(text, 1);
    v->addLayout(row);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* now = new QPushButton(QStringLiteral("Aggiorna adesso"), this);
    now->setObjectName(QStringLiteral("BAggiorna"));
    now->setDefault(true);
    auto* later = new QPushButton(QStringLiteral("Dopo"), this);
    later->setObjectName(QStringLiteral("BDopo"));
    buttons->addWidget(now);
    buttons->addWidget(later);
    v->addLayout(buttons);
    // The address goes to the desktop first, then the dialog closes, then the program is asked to
    // end; if either function is empty, its step is skipped.
    connect(now, &QPushButton::clicked, this, [this] {
        if (openUrl)
            openUrl(UrlExe);
        accept();
        if (endApplication)
            endApplication();
    });
    connect(later, &QPushButton::clicked, this, &QDialog::reject);
    // Fixed at the laid-out size; the wrapped text only sets a minimum width, so without this the
    // window could be resized.
    setFixedSize(sizeHint());
}

} // namespace clb::ui::shell
