// tarselctl's frame, list and info through the real executable against simulated chassis.

#include "CtlRun.h"
#include "FakeSystemTree.h"
#include "SimulatedChassis.h"

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <memory>

using Sim::ChassisSetup;
using Sim::SimulatedChassis;
using Sim::SlotSetup;

namespace {

std::unique_ptr<SimulatedChassis> tarselX()
{
    ChassisSetup setup = ChassisSetup::blank(Sim::Model::TarselX);
    setup.serialNumber = 12345;
    setup.firmwareVersion = 0x1203;
    // The first argument is the frequency in kHz: 175250 is printed as 175.25 MHz, channel 6, and
    // given in JSON as 175250.
    setup.slots[0] = SlotSetup::vomarX(175250, 70, 60);
    setup.slots[3] = SlotSetup::vomarR(101700);
    setup.slots[4] = SlotSetup::vomarX(191250);
    // The module keeps its type while it does not answer. Slot 4 therefore still reads Vomar-X
    // with the state "Не отвечает", and differs from slot 5, which has no module at all.
    setup.slots[4].notResponding = true;
    setup.slots[10] = SlotSetup::vomar(49750, 1);
    setup.controlModule = 3;
    return std::make_unique<SimulatedChassis>(setup);
}

// The smaller model: serial 42 is shown as 00042 without a PSN prefix, and no firmware version is
// set because its info prints none. The level 2 given to slot 2 comes out as "Высокий уровень
// (5)".
std::unique_ptr<SimulatedChassis> tarsel()
{
    ChassisSetup setup = ChassisSetup::blank(Sim::Model::Tarsel);
    setup.serialNumber = 42;
    setup.slots[2] = SlotSetup::vomar(59250, 2);
    return std::make_unique<SimulatedChassis>(setup);
}

// Cells of a table line: columns are separated by at least two spaces.
QStringList cells(const QString &line)
{
    // A single space stays inside a cell, so "Серийный номер" and "Стойка 3" remain whole. Padding
    // left at the end of a line would give one more, empty cell and fail the comparisons.
    return line.split(QRegularExpression(QStringLiteral(" {2,}")));
}

QString lineStartingWith(const QStringList &lines, const QString &start)
{
    // The space after the start keeps "1" from matching the row "10/A". The first match wins.
    for (const QString &line : lines)
        if (line.startsWith(start + QLatin1Char(' ')))
            return line;
    // An empty line gives a single empty cell, so a missing row fails the comparison of its cells
    // and does not crash the test.
    return QString();
}

// Writes a names file that knows the Tarsel-X of tarselX() and no other device, so a Tarsel read
// with the same directory has no name. The directory must then be passed to runCtl as its second
// argument.
void writeNames(const QString &directory)
{
    // The file is closed when this object goes out of scope at the end of the function, so its
    // text is on disk before tarselctl starts.
    QFile file(directory + QStringLiteral("/devices.xml"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<devices>\n"
               "<device type=\"Tarsel-X\" serial=\"PSN000012345\">Стойка 3</device>\n"
               "</devices>\n");
}

} // namespace

// Qt Test runs each private slot as a test of its own. The tests share no fixture: each one
// creates the chassis and directories it needs, and they disappear when it returns.
class TestCtlRead : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A slot whose name ends in _data is not a test. It runs before the test of the same name,
    // which is then called once for each row it added.
    void commandLine_data();
    void commandLine();
    void listsChassisInPortOrder();
    void listsAsJsonArray();
    void listWithoutChassisSaysSo();
    void listOffersEachDeviceOnce();
    void listSaysWhyPortsAreLeftAlone();
    void excludedPortsAreNeverOpened_data();
    void excludedPortsAreNeverOpened();
    void infoPrintsIdentityAndSlots_data();
    void infoPrintsIdentityAndSlots();
    void infoOfTarselHasNoLevelColumn();
    void infoAsJson();
    void infoWithoutChassis_data();
    void infoWithoutChassis();
};

// An empty outText or errText is itself an expectation: commandLine() then requires that stream to
// be completely empty. Help and version write to the output and exit with 0, while wrong usage
// writes to the error stream alone and exits with 2.
void TestCtlRead::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("outText");
    QTest::addColumn<QString>("errText");

    QTest::newRow("help lists commands and exit codes")
        << QStringList {QStringLiteral("--help")} << 0 << QStringLiteral("Коды завершения")
        << QString();
    QTest::newRow("version") << QStringList {QStringLiteral("--version")} << 0
                             << QStringLiteral("tarselctl 3.1.4") << QString();
    QTest::newRow("short version, as the window's")
        << QStringList {QStringLiteral("-v")} << 0 << QStringLiteral("tarselctl 3.1.4")
        << QString();
    // The text includes the run of spaces between the option and its description, so the column
    // layout of the help is checked along with its words.
    QTest::newRow("help of one command")
        << QStringList {QStringLiteral("help"), QStringLiteral("restore")} << 0
        << QStringLiteral("--dry-run            restore:") << QString();
    QTest::newRow("a command's --help")
        << QStringList {QStringLiteral("update-firmware"), QStringLiteral("--help")} << 0
        << QStringLiteral("update-firmware --recover ПОРТ ФАЙЛ") << QString();
    QTest::newRow("help of an unknown command")
        << QStringList {QStringLiteral("help"), QStringLiteral("reboot")} << 2 << QString()
        << QStringLiteral("Неизвестная команда: reboot");
    // The global option is valid by itself. What is missing is a command, and that is reported
    // before any port is tried.
    QTest::newRow("no command") << QStringList {QStringLiteral("--no-system-ports")} << 2
                                << QString() << QStringLiteral("Не указана команда");
    QTest::newRow("unknown command") << QStringList {QStringLiteral("reboot")} << 2 << QString()
                                     << QStringLiteral("Неизвестная команда: reboot");
    QTest::newRow("unknown option")
        << QStringList {QStringLiteral("list"), QStringLiteral("--colour")} << 2 << QString()
        << QStringLiteral("colour");
    QTest::newRow("info without a port") << QStringList {QStringLiteral("info")} << 2 << QString()
                                         << QStringLiteral("Неверное число аргументов");
    QTest::newRow("list with a port argument")
        << QStringList {QStringLiteral("list"), QStringLiteral("/dev/null")} << 2 << QString()
        << QStringLiteral("Неверное число аргументов");
    // The option exists, but belongs to restore. It is refused by name instead of being silently
    // ignored by list.
    QTest::newRow("option of another command")
        << QStringList {QStringLiteral("list"), QStringLiteral("--dry-run")} << 2 << QString()
        << QStringLiteral("--dry-run");
    QTest::newRow("unknown simulated model")
        << QStringList {QStringLiteral("--no-system-ports"), QStringLiteral("--simulate"),
                        QStringLiteral("tarselz"), QStringLiteral("list")}
        << 2 << QString() << QStringLiteral("tarselz");
}

void TestCtlRead::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, outText);
    QFETCH(QString, errText);

    const CtlResult result = runCtl(arguments);
    QVERIFY(result.finished);
    QCOMPARE(result.exitCode, exitCode);
    // The two streams are checked separately, so an error message that ends up in the output fails
    // the row even if its words are right.
    if (outText.isEmpty())
        QCOMPARE(result.out, QString());
    else
        QVERIFY2(result.out.contains(outText), qPrintable(result.out));
    if (errText.isEmpty())
        QCOMPARE(result.err, QString());
    else
        QVERIFY2(result.err.contains(errText), qPrintable(result.err));
}

// The ports that give no chassis are placed before and between the two that do. They must neither
// take a row nor upset the order, which is the order in which the ports were passed: t comes
// before x although x was created first.
void TestCtlRead::listsChassisInPortOrder()
{
    auto x = tarselX();
    auto t = tarsel();
    SimulatedChassis silent(Sim::Model::TarselX);
    silent.setSilent(true);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    writeNames(dir.path());

    const CtlResult result
        = runCtl(onlyPorts({silent.slavePath(), t->slavePath(),
                            dir.filePath(QStringLiteral("no-such-port")), x->slavePath()})
                     << QStringLiteral("list"),
                 dir.path());
    QVERIFY(result.finished);
    QCOMPARE(result.exitCode, 0);
    // With at least one chassis found, a silent or missing port is not worth a message.
    // listWithoutChassisSaysSo() covers the case where nothing is found.
    QCOMPARE(result.err, QString());
    const QStringList lines = result.outLines();
    // The heading and two rows. Checking the size first keeps the calls of at() below within
    // range.
    QCOMPARE(lines.size(), 3);
    // The parentheses around the list are needed because the preprocessor does not see braces as
    // grouping: without them the commas would split it into several macro arguments.
    QCOMPARE(cells(lines.at(0)),
             (QStringList {QStringLiteral("Порт"), QStringLiteral("Модель"),
                           QStringLiteral("Серийный номер"), QStringLiteral("Версия ПО"),
                           QStringLiteral("Имя устройства")}));
    // A missing firmware version is shown as "-", because another column follows it. A missing
    // name in the last column leaves no cell, hence four cells under five headings.
    QCOMPARE(cells(lines.at(1)),
             (QStringList {t->slavePath(), QStringLiteral("Tarsel"), QStringLiteral("00042"),
                           QStringLiteral("-")}));
    QCOMPARE(
        cells(lines.at(2)),
        (QStringList {x->slavePath(), QStringLiteral("Tarsel-X"), QStringLiteral("PSN000012345"),
                      QStringLiteral("1.2.0.3"), QStringLiteral("Стойка 3")}));
    // Looking names up stores nothing: the file is the one written above.
    QFile names(dir.filePath(QStringLiteral("devices.xml")));
    QVERIFY(names.open(QIODevice::ReadOnly));
    // The Tarsel is the chassis that the names file lacks, so its serial number is what would
    // appear if the search had added the devices it found.
    QVERIFY(!names.readAll().contains("00042"));
}

// The ports are passed in the opposite order to listsChassisInPortOrder(), and the objects must
// follow that order too.
void TestCtlRead::listsAsJsonArray()
{
    auto x = tarselX();
    auto t = tarsel();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    writeNames(dir.path());

    const CtlResult result = runCtl(onlyPorts({x->slavePath(), t->slavePath()})
                                        << QStringLiteral("list") << QStringLiteral("--json"),
                                    dir.path());
    QCOMPARE(result.exitCode, 0);
    // One JSON array, one object per chassis.
    QCOMPARE(result.outLines().size(), 1);
    // Text that is not valid JSON gives an empty array, which the size check then reports.
    const QJsonArray list = QJsonDocument::fromJson(result.out.toUtf8()).array();
    QCOMPARE(list.size(), 2);
    const QJsonObject first = list.at(0).toObject();
    QCOMPARE(first.value(QStringLiteral("port")).toString(), x->slavePath());
    QCOMPARE(first.value(QStringLiteral("model")).toString(), QStringLiteral("Tarsel-X"));
    QCOMPARE(first.value(QStringLiteral("serial")).toString(), QStringLiteral("PSN000012345"));
    QCOMPARE(first.value(QStringLiteral("firmware")).toString(), QStringLiteral("1.2.0.3"));
    QCOMPARE(first.value(QStringLiteral("name")).toString(), QStringLiteral("Стойка 3"));
    const QJsonObject second = list.at(1).toObject();
    QCOMPARE(second.value(QStringLiteral("serial")).toString(), QStringLiteral("00042"));
    // The key has to be there with the value null. For a key that is absent, value() returns an
    // undefined value, for which isNull() is false.
    QVERIFY(second.value(QStringLiteral("firmware")).isNull());
    QVERIFY(second.value(QStringLiteral("name")).isNull());
}

// Finding nothing has an exit code of its own, 3, apart from the 2 of wrong usage, so a script can
// tell the two. The output stays empty, without even the heading of the table.
void TestCtlRead::listWithoutChassisSaysSo()
{
    SimulatedChassis silent(Sim::Model::Tarsel);
    silent.setSilent(true);
    const CtlResult result = runCtl(onlyPorts({silent.slavePath()}) << QStringLiteral("list"));
    QCOMPARE(result.exitCode, 3);
    QCOMPARE(result.out, QString());
    QVERIFY2(result.err.contains(QStringLiteral("Устройства не найдены")), qPrintable(result.err));
}

// A chassis under its own path, a link to it and the link again: one probe, one row.
void TestCtlRead::listOffersEachDeviceOnce()
{
    auto x = tarselX();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString byId = dir.filePath(QStringLiteral("usb-adapter-if00-port0"));
    // The link points to the same terminal under another name, so comparing the port names as text
    // would not show that both are one device.
    QVERIFY(QFile::link(x->slavePath(), byId));

    const CtlResult result
        = runCtl(onlyPorts({x->slavePath(), byId, byId}) << QStringLiteral("list"), dir.path());
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.err, QString());
    const QStringList lines = result.outLines();
    // The heading and one row for three port arguments. The row shows the chassis' own path and
    // not the name of the link.
    QCOMPARE(lines.size(), 2);
    QCOMPARE(cells(lines.at(1)).value(0), x->slavePath());
}

// The kernel's console and a line a getty holds are never opened, and the report says why.
void TestCtlRead::listSaysWhyPortsAreLeftAlone()
{
    // Both chassis would answer if they were asked. That they are missing from the result can
    // therefore come only from the checks made before a port is used.
    auto console = tarselX();
    auto getty = tarsel();
    FakeSystemTree system;
    QVERIFY(system.isValid());
    // The fake system knows the simulated terminal as ttyS0 and names ttyS0 as the console. The
    // other terminal is held by a process called agetty, whose name and PID 4242 must appear in
    // the message.
    system.addTty(QStringLiteral("ttyS0"), console->slavePath());
    system.setConsole(QStringLiteral("ttyS0"));
    system.addProcess(4242, QStringLiteral("agetty"), getty->slavePath());
    // The variables direct tarselctl to the fake trees, so they have to be set before it is
    // started.
    qputenv("TARSEL_SYSFS_ROOT", system.sysfs().toLocal8Bit());
    qputenv("TARSEL_PROCFS_ROOT", system.procfs().toLocal8Bit());
    const CtlResult result
        = runCtl(onlyPorts({console->slavePath(), getty->slavePath()}) << QStringLiteral("list"));
    // They are removed before the first check. A failed check returns at once, and the variables
    // would then stay set for the tests that follow.
    qunsetenv("TARSEL_SYSFS_ROOT");
    qunsetenv("TARSEL_PROCFS_ROOT");

    QCOMPARE(result.exitCode, 3);
    // The messages are compared as whole lines, since contains() on a list looks for an equal
    // element. The port is named by its path, not as ttyS0.
    const QStringList errors = result.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY2(
        errors.contains(console->slavePath() + QStringLiteral(": консоль ядра — не опрашивается")),
        qPrintable(result.err));
    QVERIFY2(errors.contains(getty->slavePath()
                             + QStringLiteral(": занят другой программой (agetty, PID 4242)")),
             qPrintable(result.err));
    // The counters are on the chassis' side: not one request may have reached either of them.
    QCOMPARE(console->receivedCount(), 0);
    QCOMPARE(getty->receivedCount(), 0);
}

void TestCtlRead::excludedPortsAreNeverOpened_data()
{
    QTest::addColumn<bool>("inSettings");
    QTest::newRow("--exclude-port") << false;
    QTest::newRow("the window's list in settings.ini") << true;
}

// The same exclusion comes either from the command line or from the settings directory, and is
// tested against a search and against a port named outright. Neither may reach the chassis.
void TestCtlRead::excludedPortsAreNeverOpened()
{
    QFETCH(bool, inSettings);
    auto x = tarselX();
    auto t = tarsel();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QStringList exclusion;
    if (inSettings) {
        // The file is closed at the end of this block, before tarselctl reads the directory.
        QFile settings(dir.filePath(QStringLiteral("settings.ini")));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write("[ports]\nexclude=" + t->slavePath().toUtf8() + "\n");
    } else {
        exclusion << QStringLiteral("--exclude-port") << t->slavePath();
    }

    CtlResult result
        = runCtl(onlyPorts({t->slavePath(), x->slavePath()})
                     << exclusion << QStringLiteral("list") << QStringLiteral("--json"),
                 dir.path());
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.outLines().size(), 1);
    QVERIFY(result.out.contains(QStringLiteral("PSN000012345")));

    // Naming an excluded port does not override the exclusion. The command is refused as wrong
    // usage, with 2, and not reported as a chassis that was not found, with 3.
    result = runCtl(onlyPorts({}) << exclusion << QStringLiteral("info") << t->slavePath(),
                    dir.path());
    QCOMPARE(result.exitCode, 2);
    QVERIFY2(result.err.contains(QStringLiteral("исключен")), qPrintable(result.err));
    // Checked last so that it covers both runs, the list and the info.
    QCOMPARE(t->receivedCount(), 0);
}

void TestCtlRead::infoPrintsIdentityAndSlots_data()
{
    QTest::addColumn<bool>("bySerial");
    QTest::addColumn<QString>("serial");
    QTest::newRow("by port") << false << QString();
    QTest::newRow("by serial number") << true << QStringLiteral("PSN000012345");
    QTest::newRow("by serial number in lower case") << true << QStringLiteral("psn000012345");
}

// The target is a port or a serial number, and all rows must give the same report. The Tarsel is
// passed first, so a search by serial number has to go past a chassis that answers but is not the
// one wanted.
void TestCtlRead::infoPrintsIdentityAndSlots()
{
    QFETCH(bool, bySerial);
    QFETCH(QString, serial);
    auto x = tarselX();
    auto t = tarsel();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    writeNames(dir.path());

    const QString target = bySerial ? serial : x->slavePath();
    const CtlResult result
        = runCtl(onlyPorts({t->slavePath(), x->slavePath()}) << QStringLiteral("info") << target,
                 dir.path());
    QCOMPARE(result.exitCode, 0);
    const QStringList lines = result.outLines();
    // contains() compares complete lines, so a label with anything added to its value does not
    // pass.
    QVERIFY2(lines.contains(QStringLiteral("Порт: %1").arg(x->slavePath())),
             qPrintable(result.out));
    QVERIFY(lines.contains(QStringLiteral("Модель устройства: Tarsel-X")));
    QVERIFY(lines.contains(QStringLiteral("Имя устройства: Стойка 3")));
    QVERIFY(lines.contains(QStringLiteral("Серийный номер: PSN000012345")));
    QVERIFY(lines.contains(QStringLiteral("Версия ПО: 1.2.0.3")));
    QVERIFY(lines.contains(QStringLiteral("Управляющий модуль: 3")));
    QCOMPARE(
        cells(lineStartingWith(lines, QStringLiteral("Слот"))),
        (QStringList {QStringLiteral("Слот"), QStringLiteral("Тип"), QStringLiteral("Состояние"),
                      QStringLiteral("Частота, МГц"), QStringLiteral("Канал"),
                      QStringLiteral("Диагностика"), QStringLiteral("Оценка уровня сигнала"),
                      QStringLiteral("Уровень сигнала, дБмкВ")}));
    // Slot 0 fills all eight columns. Its frequency of 175250 kHz loses the trailing zero and
    // reads 175.25.
    QCOMPARE(cells(lineStartingWith(lines, QStringLiteral("0"))),
             (QStringList {QStringLiteral("0"), QStringLiteral("Vomar-X"), QStringLiteral("Норма"),
                           QStringLiteral("175.25"), QStringLiteral("6"), QStringLiteral("Вкл"),
                           QStringLiteral("Нормальный уровень (4)"), QStringLiteral("76")}));
    // Only the type and the state matter for a module that does not answer, so the cells after
    // them are left out of the comparison.
    QCOMPARE(cells(lineStartingWith(lines, QStringLiteral("4"))).mid(0, 3),
             (QStringList {QStringLiteral("4"), QStringLiteral("Vomar-X"),
                           QStringLiteral("Не отвечает")}));
    // An empty slot still has its row, but the row ends after the state.
    QCOMPARE(cells(lineStartingWith(lines, QStringLiteral("5"))),
             (QStringList {QStringLiteral("5"), QStringLiteral("-"), QStringLiteral("Пусто")}));
    // Slots from 10 on carry their hexadecimal digit as well: 10/A up to 15/F. A Vomar has an
    // estimate but no measured level, hence "-" in the last column.
    QCOMPARE(cells(lineStartingWith(lines, QStringLiteral("10/A"))),
             (QStringList {QStringLiteral("10/A"), QStringLiteral("Vomar"), QStringLiteral("Норма"),
                           QStringLiteral("49.75"), QStringLiteral("1"), QStringLiteral("Вкл"),
                           QStringLiteral("Нормальный уровень (3)"), QStringLiteral("-")}));
    // The last of the sixteen slots is empty and must be listed all the same.
    QVERIFY(!lineStartingWith(lines, QStringLiteral("15/F")).isEmpty());
}

// The lines and the column that a Tarsel has no values for are left out altogether instead of
// being printed empty.
void TestCtlRead::infoOfTarselHasNoLevelColumn()
{
    auto t = tarsel();
    const CtlResult result
        = runCtl(onlyPorts({t->slavePath()}) << QStringLiteral("info") << QStringLiteral("00042"));
    QCOMPARE(result.exitCode, 0);
    const QStringList lines = result.outLines();
    QVERIFY(lines.contains(QStringLiteral("Модель устройства: Tarsel")));
    QVERIFY(!result.out.contains(QStringLiteral("Версия ПО")));
    QVERIFY(!result.out.contains(QStringLiteral("Имя устройства")));
    // One column fewer than the eight of a Tarsel-X: the level in dBµV is missing, and the row
    // below has seven cells to match.
    QCOMPARE(cells(lineStartingWith(lines, QStringLiteral("Слот"))).size(), 7);
    QCOMPARE(cells(lineStartingWith(lines, QStringLiteral("2"))),
             (QStringList {QStringLiteral("2"), QStringLiteral("Vomar"), QStringLiteral("Норма"),
                           QStringLiteral("59.25"), QStringLiteral("2"), QStringLiteral("Вкл"),
                           QStringLiteral("Высокий уровень (5)")}));
}

// Slots are found by their index in the array, so empty slots must be present too: slot 4 is
// element 4.
void TestCtlRead::infoAsJson()
{
    auto x = tarselX();
    const CtlResult result = runCtl(onlyPorts({}) << QStringLiteral("info") << x->slavePath()
                                                  << QStringLiteral("--json"));
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.outLines().size(), 1);
    const QJsonObject info = QJsonDocument::fromJson(result.out.toUtf8()).object();
    QCOMPARE(info.value(QStringLiteral("serial")).toString(), QStringLiteral("PSN000012345"));
    QCOMPARE(info.value(QStringLiteral("firmware")).toString(), QStringLiteral("1.2.0.3"));
    QCOMPARE(info.value(QStringLiteral("controlModule")).toInt(), 3);
    const QJsonArray slots = info.value(QStringLiteral("slots")).toArray();
    QCOMPARE(slots.size(), 16);
    const QJsonObject first = slots.at(0).toObject();
    // Stable identifiers for scripts, the display text beside them.
    QCOMPARE(first.value(QStringLiteral("type")).toString(), QStringLiteral("VomarX"));
    QCOMPARE(first.value(QStringLiteral("typeText")).toString(), QStringLiteral("Vomar-X"));
    QCOMPARE(first.value(QStringLiteral("state")).toString(), QStringLiteral("normal"));
    QCOMPARE(first.value(QStringLiteral("levelEstimate")).toString(), QStringLiteral("normal"));
    QCOMPARE(first.value(QStringLiteral("levelEstimateText")).toString(),
             QStringLiteral("Нормальный уровень (4)"));
    QCOMPARE(first.value(QStringLiteral("frequencyKHz")).toInt(), 175250);
    // Every value set can change.
    QCOMPARE(first.value(QStringLiteral("diagnostic")).toBool(), true);
    // The type is checked, not the value. Qt reports a JSON number as a double, whole numbers
    // included.
    QVERIFY(first.value(QStringLiteral("threshold")).isDouble());
    QCOMPARE(first.value(QStringLiteral("video")).toString(), QStringLiteral("DK"));
    QCOMPARE(first.value(QStringLiteral("sound")).toString(), QStringLiteral("NICAM"));
    const QJsonObject radio = slots.at(3).toObject();
    QCOMPARE(radio.value(QStringLiteral("type")).toString(), QStringLiteral("VomarR"));
    QCOMPARE(radio.value(QStringLiteral("volume")).toInt(), 8);
    // isBool() is also false for a missing key, so this requires the fields to exist without
    // fixing their values.
    QVERIFY(radio.value(QStringLiteral("rds")).isBool());
    QVERIFY(radio.value(QStringLiteral("stereo")).isBool());
    QVERIFY(info.value(QStringLiteral("latchedErrors")).isArray());
    QCOMPARE(first.value(QStringLiteral("signalLevel")).toInt(), 76);
    QCOMPARE(first.value(QStringLiteral("errors")).toBool(), false);
    const QJsonObject failing = slots.at(4).toObject();
    QCOMPARE(failing.value(QStringLiteral("state")).toString(), QStringLiteral("notResponding"));
    QCOMPARE(failing.value(QStringLiteral("stateText")).toString(), QStringLiteral("Не отвечает"));
    QCOMPARE(failing.value(QStringLiteral("errors")).toBool(), true);
    const QJsonObject empty = slots.at(5).toObject();
    QCOMPARE(empty.value(QStringLiteral("type")).toString(), QStringLiteral("EmptyModule"));
    QCOMPARE(empty.value(QStringLiteral("typeText")).toString(), QStringLiteral("-"));
    // An empty slot lacks the key itself, unlike the null that list gives for an unknown name or
    // firmware version.
    QVERIFY(!empty.contains(QStringLiteral("frequencyKHz")));
}

void TestCtlRead::infoWithoutChassis_data()
{
    QTest::addColumn<bool>("bySerial");
    QTest::addColumn<QString>("message");
    QTest::newRow("silent port") << false << QStringLiteral("не найдено");
    QTest::newRow("serial number nobody has") << true << QStringLiteral("PSN000099999");
}

// A working chassis is among the ports in both rows. It must not be shown in place of the one
// asked for, so the output has to be empty.
void TestCtlRead::infoWithoutChassis()
{
    QFETCH(bool, bySerial);
    QFETCH(QString, message);
    auto x = tarselX();
    SimulatedChassis silent(Sim::Model::TarselX);
    silent.setSilent(true);

    const QString target = bySerial ? QStringLiteral("PSN000099999") : silent.slavePath();
    const CtlResult result = runCtl(onlyPorts({x->slavePath(), silent.slavePath()})
                                    << QStringLiteral("info") << target);
    QCOMPARE(result.exitCode, 3);
    QCOMPARE(result.out, QString());
    QVERIFY2(result.err.contains(message), qPrintable(result.err));
}

// Runs the tests without a graphical application, so no display is needed. The include below
// brings in the code moc generates, which is required because the class is declared in a source
// file.
QTEST_GUILESS_MAIN(TestCtlRead)
#include "tst_ctlread.moc"
