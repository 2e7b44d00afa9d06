#pragma once
#include <QHostAddress>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>

namespace clb::test {

// A tiny HTTP server on 127.0.0.1 answering the two requests of the check.
class UpdateServer : public QObject {
public:
    UpdateServer(QByteArray latest, QByteArray download, bool silent = false)
        : latest_(std::move(latest)), download_(std::move(download)), silent_(silent)
    {
        // No port is given, so the system picks a free one; base() reads it back with
        // serverPort().
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    buffer_ += s->readAll();
                    if (!buffer_.contains("\r\n\r\n"))
                        return;
                    requests << buffer_;
                    // The request is everything read up to this point, head and any bytes after
                    // it; the buffer is emptied for the next request.
                    const QByteArray head = buffer_;
                    buffer_.clear();
                    if (silent_)
                        return;   // never answers
                    const QByteArray body = head.startsWith("GET /swupdate/lastvers.php") ? latest_ : download_;
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + QByteArray::number(body.size())
                             + "\r\nConnection: close\r\n\r\n" + body);
                    s->disconnectFromHost();
                });
            }
        });
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }
    QList<QByteArray> requests;

private:
    QTcpServer server_;
    QByteArray buffer_;
    QByteArray latest_, download_;
    bool silent_;
};

} // namespace clb::test
