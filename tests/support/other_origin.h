#pragma once

// A second origin for redirect tests: listens on another loopback address (127.0.0.2 needs
// no set-up on Linux) and keeps every byte that reaches it. Header-only; any test folder may
// use it.
//
//   kv::test::OtherOrigin other;
//   QVERIFY(other.isListening());
//   ... redirect to other.url(u"/graphql"_s) ...
//   QVERIFY(other.received().isEmpty());

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

namespace kv::test {

class OtherOrigin
{
public:
    OtherOrigin()
    {
        m_server.listen(QHostAddress(QStringLiteral("127.0.0.2")), 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                QObject::connect(socket, &QTcpSocket::readyRead, socket,
                                 [this, socket] { m_received += socket->readAll(); });
        });
    }

    bool isListening() const { return m_server.isListening(); }
    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.2:%1").arg(m_server.serverPort()) + path;
    }
    const QByteArray &received() const { return m_received; }

private:
    QTcpServer m_server;
    QByteArray m_received;
};

} // namespace kv::test
