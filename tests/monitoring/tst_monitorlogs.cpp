// The monitor's daily event logs: a folder it cannot write into is refused before it runs, and a
// chassis that stops answering, and its return, are in the chassis' log and its alarm history.

#include "AlarmHistoryReader.h"
#include "MonitorProcess.h"
#include "SimulatedChassis.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <unistd.h>

using Sim::ChassisSetup;
using Sim::SimulatedChassis;
using Sim::SlotSetup;

namespace {

constexpr int WaitMs = 30000;

} // namespace

class TestMonitorLogs : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void unwritableLogFolderIsRefused_data();
    void unwritableLogFolderIsRefused();
    void lossAndReturnAreLogged();
};

void TestMonitorLogs::unwritableLogFolderIsRefused_data()
{
    QTest::addColumn<bool>("logsExists"); // the "logs" folder inside it is there already
    QTest::newRow("logs folder there, not writable") << true;
    QTest::newRow("folder for logs not writable") << false;
}

// A folder that exists but cannot be written into, as a service's user finds a folder of root's.
// The suite runs as root, for whom permission bits do not count: then the monitor runs as the
// user "nobody" (setpriv, util-linux); run by another user, the test takes the write permission
// away instead.
void TestMonitorLogs::unwritableLogFolderIsRefused()
{
    QFETCH(bool, logsExists);
    QTemporaryDir work;
    const QString folder = work.filePath(QStringLiteral("rack"));
    const QString logs = folder + QStringLiteral("/logs");
    QVERIFY(QDir().mkpath(logsExists ? logs : folder));
    const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup
        | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    // A temporary folder is created for its owner alone. Opening it to reading and entering lets
    // "nobody" reach the folder inside, so that the refusal is about that folder and not about the
    // way to it.
    QVERIFY(QFile::setPermissions(work.path(), readOnly | QFile::WriteOwner));
    // The permissions are taken away after mkpath(), which could not make "logs" in a read-only
    // folder.
    QVERIFY(QFile::setPermissions(folder, readOnly));
    if (logsExists)
        QVERIFY(QFile::setPermissions(logs, readOnly));

    QStringList command {QStringLiteral(TARSELCTL_PATH),
                         QStringLiteral("--no-system-ports"),
                         QStringLiteral("monitor"),
                         QStringLiteral("--log-dir"),
                         folder,
                         QStringLiteral("--no-metrics-listen")};
    // setpriv takes its own options first and then the command to run, so these go in front of the
    // program's path.
    if (::geteuid() == 0)
        command = QStringList {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                               QStringLiteral("--clear-groups")}
            + command;
    QProcess monitor;
    monitor.setWorkingDirectory(work.path());
    // As root the whole list is the arguments of setpriv. Otherwise takeFirst() removes the
    // program's path from the list, and start(), which takes the list by reference, sees just the
    // arguments that remain.
    monitor.start(::geteuid() == 0 ? QStringLiteral("setpriv") : command.takeFirst(), command);
    // A monitor that accepted the folder would go on running, and this wait would fail after 10 s.
    QVERIFY(monitor.waitForFinished(10000));
    const QString errors = QString::fromUtf8(monitor.readAllStandardError());
    QCOMPARE(monitor.exitStatus(), QProcess::NormalExit);
    QVERIFY2(monitor.exitCode() == 6, qPrintable(errors));
    // The path of "logs" is expected in both rows, even where only the folder around it exists.
    QVERIFY2(errors.contains(logs), qPrintable(errors));
    QVERIFY2(!errors.contains(QStringLiteral("Мониторинг запущен")), qPrintable(errors));
    // Hidden entries are looked for too, so a file made to try out writing would also be found.
    QVERIFY(QDir(logsExists ? logs : folder)
                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                .isEmpty()
            == true);
    // Gives the write permission back, since without it a user other than root could not empty the
    // folders when QTemporaryDir removes them.
    QFile::setPermissions(folder, readOnly | QFile::WriteOwner);
    if (logsExists)
        QFile::setPermissions(logs, readOnly | QFile::WriteOwner);
}

void TestMonitorLogs::lossAndReturnAreLogged()
{
    ChassisSetup setup = ChassisSetup::blank(Sim::Model::TarselX);
    setup.serialNumber = 51170;
    setup.slots[0] = SlotSetup::vomarX(175250, 70, 60);
    SimulatedChassis chassis(setup);
    QTemporaryDir work;
    MonitorProcess monitor(work.path());
    monitor.start(
        {QStringLiteral("--port"), chassis.slavePath(), QStringLiteral("--no-metrics-listen")});
    const QString logs = work.filePath(QStringLiteral("logs"));
    // Reads the files again at each call, with the date in their names left open, so a run across
    // midnight finds both days.
    const auto logText = [&logs] {
        QString text;
        const QDir dir(logs);
        for (const QString &name : dir.entryList({QStringLiteral("PSN000051170_*.log")}))
            if (QFile file(dir.filePath(name)); file.open(QIODevice::ReadOnly | QIODevice::Text))
                text += QString::fromUtf8(file.readAll());
        return text;
    };
    const auto history = [&logs] {
        return AlarmHistoryReader::fromFiles(logs, QStringLiteral("PSN000051170"), QString(), 0)
            .records();
    };
    // The chassis has to be found before it falls silent, as a loss can be logged only for a
    // chassis the monitor already works with.
    QTRY_COMPARE_WITH_TIMEOUT(monitor.countEvents(QStringLiteral("Найдено устройство")), 1, WaitMs);

    chassis.setSilent(true);
    QTRY_VERIFY_WITH_TIMEOUT(
        logText().endsWith(QStringLiteral("]: Связь с устройством потеряна\n")), WaitMs);
    // The loss is one record for the chassis as a whole: it has ChassisSlot in place of a module's
    // slot and the model as its type, and it stays active while the chassis is silent.
    QCOMPARE(history().size(), 1);
    QCOMPARE(history().first().slot, int(AlarmRecord::ChassisSlot));
    QCOMPARE(history().first().type, QStringLiteral("Tarsel-X"));
    QVERIFY(history().first().isActive());

    chassis.setSilent(false);
    // The first start is already in the log, so the second one shows that the monitor has taken
    // the chassis back.
    QTRY_COMPARE_WITH_TIMEOUT(logText().count(QStringLiteral("Начало работы с устройством")), 2,
                              WaitMs);
    QCOMPARE(logText().count(QStringLiteral("Связь с устройством потеряна")), 1);
    QCOMPARE(logText().count(QStringLiteral("]: Связь с устройством восстановлена\n")), 1);
    // The return closes the record that the loss opened and does not add another, so there is
    // still one, now with an end no earlier than its beginning.
    QCOMPARE(history().size(), 1);
    QVERIFY(!history().first().isActive());
    QVERIFY(history().first().ended >= history().first().raised);
    QCOMPARE(monitor.terminate(), 0);
}

QTEST_GUILESS_MAIN(TestMonitorLogs)
#include "tst_monitorlogs.moc"
