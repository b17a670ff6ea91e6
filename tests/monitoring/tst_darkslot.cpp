// A Tarsel slot without signal (level 0, diagnostics on) under every program that polls: its
// state is written once when work starts, then nothing poll after poll, and a real change is
// written once.

#include "MonitorProcess.h"
#include "SimulatedChassis.h"

#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <memory>

using Sim::ChassisSetup;
using Sim::SimulatedChassis;
using Sim::SlotSetup;

namespace {

// Counting this command in what the chassis has received gives the first test its clock: a higher
// count proves that the program has asked for the levels again.
constexpr quint8 ReadSignalLevels = 3;
// Stops short of the new state, which follows after ": ", so counting it finds a change to
// whatever state, while the tests check the ending separately.
const QString ChangeLine = QStringLiteral("Состояние модуля в слоте 2 (Vomar) изменилось");

// What one program has written so far: its log lines, and for the monitor its events too.
class Program
{
public:
    virtual ~Program() = default;
    virtual QString logText() = 0;
    // A negative count means that the program has no events to count; the tests compare events
    // only when this is 0 or more.
    virtual int eventChanges() { return -1; }
};

class Watch : public Program
{
public:
    explicit Watch(const QString &port)
    {
        process.start(QStringLiteral(TARSELCTL_PATH),
                      {QStringLiteral("--no-system-ports"), QStringLiteral("watch"), port});
    }
    ~Watch() override
    {
        // Killing and then waiting lets the process end before the QProcess member is destroyed,
        // which would otherwise complain of a process still running.
        process.kill();
        process.waitForFinished();
    }
    QString logText() override
    {
        // Reading takes the output out of the process, so it is gathered in `text`: a call returns
        // all that was written since the start, and counts over it can only grow.
        text += QString::fromUtf8(process.readAllStandardOutput());
        return text;
    }

private:
    QProcess process;
    QString text;
};

class Monitor : public Program
{
public:
    // The defaults suit the first test: serial number 2107 appears in the Tarsel's log names as
    // 02107. A chassis with another serial or slot needs both its own serial and its own change
    // line.
    Monitor(const QString &port, const QString &directory,
            const QString &serial = QStringLiteral("02107"), const QString &changeLine = ChangeLine)
        : directory(directory)
        , serial(serial)
        , changeLine(changeLine)
        , process(directory)
    {
        process.start({QStringLiteral("--port"), port, QStringLiteral("--no-metrics-listen")});
    }
    ~Monitor() override { process.terminate(); }
    QString logText() override
    {
        // Every daily file of the chassis, in case the test runs across midnight.
        QString text;
        // The files are read anew at each call, so unlike the output of `watch` nothing has to be
        // gathered here. Before the monitor has made the folder the list is empty, and so is the
        // text.
        const QDir logs(QDir(directory).filePath(QStringLiteral("logs")));
        for (const QString &name :
             logs.entryList({serial + QStringLiteral("_*.log")}, QDir::Files)) {
            QFile file(logs.filePath(name));
            if (file.open(QIODevice::ReadOnly | QIODevice::Text))
                text += QString::fromUtf8(file.readAll());
        }
        return text;
    }
    // Searches the monitor's events for the same line as the log, so a change written to one place
    // but not to the other, or twice to one of them, is noticed.
    int eventChanges() override { return process.countEvents(changeLine); }

private:
    const QString directory;
    const QString serial;
    const QString changeLine;
    MonitorProcess process;
};

} // namespace

class TestDarkSlot : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void onlyRealChangesAreWritten_data();
    void onlyRealChangesAreWritten();
    void sameStateIsNotWrittenAgain_data();
    void sameStateIsNotWrittenAgain();
};

void TestDarkSlot::onlyRealChangesAreWritten_data()
{
    QTest::addColumn<QString>("program");
    QTest::newRow("watch") << QStringLiteral("watch");
    QTest::newRow("monitor") << QStringLiteral("monitor");
}

void TestDarkSlot::onlyRealChangesAreWritten()
{
    QFETCH(QString, program);
    ChassisSetup setup = ChassisSetup::blank(Sim::Model::Tarsel);
    setup.serialNumber = 2107;
    setup.slots[1] = SlotSetup::vomar(175250, 5);
    // The index is the slot number that the log prints: this is slot 2, the one without signal,
    // which ChangeLine names.
    setup.slots[2] = SlotSetup::vomar(183250, 0);
    SimulatedChassis chassis(setup);
    chassis.setLiving(false);
    QTemporaryDir work;
    // Declared after the chassis and the folder so that it is destroyed first: the program is told
    // to stop before its port and its log folder go away.
    std::unique_ptr<Program> run;
    if (program == QLatin1String("watch"))
        run = std::make_unique<Watch>(chassis.slavePath());
    else
        run = std::make_unique<Monitor>(chassis.slavePath(), work.path());
    const auto changes = [&run] { return run->logText().count(ChangeLine); };
    const auto levelReads
        = [&chassis] { return chassis.receivedCommands().count(ReadSignalLevels); };

    QTRY_VERIFY_WITH_TIMEOUT(run->logText().contains(QStringLiteral(
                                 "]: Модуль в слоте 2 (Vomar): Низкий уровень сигнала")),
                             10000);
    // The initial state has been written by now, so counting starts here. With 2 level reads so
    // far, the test waits for the 7th; a program that wrote the state again at a poll would have
    // left a change line by then.
    int reads = levelReads();
    QTRY_VERIFY_WITH_TIMEOUT(levelReads() >= reads + 5, 10000);
    QCOMPARE(changes(), 0);
    if (run->eventChanges() >= 0)
        QCOMPARE(run->eventChanges(), 0);

    // The first argument is the slot number, the second the new level. Level 3 is already enough
    // for the state to become "Норма".
    chassis.setSignalLevel(2, 3);
    QTRY_COMPARE_WITH_TIMEOUT(changes(), 1, 5000);
    // Checking the end of the log shows both the new state and that no other line has followed it.
    QVERIFY(run->logText().endsWith(ChangeLine + QStringLiteral(": Норма\n")));
    // The wait above ends at the first change line, so a repeat could still come. Three more level
    // reads give it the chance before the count is compared again.
    reads = levelReads();
    QTRY_VERIFY_WITH_TIMEOUT(levelReads() >= reads + 3, 10000);
    QCOMPARE(changes(), 1);
    if (run->eventChanges() >= 0)
        QCOMPARE(run->eventChanges(), 1);
}

void TestDarkSlot::sameStateIsNotWrittenAgain_data()
{
    onlyRealChangesAreWritten_data();
}

// A module that does not respond and then also loses its signal still shows "Не отвечает": its
// flags changed, its state did not, and nothing is written until the state the line names changes.
void TestDarkSlot::sameStateIsNotWrittenAgain()
{
    QFETCH(QString, program);
    ChassisSetup setup = ChassisSetup::blank(Sim::Model::TarselX);
    setup.serialNumber = 51170;
    setup.slots[1] = SlotSetup::vomarX(175250, 70, 60);
    SimulatedChassis chassis(setup);
    chassis.setLiving(false);
    const QString changeLine = QStringLiteral("Состояние модуля в слоте 1 (Vomar-X) изменилось");
    QTemporaryDir work;
    std::unique_ptr<Program> run;
    if (program == QLatin1String("watch"))
        run = std::make_unique<Watch>(chassis.slavePath());
    else
        run = std::make_unique<Monitor>(chassis.slavePath(), work.path(),
                                        QStringLiteral("PSN000051170"), changeLine);
    const auto changes = [&] { return run->logText().count(changeLine); };
    // Counts the commands received, whichever they are, so the 8 and 4 below are numbers of
    // commands and not of level reads as in the first test.
    const auto polls = [&chassis] { return chassis.receivedCount(); };
    QTRY_VERIFY_WITH_TIMEOUT(
        run->logText().contains(QStringLiteral("Модуль в слоте 1 (Vomar-X): Норма")), 10000);

    chassis.setNotResponding(1, true);
    QTRY_COMPARE_WITH_TIMEOUT(changes(), 1, 5000);
    QVERIFY(run->logText().endsWith(changeLine + QStringLiteral(": Не отвечает\n")));
    // The level drops while the module is still not responding, and the order matters: with the
    // signal lowered first, "Низкий уровень сигнала" would be a change of its own and the count
    // would differ.
    chassis.setSignalLevel(1, 30);
    int asked = polls();
    QTRY_VERIFY_WITH_TIMEOUT(polls() >= asked + 8, 10000);
    QCOMPARE(changes(), 1);
    if (run->eventChanges() >= 0)
        QCOMPARE(run->eventChanges(), 1);

    // Responding again with the low signal: that state is new.
    chassis.setNotResponding(1, false);
    // The count goes from 1 to 2, straight from "Не отвечает" to the low signal. Had the program
    // passed through "Норма" on the way, there would be one change line too many.
    QTRY_COMPARE_WITH_TIMEOUT(changes(), 2, 5000);
    QVERIFY(run->logText().endsWith(changeLine + QStringLiteral(": Низкий уровень сигнала\n")));
    asked = polls();
    QTRY_VERIFY_WITH_TIMEOUT(polls() >= asked + 4, 10000);
    QCOMPARE(changes(), 2);
    if (run->eventChanges() >= 0)
        QCOMPARE(run->eventChanges(), 2);
}

QTEST_GUILESS_MAIN(TestDarkSlot)
#include "tst_darkslot.moc"
