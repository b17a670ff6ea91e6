#pragma once

#include "ExitCode.h"
#include "PortExclusion.h"
#include "PortProblem.h"

#include <QtCore/QEventLoop>
#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <chrono>
#include <memory>
#include <set>
#include <utility>

class ChassisMetrics;
class DeviceSearch;
struct FoundPort;
class Console;
class MetricsHttpServer;
class MetricsTextfile;
class MonitoredChassis;
class ShareServer;
class SnmpSubagent;
class QLockFile;
class PortCatalog;
struct Invocation;

// tarselctl monitor: the headless watch over every chassis of a computer. It searches the ports as
// the window does (the same search, catalog, exclusions and pause between passes), serves each
// chassis it finds as a window's page would, with no limit on their number, writes the same daily
// event logs, and takes a lost chassis back when the search finds it again. Metrics go to
// Prometheus over HTTP and/or to a file for node_exporter. One line per event on standard error.
// Runs until SIGTERM or SIGINT. The chassis it has known are kept in a file (KnownChassis) and
// reported down after a restart until they answer or an operator forgets them.
class MonitorCommand : public QObject
{
    Q_OBJECT
public:
    MonitorCommand(Console &console, std::shared_ptr<const PortCatalog> catalog,
                   PortExclusion exclusion);
    ~MonitorCommand() override;

    static ExitCode run(Console &console, const Invocation &invocation,
                        std::shared_ptr<const PortCatalog> catalog, const PortExclusion &exclusion);

private:
    ExitCode exec(const Invocation &invocation);
    ExitCode forget(const QStringList &serials);
    void loadKnown();
    void saveKnown();
    // Drops the chassis an operator deleted from the file since the last write (those that do not
    // answer now); true when lines were deleted.
    bool applyKnownFileDeletions();
    // The same when the file changed, then writes it again if it lost lines.
    void followKnownFile();
    // Writes the file again when a chassis answered since it was last written, so that a crash
    // leaves the times of the last answers at most a minute old.
    void refreshKnown();
    void onFound(const FoundPort &found);
    void onLost(MonitoredChassis *chassis);
    void reportPortProblems(const PortProblems &problems);
    void writeTextfile();
    void startSharing();
    void event(const QString &line);
    void stop(int signalNumber);

    Console &console;
    const std::shared_ptr<const PortCatalog> catalog;
    const PortExclusion exclusion;
    std::unique_ptr<ChassisMetrics> metrics;
    std::unique_ptr<MetricsHttpServer> httpServer;
    std::unique_ptr<MetricsTextfile> textfile;
    std::unique_ptr<SnmpSubagent> snmp;
    std::unique_ptr<ShareServer> share;
    QTimer textfileTimer;
    bool textfileFailed = false;
    QString knownPath;
    // Held while the monitor runs: one monitor per state directory.
    std::unique_ptr<QLockFile> stateLock;
    std::set<std::pair<QString, QString>> knownSaved; // model, serial as last written
    // The file's modification time and size as last written or read: unchanged, it is not read.
    struct FileStamp
    {
        bool exists = false;
        qint64 modified = 0;
        qint64 size = 0;
        bool operator==(const FileStamp &other) const
        {
            return exists == other.exists && modified == other.modified && size == other.size;
        }
    };
    static FileStamp fileStamp(const QString &path);
    FileStamp knownStamp;
    QTimer knownTimer;
    QTimer knownRefreshTimer;
    std::chrono::system_clock::time_point knownSavedAt; // when the file was last written (the
                                                        // clock of ChassisMetrics::Known)
    bool knownFailed = false;
    bool knownUnreadable = false;
    std::unique_ptr<DeviceSearch> search;
    QStringList lastProblemLines;
    QList<MonitoredChassis *> chassis;
    QEventLoop loop;
};
