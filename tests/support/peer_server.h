#pragma once

// Starts the development server (tests/peer/server.js) on a free loopback port for one test
// program and stops it again. Header-only; any test folder may use it.
//
//   kv::test::PeerServer peer;
//   QVERIFY2(peer.start(), qPrintable(peer.errorText()));
//   peer.control({{"fault", QJsonObject{{"kind", "status"}, {"status", 503}}}});

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QUrl>

#include "test_paths.h"

#include <unistd.h>

namespace kv::test {

class PeerServer
{
public:
    PeerServer() = default;
    PeerServer(const PeerServer &) = delete;
    PeerServer &operator=(const PeerServer &) = delete;
    ~PeerServer() { stop(); }

    // The server's processes at this nice value from the next start on. Where it stands for a
    // server on another machine while a measured program shares the processors with it, it
    // yields them to the program instead of taking turns with it.
    void setNiceness(int niceness) { m_niceness = niceness; }

    // Starts the server with the sample data (or `seedFile`). `port` 0 picks a free one; a
    // given port lets a test bring the server back where it was.
    bool start(int port = 0, const QString &seedFile = {})
    {
        stop();
        const QString dir = peerDir();
        const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
        if (node.isEmpty())
            return fail(QStringLiteral("node is not installed"));
        if (!QFile::exists(dir + QStringLiteral("/node_modules/graphql-ws/package.json")))
            return fail(
                QStringLiteral("run scripts/setup first: tests/peer/node_modules is missing"));
        m_process = new QProcess;
        m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (m_niceness != 0)
            m_process->setChildProcessModifier([n = m_niceness] { (void)::nice(n); });
        m_process->start(node,
                         {dir + QStringLiteral("/server.js"), QStringLiteral("--port"),
                          QString::number(port), QStringLiteral("--seed"),
                          seedFile.isEmpty() ? dir + QStringLiteral("/seed.json") : seedFile,
                          QStringLiteral("--exit-with-stdin")});
        if (!m_process->waitForStarted(10000))
            return fail(QStringLiteral("node did not start"));
        QByteArray out;
        const QDeadlineTimer deadline(15000);
        while (!out.contains('\n') && !deadline.hasExpired()) {
            if (!m_process->waitForReadyRead(int(deadline.remainingTime())))
                break;
            out += m_process->readAllStandardOutput();
        }
        const QByteArray prefix = "listening on port ";
        const qsizetype at = out.indexOf(prefix);
        if (at < 0)
            return fail(QStringLiteral("the server did not report its port: ")
                        + QString::fromUtf8(out));
        m_port = out.mid(at + prefix.size()).trimmed().split('\n').first().toInt();
        return m_port > 0;
    }

    void stop()
    {
        if (!m_process)
            return;
        m_process->closeWriteChannel();
        m_process->terminate();
        if (!m_process->waitForFinished(5000)) {
            m_process->kill();
            m_process->waitForFinished(2000);
        }
        delete m_process;
        m_process = nullptr;
    }

    bool isRunning() const { return m_process && m_process->state() == QProcess::Running; }
    int port() const { return m_port; }
    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    QString errorText() const { return m_error; }
    // The bearer token that the sample data accepts.
    static QString token() { return QStringLiteral("dev-token"); }

    // POST /__control; answers the server's JSON reply.
    QJsonObject control(const QJsonObject &command) const
    {
        return call(QStringLiteral("/__control"), &command);
    }
    void reset() const { control({{QStringLiteral("reset"), true}}); }
    // A setting row of the server, set as the shop's administrator would.
    void setSettingRow(const QString &name, const QString &value) const
    {
        const QJsonObject body {
            {QStringLiteral("query"),
             QStringLiteral("mutation SettingUpdate { SettingUpdate(updateSettingData: "
                            "{name: \"%1\", value: \"%2\"}) { name } }")
                 .arg(name, value)}};
        QNetworkAccessManager network;
        QNetworkRequest request(QUrl(address() + QStringLiteral("/graphql")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        request.setRawHeader("authorization", "Bearer " + token().toUtf8());
        QNetworkReply *reply = network.post(request, QJsonDocument(body).toJson());
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        reply->deleteLater();
    }

    // GET /__stats.
    QJsonObject stats() const { return call(QStringLiteral("/__stats"), nullptr); }
    int requestCount(const QString &rootField) const
    {
        return stats().value(QStringLiteral("requests")).toObject().value(rootField).toInt();
    }

private:
    bool fail(const QString &text)
    {
        m_error = text;
        stop();
        return false;
    }

    // Synchronous on purpose: only tests use it, from their own thread.
    QJsonObject call(const QString &path, const QJsonObject *body) const
    {
        QNetworkAccessManager network;
        QNetworkRequest request(QUrl(address() + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        QNetworkReply *reply
            = body ? network.post(request, QJsonDocument(*body).toJson()) : network.get(request);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
        reply->deleteLater();
        return answer;
    }

    QProcess *m_process = nullptr;
    int m_port = 0;
    int m_niceness = 0;
    QString m_error;
};

// The rows of a collection of the server's store ("orders", "accounting.settlements", …).
inline QJsonArray serverRows(const PeerServer &peer, const QString &path)
{
    return peer.control({{QStringLiteral("rows"), path}}).value(QStringLiteral("rows")).toArray();
}

// How many rows of the server's collection carry this value under `key`.
inline int serverCount(const PeerServer &peer, const QString &path, const QString &key,
                       const QJsonValue &value)
{
    int n = 0;
    for (const QJsonValue &row : serverRows(peer, path))
        n += row.toObject().value(key) == value ? 1 : 0;
    return n;
}

} // namespace kv::test
