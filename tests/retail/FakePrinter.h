#pragma once

// A network receipt printer on the loopback address that keeps every byte it is sent, one job per
// connection. It answers the paper status request (DLE EOT 4) as a printer with paper does and
// keeps the request out of the job. With `cutOffAfter` it takes that many bytes of a job, then
// drops the connection, as a printer switched off half-way.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>

class FakePrinter {
public:
    explicit FakePrinter(int cutOffAfter = -1) : m_cutOffAfter(cutOffAfter)
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                const qsizetype job = m_jobs.size();
                m_jobs << QByteArray();
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, job] { take(s, job); });
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }

    quint16 port() const { return m_server.serverPort(); }
    const QList<QByteArray> &jobs() const { return m_jobs; }
    QByteArray lastJob() const { return m_jobs.isEmpty() ? QByteArray() : m_jobs.back(); }
    // Jobs whose status request came: the sender has written all of them.
    int finishedJobs() const { return m_finished; }

private:
    void take(QTcpSocket *s, qsizetype job)
    {
        QByteArray &kept = m_jobs[job];
        kept += s->readAll();
        if (m_cutOffAfter >= 0 && kept.size() >= m_cutOffAfter) {
            kept.truncate(m_cutOffAfter);
            s->abort();
            return;
        }
        static const QByteArray status("\x10\x04\x04", 3);
        if (kept.endsWith(status)) {
            kept.chop(status.size());
            ++m_finished;
            s->write("\x12", 1);
        }
    }

    QTcpServer m_server;
    int m_cutOffAfter;
    QList<QByteArray> m_jobs;
    int m_finished = 0;
};
