#pragma once
#include <QDialog>
#include <QObject>
#include <QPointer>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

namespace clb::ui::shell {

// CheckUpdate: asks the update endpoint for the latest version and, when it is
// newer, for the download address. Runs on the event loop without ever
// blocking the window; each request gives up after five seconds; every
// failure is silent.
class UpdateChecker : public QObject {
    Q_OBJECT
public:
    explicit UpdateChecker(QObject* parent = nullptr);
    void start(const QString& baseUrl, const QString& ownVersion);
    static constexpr int kTimeoutMs = 5000;

signals:
    void newVersionAvailable(const QString& downloadUrl);
    // The check has ended, whatever its outcome.
    void finished();

private:
    QNetworkReply* get(const QString& url);
    QNetworkAccessManager* net_ = nullptr;
    QString base_;
    QString version_;
};

// "Aggiornamento": offers to fetch the new version.
class TFUpdate : public QDialog {
    Q_OBJECT
public:
    explicit TFUpdate(const QString& urlExe, QWidget* parent = nullptr);
    QString UrlExe;
    // "Aggiorna adesso" ends the program after handing the address to the desktop.
    std::function<void()> endApplication;
    std::function<void(const QString&)> openUrl;
};

} // namespace clb::ui::shell