// tarselctl in English: no command's help or message, on success or on a mistake, prints a
// Cyrillic letter; without --language the system's language decides, then settings.ini.
#include "CtlRun.h"
#include "SimulatedChassis.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <memory>

using Sim::ChassisSetup;
using Sim::SimulatedChassis;
using Sim::SlotSetup;

namespace {

// Gives back the whole offending lines rather than a flag, so a failing check can print them. An
// empty list means that no character from U+0400 to U+04FF was found.
QStringList cyrillicLines(const QString &text)
{
    // Static, so the pattern is compiled once and reused by every row.
    static const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
    QStringList lines;
    for (const QString &line : text.split(QLatin1Char('\n')))
        if (cyrillic.match(line).hasMatch())
            lines << line;
    return lines;
}

// Runs the program to its end in the given directory and environment, waiting at most 20 seconds.
// When the limit passes, finished stays false and exitCode tells nothing, so callers check
// finished first.
CtlResult runIn(const QString &directory, const QStringList &arguments,
                const QProcessEnvironment &environment)
{
    QProcess process;
    // Rows name files such as rack.xml without a path, and the language test puts its settings.ini
    // in this directory, so both depend on it being the working directory.
    process.setWorkingDirectory(directory);
    process.setProcessEnvironment(environment);
    process.start(ctlPath(), arguments);
    CtlResult result;
    result.finished = process.waitForFinished(20000);
    if (!result.finished) {
        // kill() only asks for the end. The second wait lets the process really stop before its
        // output is read and the QProcess is destroyed.
        process.kill();
        process.waitForFinished();
    }
    result.exitCode = process.exitCode();
    // Decoded as UTF-8, since the search for Cyrillic compares code points and a wrong decoding
    // would hide the letters.
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

// The environment without any of the variables the system's language is read from.
QProcessEnvironment withLocale(const QString &lang)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // LANGUAGE, LC_ALL and LC_MESSAGES take precedence over LANG, so one left over from the
    // machine running the test would override the locale a row asks for.
    for (const char *name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
        environment.remove(QLatin1String(name));
    // An empty lang leaves LANG unset instead of setting it to an empty string; the "no locale"
    // row relies on this.
    if (!lang.isEmpty())
        environment.insert(QStringLiteral("LANG"), lang);
    return environment;
}

} // namespace

// Two table-driven tests and a single case, all running the real program as a child process. The
// rows of noCyrillicInEnglish share both chassis and the scratch directory, so what one row sets
// or writes is there for the rows after it. The language tests use neither chassis.
class TestCtlEnglish : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void noCyrillicInEnglish_data();
    void noCyrillicInEnglish();
    void languageFollowsSystemAndSettings_data();
    void languageFollowsSystemAndSettings();
    void unknownLanguageRefused();

private:
    // Built once in initTestCase and kept for the whole run, since the rows need their ports open
    // while the program runs.
    std::unique_ptr<SimulatedChassis> tarselX;
    std::unique_ptr<SimulatedChassis> tarsel;
    // Working directory of the noCyrillicInEnglish runs. It holds not-firmware.bsk and the
    // backups, and is removed along with the test object.
    QTemporaryDir scratch;
};

// Qt Test calls this once before the other tests. The slots are given different faults and module
// types, so that info and check have more than the healthy case to put into words.
void TestCtlEnglish::initTestCase()
{
    QVERIFY(scratch.isValid());
    // Slots not filled below stay blank; the "set empty slot" row needs slot 8 to be one of them.
    ChassisSetup setupX = ChassisSetup::blank(Sim::Model::TarselX);
    // The "info by serial" row looks this number up as PSN000012345, so the two must change
    // together. PSN000099999 must match neither chassis.
    setupX.serialNumber = 12345;
    setupX.firmwareVersion = 0x1203;
    // The healthy counterpart of slot 6: 70 against a threshold of 60, where slot 6 has 20 against
    // 60.
    setupX.slots[0] = SlotSetup::vomarX(175250, 70, 60);
    setupX.slots[3] = SlotSetup::vomarR(101700);
    setupX.slots[4] = SlotSetup::vomarX(191250);
    setupX.slots[4].notResponding = true;
    setupX.slots[6] = SlotSetup::vomarX(199250, 20, 60); // under its threshold: low signal
    setupX.slots[7] = SlotSetup::vomarX(207250);
    setupX.slots[7].pllFailure = true;
    setupX.slots[9].type = 9; // a module the program does not know
    setupX.slots[10] = SlotSetup::vomar(49750, 1);
    setupX.controlModule = 3;
    tarselX = std::make_unique<SimulatedChassis>(setupX);
    ChassisSetup setup = ChassisSetup::blank(Sim::Model::Tarsel);
    setup.serialNumber = 42;
    setup.slots[2] = SlotSetup::vomar(59250, 2);
    tarsel = std::make_unique<SimulatedChassis>(setup);

    // The file is closed, and its text flushed, when this object goes out of scope at the end of
    // the function, before any command reads it.
    QFile notFirmware(scratch.filePath(QStringLiteral("not-firmware.bsk")));
    QVERIFY(notFirmware.open(QIODevice::WriteOnly));
    notFirmware.write("not a firmware file\n");
}

// Each row is a command line without the common options. Rows run in the order listed, and that
// matters for the files: the backup rows come before the restore rows that read rack.xml and
// rack.csv. No exit code is given, because only the language of the output is checked.
void TestCtlEnglish::noCyrillicInEnglish_data()
{
    QTest::addColumn<QStringList>("arguments");
    const QString x = QStringLiteral("X"); // stands for the Tarsel-X's port
    const QString t = QStringLiteral("T"); // the Tarsel's
    QTest::newRow("help") << QStringList {"--help"};
    // Makes one row for each command name; "list" becomes the row "help list", which runs "help
    // list".
    for (const char *command : {"list", "info", "watch", "set", "backup", "restore",
                                "update-firmware", "monitor", "check"})
        QTest::newRow(qPrintable(QStringLiteral("help %1").arg(QLatin1String(command))))
            << QStringList {"help", command};
    // Only the language and port options are passed here, so the program has to answer a call that
    // names no command.
    QTest::newRow("no command") << QStringList {};
    QTest::newRow("unknown command") << QStringList {"frobnicate"};
    QTest::newRow("unknown option") << QStringList {"list", "--frobnicate"};
    QTest::newRow("option of another command") << QStringList {"list", "--store"};
    QTest::newRow("arguments missing") << QStringList {"info"};
    QTest::newRow("bad slots") << QStringList {"check", x, "--slots", "0,99"};
    QTest::newRow("bad metrics address") << QStringList {"monitor", "--metrics-listen", "nowhere"};
    QTest::newRow("list") << QStringList {"list"};
    QTest::newRow("list json") << QStringList {"list", "--json"};
    QTest::newRow("info") << QStringList {"info", x};
    QTest::newRow("info json") << QStringList {"info", x, "--json"};
    QTest::newRow("info tarsel") << QStringList {"info", t};
    QTest::newRow("info by serial") << QStringList {"info", "PSN000012345"};
    QTest::newRow("info unknown serial") << QStringList {"info", "PSN000099999"};
    QTest::newRow("info missing port") << QStringList {"info", "/dev/nonexistent-tty"};
    QTest::newRow("set") << QStringList {"set", x, "0", "frequency=183.25", "diagnostic=off"};
    QTest::newRow("set rounded") << QStringList {"set", x, "0", "frequency=183.253"};
    QTest::newRow("set wrong value") << QStringList {"set", x, "0", "frequency=5000"};
    QTest::newRow("set unknown setting") << QStringList {"set", x, "0", "colour=red"};
    QTest::newRow("set no assignment") << QStringList {"set", x, "0", "frequency"};
    QTest::newRow("set empty slot") << QStringList {"set", x, "8", "diagnostic=on"};
    QTest::newRow("set slot number") << QStringList {"set", x, "16", "diagnostic=on"};
    QTest::newRow("set volume on tv") << QStringList {"set", x, "0", "volume=3"};
    QTest::newRow("set tarsel without store") << QStringList {"set", t, "2", "frequency=59.25"};
    QTest::newRow("set tarsel threshold") << QStringList {"set", t, "2", "threshold=3", "--store"};
    QTest::newRow("set store") << QStringList {"set", x, "3", "volume=9", "--store"};
    // Relative names, so the backups land in the scratch directory, where the restore rows look
    // for them.
    QTest::newRow("backup") << QStringList {"backup", x, "rack.xml"};
    QTest::newRow("backup tarsel") << QStringList {"backup", t, "rack.csv"};
    QTest::newRow("backup wrong extension") << QStringList {"backup", x, "rack.csv"};
    // The target is the working directory itself, which exists but cannot be written as a file.
    QTest::newRow("backup folder") << QStringList {"backup", x, "."};
    QTest::newRow("restore dry run") << QStringList {"restore", x, "rack.xml", "--dry-run"};
    QTest::newRow("restore") << QStringList {"restore", x, "rack.xml"};
    QTest::newRow("restore tarsel") << QStringList {"restore", t, "rack.csv"};
    QTest::newRow("restore missing file") << QStringList {"restore", x, "missing.xml"};
    QTest::newRow("restore not a backup") << QStringList {"restore", x, "not-firmware.bsk"};
    QTest::newRow("update not firmware") << QStringList {"update-firmware", x, "not-firmware.bsk"};
    QTest::newRow("update tarsel") << QStringList {"update-firmware", t, "not-firmware.bsk"};
    QTest::newRow("update recover running")
        << QStringList {"update-firmware", "--recover", x, "not-firmware.bsk"};
    QTest::newRow("check") << QStringList {"check", x};
    QTest::newRow("check slots") << QStringList {"check", x, "--slots", "0,5"};
    QTest::newRow("check tarsel") << QStringList {"check", t};
    QTest::newRow("check missing") << QStringList {"check", "/dev/nonexistent-tty"};
    // The port to check is also the one excluded, so the two arguments contradict each other.
    QTest::newRow("check excluded") << QStringList {"check", x, "--exclude-port", x};
    QTest::newRow("monitor forget") << QStringList {
        "monitor", "--log-dir", ".", "--forget", "PSN000077777", "--no-metrics-listen"};
}

// Checks standard output and standard error together, since a mistake may be reported on either.
// The exit code is left alone, as the rows mix successes and failures.
void TestCtlEnglish::noCyrillicInEnglish()
{
    QFETCH(QStringList, arguments);
    // Only an argument equal to "X" or "T" as a whole is replaced by a port path. The loop changes
    // the fetched copy, not the row itself.
    for (QString &argument : arguments) {
        if (argument == QLatin1String("X"))
            argument = tarselX->slavePath();
        else if (argument == QLatin1String("T"))
            argument = tarsel->slavePath();
    }
    // Both simulated ports are passed in every row, including those such as "list" and "info by
    // serial" that name no port themselves.
    const QStringList ports {QStringLiteral("--no-system-ports"), QStringLiteral("--port"),
                             tarselX->slavePath(), QStringLiteral("--port"), tarsel->slavePath()};
    // The common options go before the row's own. "check slots" runs as --language en
    // --no-system-ports --port <X> --port <T> check <X> --slots 0,5. The environment is left as it
    // is, so English has to hold whatever the machine's locale.
    const CtlResult english = runIn(scratch.path(),
                                    QStringList {QStringLiteral("--language"), QStringLiteral("en")}
                                        + ports + arguments,
                                    QProcessEnvironment::systemEnvironment());
    QVERIFY(english.finished);
    const QStringList found = cyrillicLines(english.out + english.err);
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    // Without this a command that printed nothing would pass, as empty output has no Cyrillic
    // either.
    QVERIFY2(!(english.out + english.err).trimmed().isEmpty(), "the command printed nothing");
}

// An empty lang means no LANG, empty settings mean no settings.ini, and an empty option means no
// --language. Together the rows fix the precedence: the option beats settings.ini, which beats the
// system's language, and a locale other than Russian gives English.
void TestCtlEnglish::languageFollowsSystemAndSettings_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("option");
    QTest::addColumn<bool>("russian");
    QTest::newRow("ru locale") << "ru_RU.UTF-8"
                               << ""
                               << "" << true;
    QTest::newRow("ru language only") << "ru"
                                      << ""
                                      << "" << true;
    QTest::newRow("de locale") << "de_DE.UTF-8"
                               << ""
                               << "" << false;
    QTest::newRow("C locale") << "C"
                              << ""
                              << "" << false;
    QTest::newRow("no locale") << ""
                               << ""
                               << "" << false;
    // The key stands here without a section, while the next row puts it under [General]; both
    // forms have to take effect.
    QTest::newRow("settings en on ru") << "ru_RU.UTF-8"
                                       << "language=en"
                                       << "" << false;
    QTest::newRow("settings ru on C") << "C.UTF-8"
                                      << "[General]\nlanguage=ru"
                                      << "" << true;
    QTest::newRow("option over settings") << "C.UTF-8"
                                          << "language=en"
                                          << "ru" << true;
    QTest::newRow("option en on ru") << "ru_RU.UTF-8"
                                     << ""
                                     << "en" << false;
}

// Each row gets a fresh directory, so the settings.ini of one row cannot decide the language of
// another.
void TestCtlEnglish::languageFollowsSystemAndSettings()
{
    QFETCH(QString, lang);
    QFETCH(QString, settings);
    QFETCH(QString, option);
    QFETCH(bool, russian);
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    if (!settings.isEmpty()) {
        // The file object ends with this block, which closes the file and flushes it before the
        // program starts.
        QFile file(directory.filePath(QStringLiteral("settings.ini")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(settings.toUtf8() + '\n');
    }
    QStringList arguments {QStringLiteral("--help")};
    if (!option.isEmpty())
        arguments << QStringLiteral("--language") << option;
    const CtlResult result = runIn(directory.path(), arguments, withLocale(lang));
    QVERIFY(result.finished);
    QCOMPARE(result.exitCode, 0);
    // One line with Cyrillic is enough to count as Russian.
    QCOMPARE(!cyrillicLines(result.out).isEmpty(), russian);
    // Catches what the line above lets through: empty output would pass there as English, but it
    // does not start with the English usage line.
    QCOMPARE(result.out.startsWith(QLatin1String("Usage: tarselctl")), !russian);
}

// A --language value the program does not speak is an error with exit code 2, not a silent fall
// back to another language.
void TestCtlEnglish::unknownLanguageRefused()
{
    const CtlResult result = runIn(QDir::tempPath(),
                                   {QStringLiteral("--language"), QStringLiteral("de"),
                                    QStringLiteral("list"), QStringLiteral("--no-system-ports")},
                                   withLocale(QStringLiteral("ru_RU.UTF-8")));
    QVERIFY(result.finished);
    QCOMPARE(result.exitCode, 2);
    // Told in the system's language, as the language asked for is none the program speaks.
    QVERIFY2(result.err.startsWith(QStringLiteral("Неизвестный язык «de»")),
             qPrintable(result.err));
}

// QProcess needs an application object but no display, so the test runs with QCoreApplication.
QTEST_GUILESS_MAIN(TestCtlEnglish)
#include "tst_ctlenglish.moc"
