/*
 * Installs a finished build tree into a temporary directory, checks the files that land there and
 * then starts the installed program. The build must define CMAKE_COMMAND_PATH and BUILD_TREE as
 * string literals. A failed check leaves the slot at once, so the program is started only after
 * the install has succeeded and its files were found.
 */
#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

// `cmake --install` into a temporary prefix gives a program that runs from there, with its menu
// entry, icons and manual page where the desktop looks for them.
class TestInstall : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void installedProgramRuns();
};

void TestInstall::installedProgramRuns()
{
    // Deletes the directory with its contents when the slot ends; declared first, it outlives both
    // processes that use it.
    QTemporaryDir prefix;
    QVERIFY(prefix.isValid());
    QProcess install;
    install.start(QStringLiteral(CMAKE_COMMAND_PATH),
                  {QStringLiteral("--install"), QStringLiteral(BUILD_TREE),
                   QStringLiteral("--prefix"), prefix.path()});
    // Also false when cmake could not be started, so the exit code is read only after the process
    // has ended within 60 seconds.
    QVERIFY(install.waitForFinished(60000));
    QVERIFY2(install.exitCode() == 0, install.readAllStandardError().constData());

    const QDir root(prefix.path());
    QVERIFY(QFileInfo(root.filePath("bin/tarsel-control")).isExecutable());
    const QString desktop = root.filePath("share/applications/tarsel-control.desktop");
    QFile entry(desktop);
    QVERIFY(entry.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString text = QString::fromUtf8(entry.readAll());
    for (const char *line : {"Exec=tarsel-control", "Icon=tarsel-control",
                             "Name[ru]=Демодуляторы Tarsel и Tarsel-X", "Categories=Utility;"})
        QVERIFY2(text.contains(QString::fromUtf8(line)), line);
    // One arg() fills both %1 marks: 48 looks in 48x48/apps.
    for (int size : {16, 32, 48, 256})
        QVERIFY(QFile::exists(root.filePath(
            QStringLiteral("share/icons/hicolor/%1x%1/apps/tarsel-control.png").arg(size))));
    QVERIFY(QFile::exists(root.filePath("share/man/man1/tarsel-control.1")));
    // The command-line twin comes with its own page.
    QVERIFY(QFileInfo(root.filePath("bin/tarselctl")).isExecutable());
    QVERIFY(QFile::exists(root.filePath("share/man/man1/tarselctl.1")));
    // The monitor's alert rules, and on Linux its unit, which starts the tarselctl of this prefix.
    QVERIFY(QFile::exists(root.filePath("share/tarsel-control/prometheus/tarsel-alerts.yml")));
#ifdef Q_OS_LINUX
    QFile unit(root.filePath("lib/systemd/system/tarsel-monitor.service"));
    QVERIFY(unit.open(QIODevice::ReadOnly | QIODevice::Text));
    // The prefix has a new name on each run, so the unit can hold this path only if the install
    // step writes it there.
    const QString execStart
        = QStringLiteral("ExecStart=%1 monitor").arg(root.filePath("bin/tarselctl"));
    QVERIFY2(QString::fromUtf8(unit.readAll()).contains(execStart), qPrintable(execStart));
#endif

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Without these two variables, --version must answer with no X display and no platform plugin
    // named for it.
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(root.filePath("bin/tarsel-control"), {QStringLiteral("--version")});
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitCode(), 0);
    QCOMPARE(QString::fromLocal8Bit(program.readAllStandardOutput()).trimmed(),
             QStringLiteral("tarsel-control 3.1.4"));
}

QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
