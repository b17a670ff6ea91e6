// Every tarselctl command that names a port leaves the kernel's console and a line another program
// holds unopened, as the search does: nothing is written to the port, and the command says why
// (check as the plugin's UNKNOWN). The system is a made-up /sys and /proc around a real
// pseudo-terminal whose master the test watches.

#include "CtlRun.h"
#include "FakeSystemTree.h"
#include "FirmwareImage.h"
#include "PseudoTerminal.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

namespace {

enum class Use {
    Free, // nobody uses it: the command probes it
    Console, // the kernel's console
    Held, // another program has it open
};

} // namespace

Q_DECLARE_METATYPE(Use)

class TestCtlGuard : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void namedPortsAreGuarded_data();
    void namedPortsAreGuarded();
};

void TestCtlGuard::namedPortsAreGuarded_data()
{
    QTest::addColumn<QStringList>("command"); // PORT and FILE stand for the port and a file
    QTest::addColumn<Use>("use");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("written");
    QTest::addColumn<QString>("says"); // in the status line for check, on standard error otherwise

    const QString console = QString::fromUtf8("консоль ядра — не опрашивается");
    const QString held = QString::fromUtf8("занят другой программой (screen, PID 4747)");
    const std::pair<const char *, QStringList> commands[] = {
        {"check", {QStringLiteral("check"), QStringLiteral("PORT")}},
        {"info", {QStringLiteral("info"), QStringLiteral("PORT")}},
        {"watch", {QStringLiteral("watch"), QStringLiteral("PORT")}},
        {"set",
         {QStringLiteral("set"), QStringLiteral("PORT"), QStringLiteral("0"),
          QStringLiteral("frequency=101.7")}},
        {"backup", {QStringLiteral("backup"), QStringLiteral("PORT"), QStringLiteral("FILE")}},
        {"restore", {QStringLiteral("restore"), QStringLiteral("PORT"), QStringLiteral("FILE")}},
        {"update-firmware",
         {QStringLiteral("update-firmware"), QStringLiteral("PORT"), QStringLiteral("FILE")}},
        {"update-firmware --recover",
         {QStringLiteral("update-firmware"), QStringLiteral("--recover"), QStringLiteral("PORT"),
          QStringLiteral("FILE")}},
    };
    for (const auto &command : commands) {
        QTest::addRow("%s on the console", command.first)
            << command.second << Use::Console << 3 << false << console;
        QTest::addRow("%s on a held line", command.first)
            << command.second << Use::Held << 3 << false << held;
    }
    // The same system with the port free: the commands do write to it, and the test sees it.
    QTest::newRow("check on a free port")
        << QStringList {QStringLiteral("check"), QStringLiteral("PORT")} << Use::Free << 2 << true
        << QString::fromUtf8("не отвечает");
    QTest::newRow("update-firmware --recover on a free port")
        << QStringList {QStringLiteral("update-firmware"), QStringLiteral("--recover"),
                        QStringLiteral("PORT"), QStringLiteral("FILE")}
        << Use::Free << 3 << true << QString::fromUtf8("не отвечает");
}

void TestCtlGuard::namedPortsAreGuarded()
{
    QFETCH(QStringList, command);
    QFETCH(Use, use);
    QFETCH(int, exitCode);
    QFETCH(bool, written);
    QFETCH(QString, says);

    PseudoTerminal port;
    PseudoTerminal other;
    QVERIFY(port.isValid() && other.isValid());
    FakeSystemTree tree;
    QVERIFY(tree.isValid());
    tree.addTty(QStringLiteral("ttyS9"), port.slavePath());
    tree.addTty(QStringLiteral("ttyS8"), other.slavePath());
    tree.setPseudoTerminalDriver(port.slavePath());
    tree.setConsole(QStringLiteral("ttyS8"));
    tree.addProcess(100, QStringLiteral("agetty"), other.slavePath());
    switch (use) {
    case Use::Free:
        break;
    case Use::Console:
        tree.setConsole(QStringLiteral("ttyS9"));
        break;
    case Use::Held:
        tree.addProcess(4747, QStringLiteral("screen"));
        tree.addOpenFile(4747, 4, port.slavePath());
        break;
    }

    QTemporaryDir work;
    // A firmware file for this hardware, and a backup to restore: only the port stands in the way.
    const bool firmware = command.constFirst() == QLatin1String("update-firmware");
    const QString file
        = work.filePath(firmware ? QStringLiteral("new.bsk") : QStringLiteral("file"));
    if (firmware) {
        Sim::FirmwareImage image = Sim::FirmwareImage::generate(8, 136, 0x1300);
        image.compatibleRevisions = {1};
        QVERIFY(image.write(file));
    } else if (command.constFirst() == QLatin1String("restore")) {
        QFile backup(file);
        QVERIFY(backup.open(QIODevice::WriteOnly) && backup.write("<tarsel/>\n") > 0);
    }
    for (QString &argument : command) {
        if (argument == QLatin1String("PORT"))
            argument = port.slavePath();
        else if (argument == QLatin1String("FILE"))
            argument = file;
    }

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TARSEL_SYSFS_ROOT"), tree.sysfs());
    environment.insert(QStringLiteral("TARSEL_PROCFS_ROOT"), tree.procfs());
    const CtlResult result = runCtl(onlyPorts({}) << command, work.path(), 20000, environment);
    QVERIFY(result.finished);
    const QByteArray sent = port.readAvailable();
    QVERIFY2(sent.isEmpty() != written, qPrintable(sent.toHex() + '\n' + result.err));
    if (command.constFirst() == QLatin1String("check")) {
        QCOMPARE(result.outLines().size(), 1);
        const QString line = result.outLines().constFirst();
        QVERIFY2(line.startsWith(exitCode == 3 ? QLatin1String("TARSEL UNKNOWN - ")
                                               : QLatin1String("TARSEL CRITICAL - ")),
                 qPrintable(line));
        QVERIFY2(line.contains(says), qPrintable(line));
    } else {
        QVERIFY2(result.err.contains(says), qPrintable(result.err));
        if (!written)
            QCOMPARE(result.err.trimmed(), QStringLiteral("%1: %2").arg(port.slavePath(), says));
    }
    QCOMPARE(result.exitCode, exitCode);
}

QTEST_GUILESS_MAIN(TestCtlGuard)
#include "tst_ctlguard.moc"
