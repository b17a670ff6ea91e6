/*
 * Runs a real Prometheus as a child process and reads it back over its HTTP API. start() writes a
 * configuration into the temporary directory, picks a port and polls until the server reports
 * ready; get() uses that same port, so the queries mean something only after start() has returned
 * true. query() and alerts() each unwrap the JSON of one endpoint, and isFiring() filters what
 * alerts() returns. The destructor ends the process before the temporary directory goes.
 */
#include "PrometheusServer.h"

#include "MonitorProcess.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QStandardPaths>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtCore/QUrlQuery>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

QString PrometheusServer::executable()
{
    return QStandardPaths::findExecutable(QStringLiteral("prometheus"));
}

bool PrometheusServer::start(const QStringList &targets, const QString &rulesFile, int intervalMs)
{
    if (executable().isEmpty()) {
        error = QStringLiteral("prometheus is not installed (make deps installs it)");
        return false;
    }
    QStringList quoted;
    for (const QString &target : targets)
        quoted << QStringLiteral("'%1'").arg(target);
    const QString interval = QStringLiteral("%1ms").arg(intervalMs);
    // One interval serves all three settings, because Prometheus refuses a scrape timeout longer
    // than the scrape interval; 500 gives "500ms" three times.
    const QString config = QStringLiteral("global:\n"
                                          "  scrape_interval: %1\n"
                                          "  scrape_timeout: %1\n"
                                          "  evaluation_interval: %1\n"
                                          "rule_files: ['%2']\n"
                                          "scrape_configs:\n"
                                          "  - job_name: tarsel\n"
                                          "    static_configs:\n"
                                          "      - targets: [%3]\n")
                               .arg(interval, rulesFile, quoted.join(QStringLiteral(", ")));
    QFile file(directory.filePath(QStringLiteral("prometheus.yml")));
    if (!file.open(QIODevice::WriteOnly) || file.write(config.toUtf8()) < 0) {
        error = file.errorString();
        return false;
    }
    // Closing flushes the buffered text, so the configuration is complete before Prometheus reads
    // it.
    file.close();
    port = freeLoopbackPort();
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(executable(),
                  {QStringLiteral("--config.file=%1").arg(file.fileName()),
                   QStringLiteral("--storage.tsdb.path=%1").arg(directory.filePath("data")),
                   QStringLiteral("--web.listen-address=127.0.0.1:%1").arg(port),
                   QStringLiteral("--log.level=warn")});
    if (!process.waitForStarted()) {
        error = process.errorString();
        return false;
    }
    // A process that exits, for instance over a bad rules file, ends the wait at once instead of
    // after 60 s. One get() may itself take 10 s, so the deadline can be overrun by that much.
    const QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired() && process.state() == QProcess::Running) {
        // While nothing listens yet the body is empty, which does not match, and the loop tries
        // again.
        if (get(QStringLiteral("/-/ready")).startsWith("Prometheus Server is Ready"))
            return true;
        QThread::msleep(200);
    }
    error = QStringLiteral("prometheus did not become ready: %1")
                .arg(QString::fromUtf8(process.readAll()));
    return false;
}

PrometheusServer::~PrometheusServer()
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
    }
}

// Makes the asynchronous request synchronous with a local event loop, which ends on the reply or
// after 10 s, whichever comes first.
QByteArray PrometheusServer::get(const QString &pathAndQuery)
{
    QNetworkAccessManager network;
    QNetworkReply *reply = network.get(
        QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(pathAndQuery))));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    // A request that timed out counts as empty, even when part of its body had arrived.
    const QByteArray body = reply->isFinished() ? reply->readAll() : QByteArray();
    reply->abort();
    delete reply;
    return body;
}

QJsonArray PrometheusServer::query(const QString &expression)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("query"), expression);
    const QByteArray body
        = get(QStringLiteral("/api/v1/query?") + query.toString(QUrl::FullyEncoded));
    // Missing keys and a body that is not JSON fall through as empty objects, so a failure ends as
    // an empty array.
    return QJsonDocument::fromJson(body)
        .object()
        .value("data")
        .toObject()
        .value("result")
        .toArray();
}

QJsonArray PrometheusServer::alerts()
{
    const QByteArray body = get(QStringLiteral("/api/v1/alerts"));
    return QJsonDocument::fromJson(body)
        .object()
        .value("data")
        .toObject()
        .value("alerts")
        .toArray();
}

bool PrometheusServer::isFiring(const QString &alertName, const QMap<QString, QString> &labels)
{
    for (const QJsonValue &value : alerts()) {
        const QJsonObject alert = value.toObject();
        const QJsonObject alertLabels = alert.value("labels").toObject();
        if (alert.value("state").toString() != QLatin1String("firing")
            || alertLabels.value("alertname").toString() != alertName)
            continue;
        // The given labels need only be a subset of the alert's own; an empty map matches on the
        // name alone.
        bool all = true;
        for (auto it = labels.begin(); it != labels.end(); ++it)
            all = all && alertLabels.value(it.key()).toString() == it.value();
        if (all)
            return true;
    }
    return false;
}
