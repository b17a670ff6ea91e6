// The tarsel-sim command-line tool: firmware files, chassis side by side, commands on its input.

#include "FirmwareImage.h"
#include "SimPort.h"
#include "Wire.h"

#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using namespace Sim;

namespace {

// SIM_TOOL has to expand to a string literal, the path of the program under test.
const QString Tool = QStringLiteral(SIM_TOOL);

// Builds binary frames from ints, so 0xA5 can be written plainly: as a char in a braced list it
// would be a narrowing error where char is signed. Each value is cut to its low eight bits.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

} // namespace

class TestSimTool : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void writesFirmwareFile();
    void runsBothModelsAndTakesCommands();
    void malformedSetupFileNamesTheLine();
    void tarselRefusesWhatItLacks_data();
    void tarselRefusesWhatItLacks();
    void tarselSetupRefusesWhatItLacks();
};

// The tool ends by itself in this mode, so the test waits for the exit without sending quit, and
// then reads the file back through FirmwareImage rather than comparing raw bytes.
void TestSimTool::writesFirmwareFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("demo.bsk"));
    QProcess tool;
    tool.start(Tool,
               {QStringLiteral("--write-firmware"), path, QStringLiteral("--blocks"),
                QStringLiteral("5"), QStringLiteral("--block-size"), QStringLiteral("136"),
                QStringLiteral("--version"), QStringLiteral("1.4.2.0"),
                QStringLiteral("--revisions"), QStringLiteral("1,2")});
    QVERIFY(tool.waitForFinished(10000));
    QCOMPARE(tool.exitCode(), 0);
    FirmwareImage image;
    QString error;
    QVERIFY2(FirmwareImage::read(path, &image, &error), qPrintable(error));
    QCOMPARE(image.blockCount(), 5);
    QCOMPARE(image.blockSize, 136);
    QCOMPARE(image.version(), quint16(0x1420));
    QCOMPARE(image.compatibleRevisions, (QList<quint8> {1, 2}));
}

// Drives the tool from both sides at once: commands go in on its standard input, while SimPort
// opens the serial paths the tool prints at its start.
void TestSimTool::runsBothModelsAndTakesCommands()
{
    QProcess tool;
    tool.start(Tool,
               {QStringLiteral("--chassis"), QStringLiteral("tarsel,tarselx"),
                QStringLiteral("--living"), QStringLiteral("off")});
    QVERIFY(tool.waitForStarted());
    QByteArray listing;
    // The condition is evaluated again and again, and each read empties the pipe, so the pieces
    // are added up. Two line ends mean that both chassis have been listed.
    QTRY_VERIFY((listing += tool.readAllStandardOutput()).count('\n') >= 2);
    // Captures the chassis number, the model and the port path. For "Tarsel-X" the first
    // alternative fails on the space that must follow it, so the match falls back to the second.
    // The multiline option lets ^ match at the start of each line.
    const QRegularExpression line(QStringLiteral("^(\\d): (Tarsel|Tarsel-X) .* on (\\S+),"),
                                  QRegularExpression::MultilineOption);
    auto match = line.globalMatch(QString::fromUtf8(listing));
    QStringList models;
    QStringList paths;
    while (match.hasNext()) {
        const auto m = match.next();
        models << m.captured(2);
        paths << m.captured(3);
    }
    // Has to stay ahead of the paths.at() calls below: it ends the test unless exactly two lines
    // matched.
    QCOMPARE(models, (QStringList {QStringLiteral("Tarsel"), QStringLiteral("Tarsel-X")}));

    SimPort tarsel(paths.at(0));
    SimPort tarselX(paths.at(1));
    // An answer is two bytes longer than its length byte says: 0x04 makes the 6 bytes asked for
    // here, 0x0C the 14 asked of the Tarsel-X. Only the start, length and command bytes are
    // compared.
    QCOMPARE(tarsel.ask(Wire::frame(Wire::Command::Identify), 6).left(3),
             bytes({0xA5, 0x04, 0x04}));
    QCOMPARE(tarselX.ask(Wire::frame(Wire::Command::Identify), 14).left(3),
             bytes({0xA5, 0x0C, 0x04}));

    // The leading 1 picks the chassis. Commands are answered in order, so once the answer to
    // "list" is seen, the status set before it is in force and the port can be asked.
    tool.write("1 status 2\n1 list\n");
    QByteArray answer;
    QTRY_VERIFY((answer += tool.readAllStandardOutput()).contains("Tarsel-X"));
    // The request names module 1, but the answer must carry the 2 set on the tool's input.
    QCOMPARE(tarselX.ask(Wire::frame(Wire::Command::SetControlModule, bytes({1})), 5),
             Wire::frame(Wire::Command::SetControlModule, bytes({2})));

    tool.write("0 unplug\n");
    QSerialPort &port = tarsel.serial();
    // The comma expression lets the port work for up to 50 ms, drops that result and then looks at
    // the error. Either error code counts as the unplugging. The outer parentheses keep the macro
    // from taking the comma as an argument separator.
    QTRY_VERIFY_WITH_TIMEOUT(
        (port.waitForReadyRead(50),
         port.error() == QSerialPort::ReadError || port.error() == QSerialPort::ResourceError),
        3000);
    tool.write("quit\n");
    QVERIFY(tool.waitForFinished(5000));
    QCOMPARE(tool.exitCode(), 0);
}

void TestSimTool::malformedSetupFileNamesTheLine()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("bad.ini"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[chassis]\nmodel = tarselx\n[slot 2]\nvolume = 99\n");
    // Closing writes out the buffered text; the tool would otherwise find the file empty or cut
    // short.
    file.close();
    QProcess tool;
    tool.start(Tool, {QStringLiteral("--config"), path});
    QVERIFY(tool.waitForFinished(10000));
    QCOMPARE(tool.exitCode(), 1);
    const QString error = QString::fromUtf8(tool.readAllStandardError());
    QVERIFY2(error.contains(path + QStringLiteral(":4: 99 is outside 0-15")), qPrintable(error));
}

void TestSimTool::tarselRefusesWhatItLacks_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("refused"); // by chassis 0, a Tarsel; chassis 1 is a Tarsel-X
    // A command without a leading number goes to chassis 0. In the last row the first 1 is the
    // chassis and the second the slot.
    QTest::newRow("module not responding") << QStringLiteral("notresp 1 on") << true;
    QTest::newRow("PLL failure") << QStringLiteral("pll 1 on") << true;
    QTest::newRow("slot failure") << QStringLiteral("slotfail 1 on") << true;
    QTest::newRow("module replaced") << QStringLiteral("replaced 1 on") << true;
    QTest::newRow("RDS") << QStringLiteral("rds 1 on") << true;
    QTest::newRow("threshold") << QStringLiteral("threshold 1 40") << true;
    QTest::newRow("firmware version") << QStringLiteral("firmware 1.4.0.0") << true;
    QTest::newRow("boot loader fault") << QStringLiteral("boot abort") << true;
    QTest::newRow("a Tarsel has levels") << QStringLiteral("level 1 2") << false;
    QTest::newRow("the Tarsel-X has faults") << QStringLiteral("1 notresp 1 on") << false;
}

// A Tarsel reports a module's presence, diagnostics and level only: a fault switched on there
// would change nothing, so the tool says so instead of taking it silently.
void TestSimTool::tarselRefusesWhatItLacks()
{
    QFETCH(QString, command);
    QFETCH(bool, refused);
    QProcess tool;
    tool.start(Tool,
               {QStringLiteral("--chassis"), QStringLiteral("tarsel,tarselx"),
                QStringLiteral("--living"), QStringLiteral("off")});
    QVERIFY(tool.waitForStarted());
    QByteArray output;
    QTRY_VERIFY((output += tool.readAllStandardOutput()).count('\n') >= 2);
    // The listing printed at the start already holds "1: Tarsel-X"; left in place, it would end
    // the wait below before the command was answered.
    output.clear();
    // "list" after the command: its answer marks the end of what the command printed.
    tool.write(command.toUtf8() + "\nlist\n");
    QTRY_VERIFY((output += tool.readAllStandardOutput()).contains("1: Tarsel-X"));
    const QString text = QString::fromUtf8(output);
    // Compared in both directions: a row with false fails if the refusal does appear.
    QCOMPARE(text.contains(QStringLiteral("? a Tarsel ")), refused);
    QVERIFY2(!text.contains(QStringLiteral("help lists the commands")), qPrintable(text));
    tool.write("quit\n");
    QVERIFY(tool.waitForFinished(5000));
}

void TestSimTool::tarselSetupRefusesWhatItLacks()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("tarsel.ini"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[chassis]\nmodel = tarsel\n[slot 1]\ntype = vomar\npll-failure = on\n");
    file.close();
    QProcess tool;
    tool.start(Tool, {QStringLiteral("--config"), path});
    QVERIFY(tool.waitForFinished(10000));
    QCOMPARE(tool.exitCode(), 1);
    const QString error = QString::fromUtf8(tool.readAllStandardError());
    QVERIFY2(error.contains(path + QStringLiteral(":5: a Tarsel has no \"pll-failure\"")),
             qPrintable(error));
}

// QProcess and the serial port need an application object, but no windows are made, so a
// QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestSimTool)
#include "tst_simtool.moc"
