/*
 * Runs EventLog on chassis built in memory, lets it write real files under a temporary folder and
 * compares those files line by line. A test sets up a LogFixture, gives the device a
 * configuration, calls start() and then changes the device's errors or levels; the log follows the
 * device and adds the lines. Tests about the current day leave the log its own clock and check
 * stamps against today(), while those about midnight or earlier days give it a clock they move by
 * hand. Failures to open a file arrive through handlers and are collected for comparison.
 */
#include "AlarmHistoryReader.h"
#include "Device.h"
#include "EventLog.h"
#include "Module.h"
#include "ModuleFabric.h"
#include "TextEncoding.h"
#include "UpdateDeviceInfoResponse.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QScopeGuard>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <memory>
#include <time.h>

namespace {

// One call of a handler. The folder notices are collected in the same type as the warnings.
struct Warning
{
    QString title;
    QString text;
};

// Builds a configuration from pairs of slot and module type number. In the expected lines type 1
// reads as Vomar, 2 as Vomar-X, 3 as Vomar-R and 12 as unknown. Slots left out are not marked
// present, and the log does not list them. The slot indexes the array directly, so it must be a
// valid one.
DeviceConfig configOf(std::initializer_list<std::pair<int, int>> slotTypes)
{
    DeviceConfig config;
    for (const auto &[slot, type] : slotTypes) {
        config.slots[slot].setModuleType(quint8(type));
        config.slots[slot].setModulePresent(true);
        config.slots[slot].setFrequency(type == 3 ? 100000 : 175250);
    }
    return config;
}

// A chassis with its event log writing under a temporary base directory; warnings are collected
// instead of shown.
struct LogFixture
{
    // Leaves the log configured but not started, so a test can set the modules, the clock or
    // another base first. The handler captures this: the fixture has to stay where it was built.
    LogFixture(SearchDevice::DeviceType model, quint32 serial, const QString &base)
        : device(std::make_shared<ModuleFabric>(), model)
    {
        DeviceInfo info;
        info.serialNumber = serial;
        info.firmwareVersion = 0x1203;
        device.setInfo(info);
        device.setName(QStringLiteral("Новое устройство #1"));
        log = std::make_unique<EventLog>(&device);
        log->setBaseDirectory(base);
        log->setWarningHandler([this](const QString &title, const QString &text) {
            warnings.push_back({title, text});
        });
    }

    // Declared before the log, which holds a pointer to it: members are destroyed in reverse
    // order, so the log goes first.
    Device device;
    std::unique_ptr<EventLog> log;
    std::vector<Warning> warnings;
};

// The date as file names and time stamps spell it, for tests that leave the log on its own clock.
QString today()
{
    return QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
}

// The messages of a log file, each line checked for its time stamp.
QStringList messages(const QString &path)
{
    QFile file(path);
    // Problems come back as a single marked entry instead of a failed check, so the caller's
    // QCOMPARE stops the test and prints the cause.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {QStringLiteral("<no file %1>").arg(path)};
    // The first group is the date, compared with today() below; the second is the message that is
    // returned. Minutes and seconds must lie between 00 and 59.
    static const QRegularExpression line(
        QStringLiteral(R"(^\[(\d\d\.\d\d\.\d{4}) \d\d:[0-5]\d:[0-5]\d\]: (.*)$)"));
    QStringList out;
    QTextStream stream(&file);
    // The messages are Russian, and under Qt 5 a text stream would otherwise decode them by the
    // system's code page.
    TextEncoding::useUtf8(stream);
    QString text;
    while (stream.readLineInto(&text)) {
        const auto match = line.match(text);
        if (!match.hasMatch() || match.captured(1) != today())
            return {QStringLiteral("<malformed line %1>").arg(text)};
        out << match.captured(2);
    }
    return out;
}

// Holds the name that LogFixture gives the device; the two have to change together.
const QString Start = QStringLiteral("Начало работы с устройством \"Новое устройство #1\"");

} // namespace

class TestEventLog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void tarselXStartMatchesTheExample();
    void tarselStartHasNoFirmwareAndNoLatchedErrors();
    void latchedErrorsInSlotOrder();
    void onlyOccupiedSlotsAreListed();
    void statusChangeWritesOneLine();
    void pollsWriteOnlyRealChanges_data();
    void pollsWriteOnlyRealChanges();
    void secondStartAppendsAndConnectsOnce();
    void filesPerChassisAndDay();
    void openingFailure_data();
    void openingFailure();
    void logsLeaveAnUnwritableProgramFolder();
    void newFolderOutsideTheProgramIsAnnounced();
    void entriesGoOnInTheNewDaysFile_data();
    void entriesGoOnInTheNewDaysFile();
    void failedRollOverKeepsTheOldFile();
    void midnightWhereSummerTimeBeginsAtMidnight();
    void lossIsWrittenOnceUntilTheNextStart();
    void lossOfAnEarlierDayEndsAtTheNextStart();
    void unwritableFolderIsNamed();

private:
    std::unique_ptr<QTemporaryDir> dir;
    QString logs;
};

// Qt Test calls this before each test function and each data row, so none sees another's files.
// Replacing the pointer deletes the previous folder. "logs" is just a path at this point: creating
// the folder is left to the log under test.
void TestEventLog::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    logs = dir->filePath(QStringLiteral("logs"));
}

void TestEventLog::tarselXStartMatchesTheExample()
{
    LogFixture f(SearchDevice::TarselX, 12345, dir->path());
    f.device.setConfig(configOf({{4, 2}}));
    // The second mask is the modules that did not respond: 0x0010 is bit 4, hence slot 4. It
    // yields the past-tense line, while the current state of the same slot is still normal.
    f.log->start(0, 0x0010, 0);
    QCOMPARE(QDir(logs).entryList(QDir::Files), QStringList {"PSN000012345_" + today() + ".log"});
    QCOMPARE(messages(logs + "/PSN000012345_" + today() + ".log"),
             (QStringList {
                 Start,
                 "Модель устройства: Tarsel-X",
                 "Серийный номер: PSN000012345",
                 "Версия прошивки: 1.2.0.3",
                 "Со времени последнего подключения произошли следующие ошибки:",
                 "Модуль в слоте 4 (Vomar-X): не отвечал",
                 "Текущее состояние модулей:",
                 "Модуль в слоте 4 (Vomar-X): Норма",
             }));
    QVERIFY(f.warnings.empty());
}

void TestEventLog::tarselStartHasNoFirmwareAndNoLatchedErrors()
{
    LogFixture f(SearchDevice::Tarsel, 42, dir->path());
    DeviceConfig config = configOf({{0, 1}, {10, 1}});
    // Set in the configuration itself, so it shows as the current state of slot 10, not as an
    // error from before the start.
    config.slots[10].setLowSignal(true);
    f.device.setConfig(config);
    // Every bit is set in all three masks, yet a Tarsel's log must have neither the heading of
    // past errors nor their lines.
    f.log->start(0xFFFF, 0xFFFF, 0xFFFF);
    QCOMPARE(messages(logs + "/00042_" + today() + ".log"),
             (QStringList {
                 Start,
                 "Модель устройства: Tarsel",
                 "Серийный номер: 00042",
                 "Текущее состояние модулей:",
                 "Модуль в слоте 0 (Vomar): Норма",
                 "Модуль в слоте 10 (Vomar): Низкий уровень сигнала",
             }));
}

void TestEventLog::latchedErrorsInSlotOrder()
{
    LogFixture f(SearchDevice::TarselX, 7, dir->path());
    f.device.setConfig(configOf({{2, 2}, {10, 3}}));
    // The masks are low signal, not responding and PLL failure, in that order. 0x0404 sets bits 2
    // and 10, 0x0400 only bit 10. The lines go by slot, and within slot 10 not responding comes
    // before low signal although its mask is passed second.
    f.log->start(0x0404, 0x0400, 0x0400);
    const QStringList lines = messages(logs + "/PSN000000007_" + today() + ".log");
    // Skips the four lines for the start, the model, the serial number and the firmware.
    QCOMPARE(lines.mid(4, 5),
             (QStringList {
                 "Со времени последнего подключения произошли следующие ошибки:",
                 "Модуль в слоте 2 (Vomar-X): наблюдался низкий уровень сигнала",
                 "Модуль в слоте 10 (Vomar-R): не отвечал",
                 "Модуль в слоте 10 (Vomar-R): наблюдался низкий уровень сигнала",
                 "Модуль в слоте 10 (Vomar-R): была обнаружена авария ФАПЧ",
             }));

    // With empty masks one line says that there were no errors, at the place where the heading
    // would stand.
    LogFixture clean(SearchDevice::TarselX, 8, dir->path());
    clean.log->start(0, 0, 0);
    QCOMPARE(messages(logs + "/PSN000000008_" + today() + ".log").value(4),
             QStringLiteral("Со времени последнего подключения ошибок не обнаружено"));
}

void TestEventLog::onlyOccupiedSlotsAreListed()
{
    LogFixture empty(SearchDevice::Tarsel, 1, dir->path());
    empty.log->start(0, 0, 0);
    // A Tarsel has no firmware line and no past errors, so the heading is its fourth line; with no
    // modules nothing follows it.
    QCOMPARE(messages(logs + "/00001_" + today() + ".log").mid(3),
             QStringList {"Текущее состояние модулей:"});

    LogFixture mixed(SearchDevice::TarselX, 2, dir->path());
    // Type 12 has no name of its own, but its slot is occupied and must still be listed.
    DeviceConfig config = configOf({{1, 12}, {15, 3}});
    config.slots[15].setNotResponding(true);
    // The options must not change how the module's state is written.
    config.slots[15].moduleOptions = 0x80;
    mixed.device.setConfig(config);
    mixed.log->start(0, 0, 0);
    // Six lines come first on a Tarsel-X without past errors: start, model, serial number,
    // firmware, the "no errors" line and the heading.
    QCOMPARE(messages(logs + "/PSN000000002_" + today() + ".log").mid(6),
             (QStringList {"Модуль в слоте 1 (Неизвестный): Норма",
                           "Модуль в слоте 15 (Vomar-R): Не отвечает"}));
}

void TestEventLog::statusChangeWritesOneLine()
{
    LogFixture f(SearchDevice::TarselX, 12345, dir->path());
    f.device.setConfig(configOf({{10, 3}}));
    f.log->start(0, 0, 0);
    // Slot 10 gets two errors at once, bit 10 in both masks. One line is expected, and not
    // responding takes precedence over the PLL failure.
    f.device.setErrors(0, 0x0400, 0x0400);
    f.device.setErrors(0, 0, 0);
    QCOMPARE(messages(logs + "/PSN000012345_" + today() + ".log").mid(7),
             (QStringList {"Состояние модуля в слоте 10 (Vomar-R) изменилось: Не отвечает",
                           "Состояние модуля в слоте 10 (Vomar-R) изменилось: Норма"}));
}

void TestEventLog::pollsWriteOnlyRealChanges_data()
{
    QTest::addColumn<SearchDevice::DeviceType>("model");
    QTest::addColumn<QVector<int>>("levels"); // slot 3's level in each poll
    QTest::addColumn<QVector<int>>("lowMasks"); // the low-signal mask of each poll
    QTest::addColumn<QStringList>("changes");
    const auto T = SearchDevice::Tarsel;
    const auto X = SearchDevice::TarselX;
    const QString low = QStringLiteral("Низкий уровень сигнала");
    const QString normal = QStringLiteral("Норма");
    // On this model level 0 counts as a low signal even with the mask clear. The start has already
    // written that state, so polls repeating it add nothing.
    QTest::newRow("Tarsel, no signal, polled on: steady")
        << T << QVector<int> {0, 0, 0, 0, 0} << QVector<int> {0, 0, 0, 0, 0} << QStringList {};
    // The start found a low signal, so level 5 is a return to normal, and the later 0 is a new low
    // signal. The repeated polls in between write nothing.
    QTest::newRow("Tarsel, level 0 -> 5 -> 0: two changes")
        << T << QVector<int> {0, 5, 5, 0, 0} << QVector<int> {0, 0, 0, 0, 0}
        << QStringList {normal, low};
    // Here the level does not count: the mask alone decides, and it stays clear.
    QTest::newRow("Tarsel-X, level 0 without flags: steady")
        << X << QVector<int> {0, 0, 0} << QVector<int> {0, 0, 0} << QStringList {};
    // 0x0008 is bit 3, the slot under test; the level stays 0 throughout.
    QTest::newRow("Tarsel-X, flag set and cleared: two changes")
        << X << QVector<int> {0, 0, 0, 0} << QVector<int> {0, 0x0008, 0x0008, 0}
        << QStringList {low, normal};
}

// Polls applied as the settings page applies them, after a start with slot 3's level at 0.
void TestEventLog::pollsWriteOnlyRealChanges()
{
    QFETCH(SearchDevice::DeviceType, model);
    QFETCH(QVector<int>, levels);
    QFETCH(QVector<int>, lowMasks);
    QFETCH(QStringList, changes);
    LogFixture f(model, 42, dir->path());
    f.device.setConfig(configOf({{3, 1}}));
    const quint8 noLevels[DeviceConfig::SlotCount] = {};
    // Sets the levels before start(), so the state the start writes is the one the first poll is
    // compared with.
    f.device.setSignalLevels(noLevels);
    f.log->start(0, 0, 0);
    for (int poll = 0; poll < levels.size(); ++poll) {
        // A fresh update per poll: apart from slot 3's level and the low-signal mask it keeps its
        // defaults.
        Interfaces::UpdateDeviceInfoResponse update;
        update.signalLevels[3] = quint8(levels.at(poll));
        update.lowSignalMask = quint16(lowMasks.at(poll));
        f.device.applyUpdate(update);
    }
    // The two models write their serial numbers differently, so the file name is taken from the
    // device.
    const QString file
        = dir->filePath(QStringLiteral("logs/%1_%2.log").arg(f.device.serialNumberText(), today()));
    const QStringList written = messages(file);
    const int heading = written.indexOf(QStringLiteral("Текущее состояние модулей:"));
    // A missing heading would be -1, and the offset below would then compare the wrong lines.
    QVERIFY(heading > 0);
    QStringList expected;
    for (const QString &status : changes)
        expected << "Состояние модуля в слоте 3 (Vomar) изменилось: " + status;
    // The heading and the line for slot 3, the one module, are skipped; the rest must be the
    // changes.
    QCOMPARE(written.mid(heading + 2), expected);
}

void TestEventLog::secondStartAppendsAndConnectsOnce()
{
    LogFixture f(SearchDevice::Tarsel, 42, dir->path());
    f.device.setConfig(configOf({{3, 1}, {5, 1}}));
    f.log->start(0, 0, 0);
    // Slot 3 keeps its module, slot 5 gets a new one.
    f.device.setConfig(configOf({{3, 1}, {5, 2}}));
    f.log->start(0, 0, 0);
    // 0x0028 is bits 3 and 5. If the second start() connected to the device again, each of the two
    // lines would appear twice.
    f.device.setErrors(0x0028, 0, 0);
    // The part that both starts share. Slot 5's line is added apart, since its module is Vomar at
    // the first start and Vomar-X at the second; the exchange itself writes no line.
    const QStringList block = {
        Start,
        "Модель устройства: Tarsel",
        "Серийный номер: 00042",
        "Текущее состояние модулей:",
        "Модуль в слоте 3 (Vomar): Норма",
    };
    QCOMPARE(messages(logs + "/00042_" + today() + ".log"),
             QStringList(block)
                 << "Модуль в слоте 5 (Vomar): Норма" << block
                 << "Модуль в слоте 5 (Vomar-X): Норма"
                 << "Состояние модуля в слоте 3 (Vomar) изменилось: Низкий уровень сигнала"
                 << "Состояние модуля в слоте 5 (Vomar-X) изменилось: Низкий уровень сигнала");
}

void TestEventLog::filesPerChassisAndDay()
{
    {
        LogFixture first(SearchDevice::TarselX, 1, dir->path());
        LogFixture second(SearchDevice::TarselX, 2, dir->path());
        first.log->start(0, 0, 0);
        second.log->start(0, 0, 0);
    }
    // The first two logs are gone by now, so this stands for a later run on the same day, which
    // must append to the existing file.
    LogFixture again(SearchDevice::TarselX, 1, dir->path());
    again.log->start(0, 0, 0);
    QCOMPARE(
        QDir(logs).entryList(QDir::Files),
        (QStringList {"PSN000000001_" + today() + ".log", "PSN000000002_" + today() + ".log"}));
    // A start without modules writes six lines on a Tarsel-X: two runs make twelve for the first
    // chassis and one makes six for the second.
    QCOMPARE(messages(logs + "/PSN000000001_" + today() + ".log").size(), 12);
    QCOMPARE(messages(logs + "/PSN000000002_" + today() + ".log").size(), 6);
}

void TestEventLog::openingFailure_data()
{
    QTest::addColumn<QString>("obstacle");
    QTest::addColumn<QString>("reason");
    QTest::newRow("base directory missing: logs cannot be created")
        << "missing base"
        << "не удалось создать директорию \"logs\"";
    QTest::newRow("logs is a file: cannot be entered") << "logs file"
                                                       << "не удалось открыть директорию \"logs\"";
    // The reason is the system's own text here and differs between systems, so the test just
    // requires that there is one.
    QTest::newRow("log file is a directory: cannot be opened") << "file directory"
                                                               << "";
}

void TestEventLog::openingFailure()
{
    QFETCH(QString, obstacle);
    QFETCH(QString, reason);
    QString base = dir->path();
    const QString fileName = "PSN000012345_" + today() + ".log";
    if (obstacle == "missing base") {
        // The folder is never created: by default the log makes "logs" but not the base above it.
        base = dir->filePath("missing");
    } else if (obstacle == "logs file") {
        QFile file(logs);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else {
        // Puts a folder where the log file should go, so that "logs" can be entered but the file
        // cannot be opened.
        QVERIFY(QDir(logs).mkpath(fileName));
    }
    LogFixture f(SearchDevice::TarselX, 12345, base);
    f.device.setConfig(configOf({{10, 3}}));
    f.log->start(0, 0, 0);
    // Between the two failed starts an error appears. It must neither write a line nor raise a
    // warning of its own, which would make three.
    f.device.setErrors(0, 0x0400, 0);
    f.log->start(0, 0, 0);

    // Each failed start warns once; nothing is written and no module is followed.
    QCOMPARE(int(f.warnings.size()), 2);
    // The system's reason names no path: the folder is named on a line of its own.
    const QString folder = QStringLiteral("\nПапка журналов: ")
        + QDir::toNativeSeparators(QDir(base).filePath(QStringLiteral("logs")));
    for (const Warning &w : f.warnings) {
        QCOMPARE(w.title, QStringLiteral("Ошибка создания файла журнала"));
        const QString prefix
            = QStringLiteral("Во время создания файла журнала устройства произошла ошибка: ");
        // The text is the prefix, the reason, a full stop and the folder's line. For a reason left
        // open, the size check below allows one character for the full stop and asks for at least
        // one more.
        QVERIFY2(w.text.startsWith(prefix) && w.text.endsWith('.' + folder), qPrintable(w.text));
        if (!reason.isEmpty())
            QCOMPARE(w.text, prefix + reason + '.' + folder);
        else
            QVERIFY2(w.text.size() > prefix.size() + 1 + folder.size(), qPrintable(w.text));
    }
    // The one file allowed to exist is the obstacle the test itself made in the "logs file" row.
    QCOMPARE(QDirIterator(dir->path(), QDir::Files, QDirIterator::Subdirectories).hasNext(),
             obstacle == "logs file");
    QVERIFY(!QFileInfo(QDir(logs).filePath(fileName)).isFile());
}

// Installed under a system prefix the program cannot write beside itself; the logs then go to the
// user's data folder. (A plain file stands for the folder: it cannot hold "logs" even for root.)
void TestEventLog::logsLeaveAnUnwritableProgramFolder()
{
    // Makes QStandardPaths answer with test locations, so the user's real data folder is left
    // alone.
    QStandardPaths::setTestModeEnabled(true);
    // A writable folder is kept both before "logs" exists in it and after.
    QCOMPARE(EventLog::baseDirectoryFor(dir->path()), dir->path());
    QVERIFY(QDir(logs).mkpath(QStringLiteral(".")));
    QCOMPARE(EventLog::baseDirectoryFor(dir->path()), dir->path());

    const QString notAFolder = dir->filePath(QStringLiteral("program"));
    QFile file(notAFolder);
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QString userData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QVERIFY(!userData.isEmpty());
    QCOMPARE(EventLog::baseDirectoryFor(notAFolder), userData);
    // A program folder that does not exist is treated like one that cannot be written.
    QCOMPARE(EventLog::baseDirectoryFor(dir->filePath(QStringLiteral("missing"))), userData);
    // A folder whose permission bits let its owner, root, write, in a file system of the kernel's
    // that takes no new file.
    const QString refusing = QStringLiteral("/sys/kernel");
    if (!QFileInfo(refusing).isDir())
        QSKIP("no /sys here");
    QCOMPARE(EventLog::baseDirectoryFor(refusing), userData);
}

// The first log in a folder the operator does not know says where it is, once; the same folder
// later, or the folder beside the program, says nothing.
void TestEventLog::newFolderOutsideTheProgramIsAnnounced()
{
    const QString userData = dir->filePath(QStringLiteral("share/tarsel"));
    std::vector<Warning> notices;
    const auto collect = [&notices](const QString &title, const QString &text) {
        notices.push_back({title, text});
    };
    // Each round builds a new log, as a new run of the program would. The first creates the folder
    // and announces it; the second finds it there and stays silent.
    for (int run = 0; run < 2; ++run) {
        LogFixture f(SearchDevice::Tarsel, 42, userData);
        // Replaces the base set by the fixture. With true the log announces a new folder, and here
        // it also creates the base, which does not exist yet.
        f.log->setBaseDirectory(userData, true);
        f.log->setNoticeHandler(collect);
        f.log->start(0, 0, 0);
        QVERIFY(f.warnings.empty());
    }
    QCOMPARE(notices.size(), size_t(1));
    QCOMPARE(notices.front().title, QStringLiteral("Журнал устройства"));
    QCOMPARE(notices.front().text,
             QStringLiteral("Журналы устройств записываются в папку %1")
                 .arg(QDir::toNativeSeparators(userData + QStringLiteral("/logs"))));
    // Both runs are for the same chassis, so the second appended to the first one's file.
    QCOMPARE(QDir(userData + QStringLiteral("/logs")).entryList(QDir::Files).size(), 1);

    // Here "logs" is new as well, but the base was set without the flag, so the count of notices
    // must stay at one.
    LogFixture beside(SearchDevice::Tarsel, 43, dir->filePath(QStringLiteral("program")));
    QVERIFY(QDir(dir->filePath(QStringLiteral("program"))).mkpath(QStringLiteral(".")));
    beside.log->setNoticeHandler(collect);
    beside.log->start(0, 0, 0);
    QCOMPARE(notices.size(), size_t(1));
}

void TestEventLog::entriesGoOnInTheNewDaysFile_data()
{
    QTest::addColumn<bool>("byTimer"); // midnight passes without an entry, or with one
    QTest::newRow("at midnight") << true;
    QTest::newRow("with the first entry of the day") << false;
}

// A connection of several days writes each day's entries into that day's file. The new file
// starts with the chassis and its modules' state, and the alarm history pairs an alarm raised
// before midnight with its return after it.
void TestEventLog::entriesGoOnInTheNewDaysFile()
{
    QFETCH(bool, byTimer);
    const auto at = [](const char *text) {
        return QDateTime::fromString(QString::fromLatin1(text),
                                     QStringLiteral("dd.MM.yyyy hh:mm:ss.zzz"));
    };
    LogFixture f(SearchDevice::TarselX, 12345, dir->path());
    // A second before midnight: the timer, aimed when the file is opened, runs out soon.
    QDateTime now = at("30.04.2025 23:59:59.000");
    // The clock reads the local variable by reference: assigning to it moves the log's time.
    f.log->setClock([&now] { return now; });
    f.device.setConfig(configOf({{0, 2}}));
    f.log->start(0, 0, 0);
    // Still the old day, so this entry belongs in the first file. The stamp drops the 950
    // milliseconds, which is why the alarm below is raised at 23:59:59.000.
    now = at("30.04.2025 23:59:59.950");
    f.device.setErrors(0, 0x0001, 0);
    if (byTimer) {
        now = at("01.05.2025 00:00:00.020");
        // Runs the event loop until the log's timer, which counts real time, has made the new
        // file. The clock is moved past midnight beforehand, so that the log finds a new day when
        // the timer fires.
        QTRY_VERIFY(QFileInfo::exists(logs + "/PSN000012345_01.05.2025.log"));
        now = at("01.05.2025 00:00:40.000");
    } else {
        // The event loop does not run in this branch, so the timer cannot fire and the next entry
        // has to open the new file.
        now = at("01.05.2025 00:00:40.000");
    }
    f.device.setErrors(0, 0, 0);
    QVERIFY(f.warnings.empty());

    const auto read = [this](const QString &day) {
        QFile file(logs + "/PSN000012345_" + day + ".log");
        return file.open(QIODevice::ReadOnly | QIODevice::Text)
            ? QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts)
            : QStringList {"<no file>"};
    };
    const QStringList first = read("30.04.2025");
    // Seven lines from the start with one module, then the change.
    QCOMPARE(first.size(), 8);
    QCOMPARE(first.last(),
             QStringLiteral("[30.04.2025 23:59:59]: Состояние модуля в слоте 0 (Vomar-X) "
                            "изменилось: Не отвечает"));
    const QString rolled = byTimer ? QStringLiteral("[01.05.2025 00:00:00]: ")
                                   : QStringLiteral("[01.05.2025 00:00:40]: ");
    // By timer, the new file begins while the module is still silent. With the entry, the device
    // has already returned to normal when the file's opening lines are written, so they say so,
    // and the change follows with the same stamp.
    const QString state = byTimer ? QStringLiteral("Не отвечает") : QStringLiteral("Норма");
    QCOMPARE(read("01.05.2025"),
             (QStringList {
                 rolled + "Журнал устройства \"Новое устройство #1\" продолжается",
                 rolled + "Модель устройства: Tarsel-X",
                 rolled + "Серийный номер: PSN000012345",
                 rolled + "Текущее состояние модулей:",
                 rolled + "Модуль в слоте 0 (Vomar-X): " + state,
                 "[01.05.2025 00:00:40]: Состояние модуля в слоте 0 (Vomar-X) изменилось: Норма",
             }));
    QCOMPARE(f.log->openFilePath(), logs + "/PSN000012345_01.05.2025.log");

    // The open file is read up to its present size, that is, whole.
    const AlarmHistoryReader history
        = AlarmHistoryReader::fromFiles(logs, QStringLiteral("PSN000012345"), f.log->openFilePath(),
                                        QFileInfo(f.log->openFilePath()).size());
    // The state repeated at the top of the new file must not count as a second alarm: one record
    // spans both files.
    QCOMPARE(history.records().size(), 1);
    const AlarmRecord &alarm = history.records().first();
    QCOMPARE(alarm.slot, 0);
    QCOMPARE(alarm.state, QStringLiteral("Не отвечает"));
    QCOMPARE(alarm.raised, at("30.04.2025 23:59:59.000"));
    QCOMPARE(alarm.ended, at("01.05.2025 00:00:40.000"));
}

// The new day's file cannot be made (a folder stands in its place): the entries, the loss among
// them, go on in the old file, the operator is warned once, and the next entry after the obstacle
// has gone begins the new day's file.
void TestEventLog::failedRollOverKeepsTheOldFile()
{
    const auto at = [](const char *text) {
        return QDateTime::fromString(QString::fromLatin1(text),
                                     QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    };
    const QString newDay = logs + "/PSN000012345_01.05.2025.log";
    // Also creates "logs" on the way to the folder that blocks the new day's file.
    QVERIFY(QDir().mkpath(newDay));
    LogFixture f(SearchDevice::TarselX, 12345, dir->path());
    QDateTime now = at("30.04.2025 23:59:50");
    f.log->setClock([&now] { return now; });
    f.device.setConfig(configOf({{0, 2}}));
    f.log->start(0, 0, 0);
    now = at("01.05.2025 00:00:10");
    // The first entry of the new day tries to open its file, fails and gives the one warning; the
    // two entries after it must not add another.
    f.device.setErrors(0, 0x0001, 0);
    now = at("01.05.2025 00:00:20");
    f.device.setErrors(0, 0, 0);
    f.log->chassisLost();
    QCOMPARE(int(f.warnings.size()), 1);
    QVERIFY2(f.warnings.front().text.contains(QStringLiteral("\nПапка журналов: ")),
             qPrintable(f.warnings.front().text));
    QCOMPARE(f.log->openFilePath(), logs + "/PSN000012345_30.04.2025.log");

    QVERIFY(QDir(newDay).removeRecursively());
    now = at("01.05.2025 00:00:30");
    // Any entry makes the log try again. With the obstacle gone this one opens the new file.
    f.log->note(QStringLiteral("Проверка"));
    QCOMPARE(int(f.warnings.size()), 1);
    QCOMPARE(f.log->openFilePath(), newDay);

    const auto read = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly | QIODevice::Text)
            ? QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts)
            : QStringList {"<no file>"};
    };
    const QStringList old = read(logs + "/PSN000012345_30.04.2025.log");
    // The entries keep their true date, 1 May, although they stand in the file of 30 April.
    QCOMPARE(old.mid(old.size() - 3),
             (QStringList {
                 "[01.05.2025 00:00:10]: Состояние модуля в слоте 0 (Vomar-X) изменилось: "
                 "Не отвечает",
                 "[01.05.2025 00:00:20]: Состояние модуля в слоте 0 (Vomar-X) изменилось: Норма",
                 "[01.05.2025 00:00:20]: Связь с устройством потеряна",
             }));
    const QStringList rolled = read(newDay);
    // The opening lines come before the entry that caused the change of file, and that entry
    // closes it.
    QCOMPARE(rolled.first(),
             QStringLiteral("[01.05.2025 00:00:30]: Журнал устройства \"Новое устройство #1\" "
                            "продолжается"));
    QCOMPARE(rolled.last(), QStringLiteral("[01.05.2025 00:00:30]: Проверка"));
}

// Where summer time begins at 00:00 the next day has no midnight; the timer still waits for the
// day's start instead of running out again and again.
void TestEventLog::midnightWhereSummerTimeBeginsAtMidnight()
{
#ifdef Q_OS_LINUX
    const QByteArray zone = qgetenv("TZ");
    // Puts the time zone back however the test ends, a skip or a failed check included. A null
    // value means TZ was not set, which differs from set but empty.
    const auto restore = qScopeGuard([&zone] {
        if (zone.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", zone);
        tzset();
    });
    // Summer time began at 00:00 on 9 March 2025 in Havana.
    qputenv("TZ", "America/Havana");
    tzset();
    // At 01:00 that day Havana is already four hours behind UTC. Any other offset means that the
    // zone was not found, and the test would prove nothing.
    if (QDateTime(QDate(2025, 3, 9), QTime(1, 0)).offsetFromUtc() != -4 * 3600)
        QSKIP("no time zone data for America/Havana");
    LogFixture f(SearchDevice::Tarsel, 42, dir->path());
    const QDateTime now(QDate(2025, 3, 8), QTime(23, 59, 30));
    f.log->setClock([now] { return now; });
    f.log->start(0, 0, 0);
    QVERIFY(f.warnings.empty());
    // The timer is reached as a child object of the log, since it has no accessor used here.
    auto *midnight = f.log->findChild<QTimer *>();
    QVERIFY(midnight && midnight->isActive());
    // The clock stands 30 seconds before the day ends, so a sound wait is far above one second; an
    // interval near zero would fire over and over.
    QVERIFY2(midnight->interval() >= 1000, qPrintable(QString::number(midnight->interval())));
#else
    QSKIP("the time zone is set through TZ");
#endif
}

void TestEventLog::lossIsWrittenOnceUntilTheNextStart()
{
    LogFixture f(SearchDevice::Tarsel, 42, dir->path());
    // Must do nothing: the log expected below starts with the lines of start().
    f.log->chassisLost(); // before the first start there is no log to write to
    f.log->start(0, 0, 0);
    f.log->chassisLost();
    f.log->chassisLost();
    // A new start ends the outage, so the next loss is written again. Of four calls two leave a
    // line.
    f.log->start(0, 0, 0);
    f.log->chassisLost();
    const QStringList lines = messages(logs + "/00042_" + today() + ".log");
    QCOMPARE(lines.count(QStringLiteral("Связь с устройством потеряна")), 2);
    // Four lines without modules come first, at indexes 0 to 3, so the loss follows the first
    // start directly.
    QCOMPARE(lines.indexOf(QStringLiteral("Связь с устройством потеряна")), 4);
    QCOMPARE(lines.last(), QStringLiteral("Связь с устройством потеряна"));
}

// The chassis was lost two days ago and is back: the first start of the day writes that it
// answers again; a later start of the same day, after no loss, does not.
void TestEventLog::lossOfAnEarlierDayEndsAtTheNextStart()
{
    QDateTime now(QDate(2025, 4, 28), QTime(10, 0));
    {
        LogFixture f(SearchDevice::Tarsel, 42, dir->path());
        f.log->setClock([&now] { return now; });
        f.log->start(0, 0, 0);
        f.log->chassisLost();
    }
    // The first log object is gone and nothing was written on the 29th, so the new one can learn
    // of the loss from the file of the 28th alone.
    now = QDateTime(QDate(2025, 4, 30), QTime(9, 0));
    for (int run = 0; run < 2; ++run) {
        LogFixture f(SearchDevice::Tarsel, 42, dir->path());
        f.log->setClock([&now] { return now; });
        f.log->start(0, 0, 0);
    }
    QFile file(logs + "/00042_30.04.2025.log");
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    // The return is written ahead of the start's own lines.
    QCOMPARE(lines.first(),
             QStringLiteral("[30.04.2025 09:00:00]: Связь с устройством восстановлена"));
    // The second run finds the return already written after the loss and does not repeat it.
    QCOMPARE(lines.filter(QStringLiteral("восстановлена")).size(), 1);
}

// What the monitor checks before it runs. The suite runs as root, for whom permission bits do not
// count: the folders that cannot be written are ones no user can write (under a plain file, in a
// read-only file system of the kernel's); tst_monitorlogs runs the monitor as another user.
void TestEventLog::unwritableFolderIsNamed()
{
    // An empty reason means that the folder can be written.
    QCOMPARE(EventLog::unwritableReason(logs), QString());
    QVERIFY(QDir(logs).entryList(QDir::Files | QDir::Hidden).isEmpty()); // the probe is gone
    const QString underFile = dir->filePath(QStringLiteral("file/logs"));
    QFile file(dir->filePath(QStringLiteral("file")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(EventLog::unwritableReason(underFile),
             QStringLiteral("Не удалось создать папку журналов %1")
                 .arg(QDir::toNativeSeparators(underFile)));
    // An existing folder that refuses new files, also to root.
    const QString readOnly = QStringLiteral("/proc/self");
    if (!QFileInfo(readOnly).isDir())
        QSKIP("no /proc here");
    // Just the beginning is compared, as the rest is the system's reason.
    QVERIFY(EventLog::unwritableReason(readOnly).startsWith(
        QStringLiteral("Папка журналов /proc/self недоступна для записи: ")));
}

QTEST_GUILESS_MAIN(TestEventLog)
#include "tst_eventlog.moc"
