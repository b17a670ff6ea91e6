#pragma once

#include <QtCore/QJsonArray>
#include <QtCore/QProcess>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

// Debian's Prometheus, started on 127.0.0.1 with a free port, storage in a temporary directory,
// the shipped alert rules and short scrape and evaluation intervals; stopped with the object.
class PrometheusServer
{
public:
    // Where the executable is; empty when it is not installed.
    static QString executable();

    // Scrapes `targets` (ADDRESS:PORT) as the job "tarsel". False with errorString() when it did
    // not become ready.
    bool start(const QStringList &targets, const QString &rulesFile, int intervalMs);
    ~PrometheusServer();
    QString errorString() const { return error; }

    // The result vector of an instant query (empty on any error).
    QJsonArray query(const QString &expression);
    // The alerts Prometheus holds now, pending and firing.
    QJsonArray alerts();
    // Whether an alert of that name fires with these labels among its own.
    bool isFiring(const QString &alertName, const QMap<QString, QString> &labels);

private:
    QByteArray get(const QString &pathAndQuery);

    QTemporaryDir directory;
    QProcess process;
    quint16 port = 0;
    QString error;
};
