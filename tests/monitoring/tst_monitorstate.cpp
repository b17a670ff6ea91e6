// What the monitor keeps between runs: the chassis it has known, reported down after a restart
// until they answer or an operator forgets them; and its metrics file, which tells when it was
// written and can be read by every user.

#include "MonitorProcess.h"
#include "MonitoredRack.h"
#include "SimulatedChassis.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <cmath>
#include <csignal>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

using Sim::SimulatedChassis;

namespace {

constexpr int WaitMs = 30000;

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

double chassisMetric(const QString &textfile, const QString &name, const QString &serial)
{
    const double value
        = sampleValue(readFile(textfile), name, {{QStringLiteral("serial"), serial}});
    return std::isnan(value) ? -1 : value;
}

// The file's own time stamp (a sample without labels); -1 when there is none.
double writtenAt(const QString &textfile)
{
    static const QRegularExpression line(
        QStringLiteral("^tarsel_monitor_textfile_timestamp_seconds (\\S+)$"),
        QRegularExpression::MultilineOption);
    const auto match = line.match(QString::fromUtf8(readFile(textfile)));
    return match.hasMatch() ? match.captured(1).toDouble() : -1;
}

// The line of `name` for the chassis `serial`, labels and value; empty when there is none.
QByteArray sampleLine(const QString &textfile, const QByteArray &name, const QString &serial)
{
    for (const QByteArray &line : readFile(textfile).split('\n'))
        if (line.startsWith(name + '{') && line.contains("serial=\"" + serial.toUtf8() + '"'))
            return line;
    return QByteArray();
}

// Runs with the process' umask set to `mask`, as a service manager's UMask= would.
class Umask
{
public:
    explicit Umask(mode_t mask)
        : old(::umask(mask))
    { }
    ~Umask() { ::umask(old); }

private:
    mode_t old;
};

} // namespace

class TestMonitorState : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void downChassisSurvivesRestart_data();
    void downChassisSurvivesRestart();
    void operatorForgets_data();
    void operatorForgets();
    void lastAnswerSurvivesCrash();
    void oneMonitorPerState_data();
    void oneMonitorPerState();
    void forgetKeepsOwner();
};

void TestMonitorState::downChassisSurvivesRestart_data()
{
    QTest::addColumn<bool>("stateDirectory");
    QTest::newRow("beside the logs") << false;
    QTest::newRow("in the service manager's state directory") << true;
}

void TestMonitorState::downChassisSurvivesRestart()
{
    QFETCH(bool, stateDirectory);
    const Umask umask(077);
    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString state = work.filePath(QStringLiteral("state"));
    QVERIFY(QDir().mkpath(state));
    const QString knownFile
        = QDir(stateDirectory ? state : work.path()).filePath(QStringLiteral("known-chassis.txt"));
    const QString textfile = work.filePath(QStringLiteral("tarsel.prom"));
    const QString link = work.filePath(QStringLiteral("rack1"));
    auto chassis = std::make_unique<SimulatedChassis>(rack());
    QVERIFY(pointLink(link, chassis->slavePath()));
    const QStringList arguments {QStringLiteral("--port"), link,
                                 QStringLiteral("--no-metrics-listen"),
                                 QStringLiteral("--metrics-textfile"), textfile};
    const QString up = QStringLiteral("tarsel_chassis_up");
    const QString known = QStringLiteral("известно по прошлой работе");
    QByteArray info;
    QByteArray controlModule;
    {
        MonitorProcess first(work.path());
        if (stateDirectory)
            first.setEnvironment({QStringLiteral("STATE_DIRECTORY=%1").arg(state)});
        first.start(arguments);
        QTRY_COMPARE_WITH_TIMEOUT(chassisMetric(textfile, up, Serial), 1.0, WaitMs);
        info = sampleLine(textfile, "tarsel_chassis_info", Serial);
        controlModule = sampleLine(textfile, "tarsel_chassis_control_module_slot", Serial);
        QCOMPARE(first.terminate(), 0);
    }
    QVERIFY(info.contains("firmware=\"") && !info.contains("firmware=\"\""));
    QVERIFY(!controlModule.isEmpty());
    // Readable by node_exporter whatever the umask; its time stamp is the wall clock's.
    QVERIFY(QFileInfo(textfile).permissions().testFlag(QFileDevice::ReadOther));
    QVERIFY(std::abs(writtenAt(textfile) - double(QDateTime::currentSecsSinceEpoch())) < 600);
    const QByteArray list = readFile(knownFile);
    QVERIFY2(list.contains(Serial.toUtf8()) && list.contains(link.toUtf8()), list.constData());

    // Unplugged while the monitor was away: the next monitor reports it down, on its port, from
    // its first file on, and says so once.
    chassis->unplug();
    QVERIFY(QFile::remove(textfile));
    MonitorProcess second(work.path());
    if (stateDirectory)
        second.setEnvironment({QStringLiteral("STATE_DIRECTORY=%1").arg(state)});
    second.start(arguments);
    // Already in the first file it writes (the next comes a second later): a scrape in between
    // would resolve the chassis' alert.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(textfile), WaitMs);
    QCOMPARE(chassisMetric(textfile, up, Serial), 0.0);
    // Its identity and control module as before: the series keep their labels across the restart.
    QCOMPARE(sampleLine(textfile, "tarsel_chassis_info", Serial), info);
    QCOMPARE(sampleLine(textfile, "tarsel_chassis_control_module_slot", Serial), controlModule);
    QTRY_COMPARE_WITH_TIMEOUT(chassisMetric(textfile, up, Serial), 0.0, WaitMs);
    QCOMPARE(sampleValue(readFile(textfile), up,
                         {{QStringLiteral("serial"), Serial}, {QStringLiteral("port"), link}}),
             0.0);
    const double age = chassisMetric(
        textfile, QStringLiteral("tarsel_chassis_last_good_poll_age_seconds"), Serial);
    QVERIFY2(age >= 0 && age < 600, qPrintable(QString::number(age)));
    const double started = writtenAt(textfile);
    QTRY_VERIFY_WITH_TIMEOUT(writtenAt(textfile) >= started + 3, WaitMs);
    QCOMPARE(second.countEvents(known), 1);
    QVERIFY(second.countEvents(
                QStringLiteral("Шасси Tarsel-X %1 (порт %2) %3").arg(Serial, link, known))
            == 1);

    // Plugged in again: found and up.
    chassis = std::make_unique<SimulatedChassis>(rack());
    QVERIFY(pointLink(link, chassis->slavePath()));
    QTRY_COMPARE_WITH_TIMEOUT(chassisMetric(textfile, up, Serial), 1.0, WaitMs);
    QCOMPARE(second.terminate(), 0);
}

void TestMonitorState::operatorForgets_data()
{
    QTest::addColumn<bool>("byCommand");
    // Stopped (a restart) before it looks at the file again: its last write keeps the deletion.
    QTest::addColumn<bool>("stopAtOnce");
    QTest::newRow("tarselctl monitor --forget") << true << false;
    QTest::newRow("its line deleted from the file") << false << false;
    QTest::newRow("--forget, then the monitor stops at once") << true << true;
    QTest::newRow("its line deleted, then the monitor stops at once") << false << true;
}

void TestMonitorState::operatorForgets()
{
    QFETCH(bool, byCommand);
    QFETCH(bool, stopAtOnce);
    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString state = work.filePath(QStringLiteral("state"));
    QVERIFY(QDir().mkpath(state));
    const QStringList environment {QStringLiteral("STATE_DIRECTORY=%1").arg(state)};
    const QString knownFile = QDir(state).filePath(QStringLiteral("known-chassis.txt"));
    const QByteArray moved
        = "Tarsel-X\tPSN000099999\t/dev/ttyUSB9\t2026-01-05T10:00:00Z\tСтойка 9\n";
    const QByteArray other = "Tarsel\t02107\t/dev/ttyUSB1\t2026-01-05T10:00:00Z\t\n";
    {
        QFile file(knownFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("# written by hand\n" + moved + other);
    }
    const QString textfile = work.filePath(QStringLiteral("tarsel.prom"));
    MonitorProcess monitor(work.path());
    monitor.setEnvironment(environment);
    monitor.start(
        {QStringLiteral("--no-metrics-listen"), QStringLiteral("--metrics-textfile"), textfile});
    const QString up = QStringLiteral("tarsel_chassis_up");
    QTRY_COMPARE_WITH_TIMEOUT(chassisMetric(textfile, up, QStringLiteral("PSN000099999")), 0.0,
                              WaitMs);
    QCOMPARE(chassisMetric(textfile, up, QStringLiteral("02107")), 0.0);
    QTRY_VERIFY_WITH_TIMEOUT(readFile(textfile).contains("name=\"Стойка 9\""), WaitMs);

    if (byCommand) {
        QTemporaryDir elsewhere;
        MonitorProcess forget(elsewhere.path());
        forget.setEnvironment(environment);
        forget.start({QStringLiteral("--forget"), QStringLiteral("psn99999")});
        QCOMPARE(forget.waitForExit(), 0);
        MonitorProcess unknown(elsewhere.path());
        unknown.setEnvironment(environment);
        unknown.start({QStringLiteral("--forget"), QStringLiteral("PSN000012345")});
        QCOMPARE(unknown.waitForExit(), 3);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(readFile(knownFile).contains("PSN000099999"), WaitMs);
        QByteArray text = readFile(knownFile);
        const int start = text.indexOf("Tarsel-X\tPSN000099999");
        QVERIFY(start >= 0);
        text.remove(start, text.indexOf('\n', start) + 1 - start);
        QFile file(knownFile);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    if (stopAtOnce)
        QCOMPARE(monitor.terminate(), 0);
    // The monitor follows: the forgotten chassis has no series any more, the other one stays down.
    QTRY_VERIFY_WITH_TIMEOUT(!readFile(textfile).contains("PSN000099999"), WaitMs);
    QCOMPARE(chassisMetric(textfile, up, QStringLiteral("02107")), 0.0);
    QCOMPARE(monitor.countEvents(QStringLiteral("Шасси Tarsel-X PSN000099999 забыто")), 1);
    if (!stopAtOnce)
        QCOMPARE(monitor.terminate(), 0);
    const QByteArray list = readFile(knownFile);
    QVERIFY(!list.contains("PSN000099999"));
    QVERIFY(list.contains("02107"));
}

// A monitor killed without a chance to write its list (kill -9, a power cut) leaves the time of
// each chassis' last answer at most about a minute old, not the time it was found.
void TestMonitorState::lastAnswerSurvivesCrash()
{
    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString knownFile = work.filePath(QStringLiteral("known-chassis.txt"));
    const QString link = work.filePath(QStringLiteral("rack1"));
    SimulatedChassis chassis(rack());
    QVERIFY(pointLink(link, chassis.slavePath()));
    // The time of the last answer on the chassis' line; invalid when there is none.
    const auto lastAnswer = [&] {
        for (const QByteArray &line : readFile(knownFile).split('\n')) {
            const QList<QByteArray> fields = line.split('\t');
            if (fields.size() >= 4 && fields.at(1) == Serial.toUtf8())
                return QDateTime::fromString(QString::fromUtf8(fields.at(3)), Qt::ISODate);
        }
        return QDateTime();
    };
    MonitorProcess monitor(work.path());
    monitor.start({QStringLiteral("--port"), link, QStringLiteral("--no-metrics-listen")});
    QTRY_VERIFY_WITH_TIMEOUT(lastAnswer().isValid(), WaitMs);
    const QDateTime found = lastAnswer();
    // Written again while it runs: the refresh comes about a minute after the find.
    QTRY_VERIFY_WITH_TIMEOUT(lastAnswer() > found, 3 * WaitMs);
    QVERIFY(::kill(pid_t(monitor.processId()), SIGKILL) == 0);
    const QDateTime killed = QDateTime::currentDateTimeUtc();
    monitor.waitForExit();
    QVERIFY(!monitor.isRunning());
    const QDateTime left = lastAnswer();
    QVERIFY2(left > found, qPrintable(left.toString(Qt::ISODate)));
    QVERIFY2(left.secsTo(killed) <= 2 * 60, qPrintable(left.toString(Qt::ISODate)));
    // Whole, as every write leaves it: the chassis' port is still on its line.
    QVERIFY(readFile(knownFile).contains(link.toUtf8()));
}

// --forget run as root, as an operator runs it beside the unit: the file stays the monitor's
// user's, who must write it again.
void TestMonitorState::forgetKeepsOwner()
{
    if (::geteuid() != 0)
        QSKIP("needs root, to write a file that another user owns");
    QTemporaryDir work;
    const QString knownFile = work.filePath(QStringLiteral("known-chassis.txt"));
    {
        QFile file(knownFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Tarsel-X\tPSN000099999\t/dev/ttyUSB9\t2026-01-05T10:00:00Z\t\n"
                   "Tarsel\t02107\t/dev/ttyUSB1\t2026-01-05T10:00:00Z\t\n");
    }
    // A user and group of their own, as the unit's system user has.
    constexpr uid_t User = 4321;
    constexpr gid_t Group = 4322;
    QCOMPARE(::chown(QFile::encodeName(knownFile).constData(), User, Group), 0);
    MonitorProcess forget(work.path());
    forget.start({QStringLiteral("--forget"), QStringLiteral("PSN000099999")});
    QCOMPARE(forget.waitForExit(), 0);
    const QByteArray list = readFile(knownFile);
    QVERIFY(!list.contains("PSN000099999"));
    QVERIFY(list.contains("02107"));
    struct stat info
    {
    };
    QCOMPARE(::stat(QFile::encodeName(knownFile).constData(), &info), 0);
    QCOMPARE(info.st_uid, User);
    QCOMPARE(info.st_gid, Group);
    QCOMPARE(info.st_mode & 0777, mode_t(0644));
}

void TestMonitorState::oneMonitorPerState_data()
{
    QTest::addColumn<bool>("sameFolder");
    QTest::newRow("a second monitor on the same folder") << true;
    QTest::newRow("a second monitor on another folder") << false;
}

void TestMonitorState::oneMonitorPerState()
{
    QFETCH(bool, sameFolder);
    QTemporaryDir work;
    QTemporaryDir other;
    QVERIFY(work.isValid() && other.isValid());
    const QStringList arguments {QStringLiteral("--no-metrics-listen")};
    const QString started = QStringLiteral("Мониторинг запущен");
    MonitorProcess first(work.path());
    first.start(arguments);
    QTRY_COMPARE_WITH_TIMEOUT(first.countEvents(started), 1, WaitMs);

    // Each would take the other's writes of the known chassis for an operator's deletions.
    MonitorProcess second(sameFolder ? work.path() : other.path());
    second.start(arguments);
    if (sameFolder) {
        QCOMPARE(second.waitForExit(), 8);
        QVERIFY(second.countEvents(
                    QStringLiteral("Папку состояния %1 уже занимает другой монитор (процесс %2)")
                        .arg(QDir::toNativeSeparators(work.path()))
                        .arg(first.processId()))
                == 1);
        QCOMPARE(second.countEvents(started), 0);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(second.countEvents(started), 1, WaitMs);
        QCOMPARE(second.terminate(), 0);
    }
    QVERIFY(first.isRunning());
    QCOMPARE(first.terminate(), 0);
    // The lock goes with the monitor: the next one starts.
    MonitorProcess next(work.path());
    next.start(arguments);
    QTRY_COMPARE_WITH_TIMEOUT(next.countEvents(started), 1, WaitMs);
    QCOMPARE(next.terminate(), 0);
}

QTEST_GUILESS_MAIN(TestMonitorState)
#include "tst_monitorstate.moc"
