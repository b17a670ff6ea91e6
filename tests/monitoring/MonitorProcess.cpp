/*
 * Runs the monitor command as a child process for tests, follows it through the text it writes to
 * standard error, and ends it with a signal or waits for its exit. Environment changes must come
 * before start(), which adds the socket path to them. Free helpers repoint a symbolic link, read
 * one value from a metrics text and find a port.
 */
#include "MonitorProcess.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtNetwork/QTcpServer>
#include <cmath>
#include <csignal>
#include <limits>

MonitorProcess::MonitorProcess(const QString &workingDirectory)
    : errorFile(QDir(workingDirectory).filePath(QStringLiteral("monitor-events.txt")))
{
    process.setWorkingDirectory(workingDirectory);
    // A file rather than a pipe: a caller that does not run an event loop for a while (a
    // benchmark measuring) never leaves the monitor blocked on a full pipe.
    process.setStandardErrorFile(errorFile);
}

// Waiting after the kill reaps the child, so it does not outlive the object that started it.
MonitorProcess::~MonitorProcess()
{
    if (isRunning()) {
        process.kill();
        process.waitForFinished();
    }
}

void MonitorProcess::start(const QStringList &arguments)
{
    // Each monitor of a test shares its chassis in the test's own folder, never where another
    // test's monitor (or the machine's) listens.
    QProcessEnvironment environment = process.processEnvironment();
    // An empty set means the child inherits everything. Inserting the socket into it as it stands
    // would leave the child with that one variable, so the system's environment is copied first.
    if (environment.isEmpty())
        environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TARSEL_MONITOR_SOCKET"), socketPath());
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(TARSELCTL_PATH),
                  QStringList {QStringLiteral("--no-system-ports"), QStringLiteral("monitor"),
                               QStringLiteral("--log-dir"), process.workingDirectory()}
                      + arguments);
    process.waitForStarted();
}

QString MonitorProcess::socketPath() const
{
    return QDir(process.workingDirectory()).filePath(QStringLiteral("tarsel-monitor.socket"));
}

bool MonitorProcess::isRunning() const
{
    return process.state() != QProcess::NotRunning;
}

// Reads the whole file again on each call, so the list grows while the monitor runs. A file that
// cannot be opened gives an empty list.
QStringList MonitorProcess::events()
{
    QFile file(errorFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Counts matching lines, not occurrences, and is case-sensitive.
int MonitorProcess::countEvents(const QString &containing)
{
    int count = 0;
    for (const QString &line : events())
        if (line.contains(containing))
            ++count;
    return count;
}

// Gives the exit code only if the monitor handles SIGTERM and exits by itself; death by the signal
// or a timeout gives -1. After a timeout the process is left running.
int MonitorProcess::terminate(int timeoutMs)
{
    ::kill(pid_t(process.processId()), SIGTERM);
    if (!process.waitForFinished(timeoutMs))
        return -1;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

int MonitorProcess::waitForExit(int timeoutMs)
{
    if (!process.waitForFinished(timeoutMs))
        return -1;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// Takes NAME=value strings. They follow the system's own, so they win for a repeated name.
void MonitorProcess::setEnvironment(const QStringList &variables)
{
    process.setEnvironment(QProcess::systemEnvironment() + variables);
}

bool pointLink(const QString &link, const QString &target)
{
    // Linking fails if the name exists, so the old link goes first; its target is untouched.
    QFile::remove(link);
    return QFile::link(target, link);
}

// Returns the first sample with this name that carries all the given labels; extra labels are
// ignored. For x{a="1",b="2"} 5, asking for a=1 gives 5.
double sampleValue(const QByteArray &exposition, const QString &name,
                   const QMap<QString, QString> &labels)
{
    static const QRegularExpression sample(QStringLiteral("^([a-z_]+)\\{(.*)\\} (\\S+)$"));
    // Steps over escaped quotes inside a value and keeps the backslashes, so expected labels must
    // be written escaped.
    static const QRegularExpression label(QStringLiteral("([a-z_]+)=\"((?:[^\"\\\\]|\\\\.)*)\""));
    for (const QString &line : QString::fromUtf8(exposition).split(QLatin1Char('\n'))) {
        const auto match = sample.match(line);
        if (!match.hasMatch() || match.captured(1) != name)
            continue;
        QMap<QString, QString> found;
        auto pairs = label.globalMatch(match.captured(2));
        while (pairs.hasNext()) {
            const auto pair = pairs.next();
            found.insert(pair.captured(1), pair.captured(2));
        }
        bool all = true;
        for (auto it = labels.begin(); it != labels.end(); ++it)
            all = all && found.value(it.key()) == it.value();
        if (all)
            return match.captured(3).toDouble();
    }
    // NaN compares unequal even to itself, so a missing sample cannot pass for a value.
    return std::numeric_limits<double>::quiet_NaN();
}

quint16 freeLoopbackPort()
{
    QTcpServer server;
    // Port 0 lets the system choose; the port is released again on return.
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}
