#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QMap>
#include <QtCore/QProcess>
#include <QtCore/QStringList>

// The real tarselctl monitor as a service manager runs it: started with the test's ports only,
// its standard error kept in a file of its working directory, stopped with SIGTERM.
class MonitorProcess
{
public:
    explicit MonitorProcess(const QString &workingDirectory);
    ~MonitorProcess();

    // tarselctl --no-system-ports monitor --log-dir <working directory> plus `arguments`.
    void start(const QStringList &arguments);
    bool isRunning() const;
    // Where the monitor shares its chassis (TARSEL_MONITOR_SOCKET, unless the test's environment
    // names another).
    QString socketPath() const;
    qint64 processId() const { return process.processId(); }
    // Standard error so far, one event per line.
    QStringList events();
    int countEvents(const QString &containing);
    // Sends SIGTERM and waits; the exit code, or -1 when it did not end by itself.
    int terminate(int timeoutMs = 15000);
    // Waits for a monitor that ends by itself (a refused command line); its exit code, or -1.
    int waitForExit(int timeoutMs = 15000);
    // Variables added to the monitor's environment (the service manager's STATE_DIRECTORY).
    void setEnvironment(const QStringList &variables);

private:
    const QString errorFile;
    QProcess process;
};

// A stable path for a chassis' port that the test can point at another pseudo-terminal, as a
// /dev/serial/by-id link follows an adapter that was plugged in again.
bool pointLink(const QString &link, const QString &target);

// The value of the sample `name` whose labels include `labels`, from Prometheus' text format;
// NaN when there is none.
double sampleValue(const QByteArray &exposition, const QString &name,
                   const QMap<QString, QString> &labels);

// A TCP port of 127.0.0.1 that was free a moment ago.
quint16 freeLoopbackPort();
