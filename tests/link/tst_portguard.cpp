#include "FakeSystemTree.h"
#include "PortCatalog.h"
#include "PortGuard.h"
#include "PseudoTerminal.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

namespace {

// How the made-up system uses the port under test (a pseudo-terminal) or another one beside it.
enum class Use {
    Unused,
    ConsoleByName, // console/active names the port's tty
    ConsoleThroughActiveTerminal, // console/active says tty0, tty0/active names the port's tty
    SecondConsole, // the port's tty is the second of two console ttys
    OtherPortIsConsole, // the console is another device
    GettyLine, // another process has the port as its controlling terminal
    OpenInProgram, // another process has the port open
    FarEndOfLine, // another process holds the port and its master: it is the line's far end
    ContainerGetty, // a container's getty on its own pseudo-terminal with the port's numbers
    OpenInProgramOnPty, // another process has the pseudo-terminal open (its file, not a number)
    OwnProcess, // this process holds it
};

} // namespace

Q_DECLARE_METATYPE(Use)
Q_DECLARE_METATYPE(PortProblem::Kind)

// What of the system the search leaves alone: the kernel's console and held terminals.
class TestPortGuard : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void portsInUseAreGuarded_data();
    void portsInUseAreGuarded();
    void missingTreesGuardNothing();
    void onlyTerminalsAreHeld();
};

void TestPortGuard::portsInUseAreGuarded_data()
{
    QTest::addColumn<Use>("use");
    QTest::addColumn<bool>("throughLink");
    QTest::addColumn<int>("expectedKind"); // -1: not guarded
    QTest::addColumn<QString>("expectedHolder");
    const int none = -1;
    QTest::newRow("unused port") << Use::Unused << false << none << QString();
    QTest::newRow("the kernel's console")
        << Use::ConsoleByName << false << int(PortProblem::Console) << QString();
    QTest::newRow("console given through a link")
        << Use::ConsoleByName << true << int(PortProblem::Console) << QString();
    QTest::newRow("tty0 stands for the active terminal")
        << Use::ConsoleThroughActiveTerminal << false << int(PortProblem::Console) << QString();
    QTest::newRow("second of two console ttys")
        << Use::SecondConsole << false << int(PortProblem::Console) << QString();
    QTest::newRow("another port is the console")
        << Use::OtherPortIsConsole << false << none << QString();
    QTest::newRow("a getty's line") << Use::GettyLine << false << int(PortProblem::HeldByProgram)
                                    << QStringLiteral("agetty, PID 4242");
    QTest::newRow("a getty's line given through a link")
        << Use::GettyLine << true << int(PortProblem::HeldByProgram)
        << QStringLiteral("agetty, PID 4242");
    QTest::newRow("open in another program")
        << Use::OpenInProgram << false << int(PortProblem::HeldByProgram)
        << QStringLiteral("data (logger), PID 4343");
    QTest::newRow("a container's getty on a pseudo-terminal of the same number")
        << Use::ContainerGetty << false << none << QString();
    QTest::newRow("a pseudo-terminal open in another program")
        << Use::OpenInProgramOnPty << false << int(PortProblem::HeldByProgram)
        << QStringLiteral("screen, PID 4747");
    QTest::newRow("the far end of a pseudo-terminal")
        << Use::FarEndOfLine << false << none << QString();
    QTest::newRow("held by this program") << Use::OwnProcess << false << none << QString();
}

void TestPortGuard::portsInUseAreGuarded()
{
    QFETCH(Use, use);
    QFETCH(bool, throughLink);
    QFETCH(int, expectedKind);
    QFETCH(QString, expectedHolder);

    PseudoTerminal port;
    PseudoTerminal other;
    QVERIFY(port.isValid() && other.isValid());
    FakeSystemTree tree;
    QVERIFY(tree.isValid());
    tree.addTty(QStringLiteral("ttyS9"), port.slavePath());
    tree.addTty(QStringLiteral("tty3"), port.slavePath());
    tree.addTty(QStringLiteral("ttyS8"), other.slavePath());
    tree.addTty(QStringLiteral("tty0"), other.slavePath());
    tree.setConsole(QStringLiteral("ttyS8"));
    // Processes that are always there: one on the other port, one with nothing.
    tree.addProcess(100, QStringLiteral("agetty"), other.slavePath());
    tree.addProcess(101, QStringLiteral("sleep"));
    tree.addOpenFile(101, 0, QStringLiteral("/dev/null"));
    switch (use) {
    case Use::Unused:
        break;
    case Use::ConsoleByName:
        tree.setConsole(QStringLiteral("ttyS9"));
        break;
    case Use::ConsoleThroughActiveTerminal:
        tree.setConsole(QStringLiteral("tty0"));
        tree.setActiveTerminal(QStringLiteral("tty3"));
        break;
    case Use::SecondConsole:
        tree.setConsole(QStringLiteral("ttyS8 ttyS9"));
        break;
    case Use::OtherPortIsConsole:
        tree.setConsole(QStringLiteral("ttyS8 tty0"));
        tree.setActiveTerminal(QStringLiteral("ttyS8"));
        break;
    case Use::GettyLine:
        tree.addProcess(4242, QStringLiteral("agetty"), port.slavePath());
        break;
    case Use::OpenInProgram:
        tree.addProcess(4343, QStringLiteral("data (logger)"));
        tree.addOpenFile(4343, 7, port.slavePath());
        break;
    case Use::ContainerGetty:
        tree.setPseudoTerminalDriver(port.slavePath());
        tree.addProcess(4646, QStringLiteral("agetty"), port.slavePath());
        break;
    case Use::OpenInProgramOnPty:
        tree.setPseudoTerminalDriver(port.slavePath());
        tree.addProcess(4747, QStringLiteral("screen"));
        tree.addOpenFile(4747, 4, port.slavePath());
        break;
    case Use::FarEndOfLine:
        tree.addProcess(4444, QStringLiteral("tarsel-sim"));
        tree.addOpenFile(4444, 5, port.slavePath());
        tree.addPtyMaster(4444, 6, port.slavePath());
        break;
    case Use::OwnProcess: {
        const qint64 self = QCoreApplication::applicationPid();
        tree.addProcess(self, QStringLiteral("tst_portguard"), port.slavePath());
        tree.addOpenFile(self, 9, port.slavePath());
        break;
    }
    }

    QTemporaryDir links;
    QString name = port.slavePath();
    if (throughLink) {
        name = links.filePath(QStringLiteral("by-id-usb-adapter"));
        QVERIFY(QFile::link(port.slavePath(), name));
    }
    const PortGuard guard({tree.sysfs(), tree.procfs()});
    const PortProblems problems = guard.check({{name, PortCatalog::deviceOf(name)}});
    if (expectedKind < 0) {
        QVERIFY2(problems.isEmpty(), qPrintable(problems.value(0).holder));
        return;
    }
    QCOMPARE(problems.size(), 1);
    QCOMPARE(problems.first().port, name);
    QCOMPARE(int(problems.first().kind), expectedKind);
    QCOMPARE(problems.first().holder, expectedHolder);
}

// Where the system has no such trees (another kernel, a container without /proc), nothing is
// guarded and the search works as before.
void TestPortGuard::missingTreesGuardNothing()
{
    PseudoTerminal port;
    QVERIFY(port.isValid());
    QTemporaryDir empty;
    const PortGuard guard(
        {empty.filePath(QStringLiteral("sys")), empty.filePath(QStringLiteral("proc"))});
    QVERIFY(guard.check({{port.slavePath(), PortCatalog::deviceOf(port.slavePath())}}).isEmpty());
}

// /dev/null is open in every shell, yet nobody's line: a device that is no terminal is left to the
// open, which says what it is.
void TestPortGuard::onlyTerminalsAreHeld()
{
    PseudoTerminal port;
    QVERIFY(port.isValid());
    FakeSystemTree tree;
    QVERIFY(tree.isValid());
    tree.addTty(QStringLiteral("ttyS9"), port.slavePath());
    tree.addProcess(4545, QStringLiteral("bash"));
    tree.addOpenFile(4545, 0, QStringLiteral("/dev/null"));
    tree.addOpenFile(4545, 3, port.slavePath());
    const PortGuard guard({tree.sysfs(), tree.procfs()});
    const QString null = QStringLiteral("/dev/null");
    const PortProblems problems
        = guard.check({{null, PortCatalog::deviceOf(null)},
                       {port.slavePath(), PortCatalog::deviceOf(port.slavePath())}});
    QCOMPARE(problems.size(), 1);
    QCOMPARE(problems.first().port, port.slavePath());
    QCOMPARE(problems.first().kind, PortProblem::HeldByProgram);
}

QTEST_GUILESS_MAIN(TestPortGuard)
#include "tst_portguard.moc"
