/*
 * Checks the command line from three sides. CommandLine is parsed inside the test process, the
 * built program is run as a child for its output and exit code, and StartUp's choice of an OpenGL
 * setting is read back from the environment. The table-driven tests take their cases from the
 * _data function of the same name. The last test holds the option names from CommandLine against
 * the program's help and its manual page, so a new option has to appear in all three.
 */
#include "CommandLine.h"
#include "OptionTexts.h"
#include "StartUp.h"

#include <QtCore/QProcess>
#include <QtTest/QtTest>

// The options, and the program's answers in a terminal that has no display.
class TestCommandLine : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void parsing_data();
    void parsing();
    void qtOptionsAreLeftToTheApplication();
    void answersWithoutDisplay_data();
    void answersWithoutDisplay();
    void openGlIntegrationOnlyForXcb_data();
    void openGlIntegrationOnlyForXcb();
    void helpAndManualPageNameEveryOption();
};

void TestCommandLine::initTestCase()
{
    StartUp::setIdentity();
}

void TestCommandLine::parsing_data()
{
    // The columns' order and types must match what the row helper streams below, and their names
    // are repeated in parsing().
    QTest::addColumn<QStringList>("arguments");
    // The outcome travels as an int, so the enum needs no registration as a metatype.
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QStringList>("ports");
    QTest::addColumn<QStringList>("excluded");
    QTest::addColumn<bool>("noSystemPorts");
    QTest::addColumn<QStringList>("models");
    QTest::addColumn<bool>("noNotifications");

    // The defaults describe a plain run, so a row names just what differs from it. They are
    // positional: a row that sets a late one has to fill in those before it, as the row for
    // notifications does.
    const auto row = [](const char *name, const QStringList &arguments,
                        CommandLine::Outcome outcome, const QStringList &ports = {},
                        const QStringList &excluded = {}, bool noSystemPorts = false,
                        const QStringList &models = {}, bool noNotifications = false) {
        QTest::newRow(name) << arguments << int(outcome) << ports << excluded << noSystemPorts
                            << models << noNotifications;
    };
    row("no options", {}, CommandLine::Run);
    row("help", {"--help"}, CommandLine::ShowHelp);
    row("short help", {"-h"}, CommandLine::ShowHelp);
    row("help with Qt options", {"--help-all"}, CommandLine::ShowHelp);
    row("version", {"--version"}, CommandLine::ShowVersion);
    // Covers both ways to give a value, "--port X" and "--port=X". Ports and exclusions are
    // interleaved on purpose: each list must collect its own values and keep their order.
    row("repeated ports and exclusions",
        {"--port", "/dev/ttyUSB0", "--exclude-port", "/dev/ttyS0", "--port=/dev/ttyUSB1",
         "--exclude-port", "/dev/serial/by-id/usb-gps-port0"},
        CommandLine::Run, {"/dev/ttyUSB0", "/dev/ttyUSB1"},
        {"/dev/ttyS0", "/dev/serial/by-id/usb-gps-port0"});
    row("listed ports only", {"--no-system-ports", "--port", "/dev/ttyUSB0"}, CommandLine::Run,
        {"/dev/ttyUSB0"}, {}, true);
#ifdef Q_OS_WIN
    row("simulation is not available here", {"--simulate", "tarsel"}, CommandLine::Mistake);
#else
    // One --simulate takes several models separated by commas, and their order is kept.
    row("simulated models", {"--simulate", "tarselx,tarsel", "--no-system-ports"}, CommandLine::Run,
        {}, {}, true, {"tarselx", "tarsel"});
    // A single unknown name spoils the whole list, although tarsel beside it is known.
    row("unknown simulated model", {"--simulate", "tarsel,tarsel-z"}, CommandLine::Mistake);
#endif
    row("no desktop notifications", {"--no-notifications"}, CommandLine::Run, {}, {}, false, {},
        true);
    row("unknown option", {"--bogus"}, CommandLine::Mistake);
    row("option without its value", {"--port"}, CommandLine::Mistake);
    // A port needs --port before it; a bare path is refused.
    row("stray argument", {"/dev/ttyUSB0"}, CommandLine::Mistake);
}

void TestCommandLine::parsing()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, outcome);
    CommandLine options;
    // The list starts with the program's name, as the application's own arguments do.
    QCOMPARE(int(options.parse(QStringList {"tarsel-control"} + arguments)), outcome);
    // After a mistake just the message counts: it must point the user to --help. The parsed values
    // are not compared for such rows.
    if (outcome == CommandLine::Mistake) {
        QVERIFY(options.errorText().contains("--help"));
        return;
    }
    // QTEST compares with the current row's column of that name. Rows for help and version get
    // here too and so expect the defaults.
    QTEST(options.ports, "ports");
    QTEST(options.excludedPorts, "excluded");
    QTEST(options.noSystemPorts, "noSystemPorts");
    QTEST(options.simulatedModels, "models");
    QTEST(options.noNotifications, "noNotifications");
}

void TestCommandLine::qtOptionsAreLeftToTheApplication()
{
    // Three shapes of Qt option: -platform takes the next argument with it, -style=fusion carries
    // its value, -reverse has none. After "--" nothing is an option any more, so the second
    // -platform has to stay.
    const QStringList arguments {"tarsel-control", "-platform", "xcb", "--port",   "/dev/ttyUSB0",
                                 "-style=fusion",  "-reverse",  "--",  "-platform"};
    QCOMPARE(CommandLine::withoutQtOptions(arguments),
             QStringList({"tarsel-control", "--port", "/dev/ttyUSB0", "--", "-platform"}));
    CommandLine options;
    // The first seven arguments end at -reverse. The "--" and the -platform after it are cut off,
    // since that one would count as a stray argument and make the outcome a Mistake.
    QCOMPARE(options.parse(arguments.mid(0, 7)), CommandLine::Run);
    QCOMPARE(options.ports, QStringList {"/dev/ttyUSB0"});
}

void TestCommandLine::answersWithoutDisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("stdoutHas");
    QTest::addColumn<QString>("stderrHas");
    // Help language, version option and usage-error code are tarselctl's too.
    QTest::newRow("help") << QStringList {"--help"} << 0 << "--exclude-port"
                          << "";
    QTest::newRow("help in the program's language") << QStringList {"-h"} << 0 << "Коды завершения:"
                                                    << "";
    // The version is written out in this row and the next, so both change with the program's
    // version.
    QTest::newRow("version") << QStringList {"--version"} << 0 << "tarsel-control 3.1.4"
                             << "";
    QTest::newRow("short version") << QStringList {"-v"} << 0 << "tarsel-control 3.1.4"
                                   << "";
    // A usage error ends with code 2, and the message on stderr names the word that was not
    // understood.
    QTest::newRow("unknown option") << QStringList {"--bogus"} << 2 << ""
                                    << "bogus";
    QTest::newRow("unknown simulated model") << QStringList {"--simulate", "nothing"} << 2 << ""
                                             << "nothing";
}

// Over SSH or in a console there is no display: the answers must not need one.
void TestCommandLine::answersWithoutDisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, stdoutHas);
    QFETCH(QString, stderrHas);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Taken from the child's environment alone. QT_QPA_PLATFORM goes as well: a value such as
    // offscreen, common in test runs, would let the program start without a display and hide that
    // it needs one.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(TARSEL_CONTROL_PATH), arguments);
    // Also false when the program could not be started, so a wrong path fails here and not in the
    // comparisons below.
    QVERIFY(program.waitForFinished(20000));
    const QString out = QString::fromLocal8Bit(program.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(program.readAllStandardError());
    // Comes before the exit code, which means something only after a normal exit.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    // QVERIFY2 instead of QCOMPARE, so that a failure prints what the program wrote to stderr.
    QVERIFY2(program.exitCode() == exitCode, qPrintable(err));
    QVERIFY2(out.contains(stdoutHas), qPrintable(out));
    QVERIFY2(err.contains(stderrHas), qPrintable(err));
    QVERIFY2(!err.contains("display"), qPrintable(err));
}

void TestCommandLine::openGlIntegrationOnlyForXcb_data()
{
    QTest::addColumn<QByteArray>("platformVariable");
    QTest::addColumn<QByteArray>("userChoice");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("expected");
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    const QByteArray none("none");
#else
    const QByteArray none; // the setting does not exist there
#endif
    // With neither variable nor option the platform counts as xcb.
    QTest::newRow("default platform") << QByteArray() << QByteArray() << QStringList() << none;
    QTest::newRow("xcb chosen") << QByteArray("xcb") << QByteArray() << QStringList() << none;
    // xcb need not come first: being named anywhere in the list of fallbacks is enough.
    QTest::newRow("xcb as the fallback of wayland")
        << QByteArray("wayland;xcb") << QByteArray() << QStringList() << none;
    QTest::newRow("offscreen") << QByteArray("offscreen") << QByteArray() << QStringList()
                               << QByteArray();
    QTest::newRow("wayland") << QByteArray("wayland") << QByteArray() << QStringList()
                             << QByteArray();
    // The variable alone would give the result of the xcb row; the argument has the last word.
    QTest::newRow("-platform offscreen overrides the variable")
        << QByteArray("xcb") << QByteArray() << QStringList {"-platform", "offscreen"}
        << QByteArray();
    // Same platform as the first row, but a value already set must come through unchanged.
    QTest::newRow("user's own choice is kept")
        << QByteArray() << QByteArray("xcb_egl") << QStringList() << QByteArray("xcb_egl");
}

void TestCommandLine::openGlIntegrationOnlyForXcb()
{
    QFETCH(QByteArray, platformVariable);
    QFETCH(QByteArray, userChoice);
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, expected);
    // The test changes its own process's environment, so the platform is put back afterwards for
    // the tests that follow.
    const QByteArray savedPlatform = qgetenv("QT_QPA_PLATFORM");
    // An empty cell stands for a variable that is not set, so it is removed rather than set to
    // nothing.
    const auto set = [](const char *name, const QByteArray &value) {
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value);
    };
    set("QT_QPA_PLATFORM", platformVariable);
    set("QT_XCB_GL_INTEGRATION", userChoice);
    // Owns the characters that argv points to, so it has to live, unchanged, until the call is
    // over.
    QList<QByteArray> storage {"tarsel-control"};
    for (const QString &argument : arguments)
        storage << argument.toLocal8Bit();
    std::vector<char *> argv;
    for (QByteArray &argument : storage)
        argv.push_back(argument.data());
    // Ends the array as main()'s argv ends; the count passed below leaves it out.
    argv.push_back(nullptr);

    StartUp::avoidUnusedOpenGl(int(storage.size()), argv.data());
    const QByteArray result = qgetenv("QT_XCB_GL_INTEGRATION");
    set("QT_QPA_PLATFORM", savedPlatform);
    // Cleared before the comparison, because a failing QCOMPARE returns at once and would leave
    // this row's setting to the next.
    qunsetenv("QT_XCB_GL_INTEGRATION");
    QCOMPARE(result, expected);
}

// An option added to the program and left out of its help or manual page shows here, and so does a
// text that names an option the program does not take.
void TestCommandLine::helpAndManualPageNameEveryOption()
{
    QStringList options = CommandLine::optionNames();
    // Each list is sorted before it is compared: the texts may present the options in an order of
    // their own, and QCOMPARE on lists looks at order.
    options.sort();
    // Guards the comparisons below, which would also hold if the program's list and the extracted
    // ones were all empty.
    QVERIFY(options.contains(QStringLiteral("no-notifications")));

    QProcess program;
    program.start(QStringLiteral(TARSEL_CONTROL_PATH), {QStringLiteral("--help")});
    QVERIFY(program.waitForFinished(20000));
    const QString help = QString::fromUtf8(program.readAllStandardOutput());
    QStringList helped
        = OptionTexts::named(OptionTexts::helpBlock(help, QStringLiteral("Параметры:")));
    helped.sort();
    QCOMPARE(helped, options);

    const QString page = OptionTexts::fileText(QStringLiteral(TARSEL_MAN_DIR "/tarsel-control.1"));
    QVERIFY(!page.isEmpty());
    // Equal lists mean that each option has its heading and no heading is left over from an option
    // that is gone.
    QStringList described = OptionTexts::manOptionHeadings(page);
    described.sort();
    QCOMPARE(described, options);
    // The page's other sections may name tarselctl's options.
    const QString synopsis = OptionTexts::manSection(page, QStringLiteral("SYNOPSIS"));
    const QString optionsSection = OptionTexts::manSection(page, QStringLiteral("OPTIONS"));
    QVERIFY(!synopsis.isEmpty());
    // The other direction, over running text: an option mentioned in the help outside its option
    // block, or in the synopsis, has to exist too.
    for (const QString &name :
         OptionTexts::named(synopsis + optionsSection) + OptionTexts::named(help))
        QVERIFY2(options.contains(name), qPrintable(QStringLiteral("--%1 is no option").arg(name)));
}

// Creates a QCoreApplication, so the test itself also runs where there is no display.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
