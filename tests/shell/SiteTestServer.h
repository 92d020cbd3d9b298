// A tiny HTTP server on 127.0.0.1 standing in for the maker's web site.
#pragma once

// A tiny HTTP server on 127.0.0.1 standing in for the maker's web site. It answers GET requests
// from a table of paths (anything else gets 404), or, when told to stay silent, reads requests
// and never answers. It runs on the test's thread and is served while the test waits for the
// download's outcome in the event loop.

#include "shell/SiteClient.h"
#include "support/AppFixture.h"

#include <QByteArray>
#include <QHostAddress>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <chrono>
#include <map>

namespace testsupport {

class SiteTestServer {
public:
    SiteTestServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] { acceptAll(); });
    }

    bool listening() const { return m_server.isListening(); }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

    void serve(const QString& path, int status, const QByteArray& body) { m_answers[path] = { status, body }; }
    void setSilent(bool silent) { m_silent = silent; }

    // Paths of the requests received so far.
    QStringList requests;

private:
    struct Answer {
        int status;
        QByteArray body;
    };

    void acceptAll()
    {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            auto* buffer = new QByteArray;
            QObject::connect(socket, &QObject::destroyed, [buffer] { delete buffer; });
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                buffer->append(socket->readAll());
                if (!buffer->contains("\r\n\r\n"))
                    return;
                const QList<QByteArray> requestLine = buffer->left(buffer->indexOf("\r\n")).split(' ');
                buffer->clear();
                const QString path = requestLine.size() > 1 ? QString::fromLatin1(requestLine[1]) : QString();
                requests << path;
                if (!m_silent)
                    answer(socket, path);
            });
        }
    }

    void answer(QTcpSocket* socket, const QString& path)
    {
        const auto found = m_answers.find(path);
        const Answer reply = found != m_answers.end() ? found->second : Answer { 404, "Not Found" };
        QByteArray response = "HTTP/1.1 " + QByteArray::number(reply.status) + " Status\r\n";
        response += "Content-Type: text/plain\r\nConnection: close\r\n";
        response += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n\r\n";
        response += reply.body;
        socket->write(response);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    std::map<QString, Answer> m_answers;
    bool m_silent = false;
};

// A fresh data folder whose maker's site is a SiteTestServer; downloads give up after 3 s.
class SiteFixture : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        ASSERT_TRUE(server.listening());
        qputenv("QUORVELLA_SITE", server.baseUrl().toUtf8());
        shell::setDownloadTimeout(std::chrono::seconds(3));
    }
    void TearDown() override
    {
        shell::setDownloadTimeout(std::chrono::seconds(10));
        qunsetenv("QUORVELLA_SITE");
        AppFixture::TearDown();
    }

    SiteTestServer server;
};

} // namespace testsupport
