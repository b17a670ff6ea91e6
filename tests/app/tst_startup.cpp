#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <unistd.h>

// Where the program works: started in its own folder where it cannot write (a system prefix, as
// Program Files on Windows), it moves to the user's data folder and reads "settings.ini" there;
// anywhere else it stays. The program's folder is made read-only by a read-only bind mount in a
// mount namespace of the test's own: even root cannot write into it then. Which folder the
// program works in shows in the language of its help, chosen by the settings.ini found there.
class TestStartUp : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void workingFolder_data();
    void workingFolder();
};

void TestStartUp::workingFolder_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("startedInItsFolder");
    QTest::addColumn<bool>("movesToDataFolder");
    QTest::newRow("read-only, started in its folder") << true << true << true;
    QTest::newRow("writable, started in its folder") << false << true << false;
    QTest::newRow("read-only, started elsewhere") << true << false << false;
}

void TestStartUp::workingFolder()
{
    QFETCH(bool, readOnly);
    QFETCH(bool, startedInItsFolder);
    QFETCH(bool, movesToDataFolder);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString program = dir.filePath(QStringLiteral("program"));
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    const QString dataHome = dir.filePath(QStringLiteral("data"));
    const QString dataFolder = dataHome + QStringLiteral("/Демодуляторы Tarsel и Tarsel-X");
    for (const QString &folder : {program, elsewhere, dataFolder})
        QVERIFY(QDir().mkpath(folder));
    QVERIFY(QFile::copy(QStringLiteral(TARSEL_CONTROL_PATH),
                        program + QStringLiteral("/tarsel-control")));
    // Only the data folder's settings ask for English; the program's language is otherwise
    // Russian (LANGUAGE=ru).
    QFile settings(dataFolder + QStringLiteral("/settings.ini"));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write("language=en\n");
    settings.close();

    // In the namespace: the folder made read-only, checked, then the program started.
    const QString script = QStringLiteral(
        "set -e\n"
        "if [ \"$3\" = ro ]; then\n"
        "  mount --bind \"$1\" \"$1\"\n"
        "  mount -o remount,bind,ro \"$1\"\n"
        "  if touch \"$1/probe\" 2>/dev/null; then echo 'still writable' >&2; exit 3; fi\n"
        "fi\n"
        "cd \"$2\"\n"
        "exec \"$1/tarsel-control\" --help\n");
    QStringList arguments {QStringLiteral("--mount"), QStringLiteral("--propagation"),
                           QStringLiteral("private")};
    if (::geteuid() != 0)
        arguments << QStringLiteral("--map-root-user");
    arguments << QStringLiteral("sh") << QStringLiteral("-c") << script << QStringLiteral("sh")
              << program << (startedInItsFolder ? program : elsewhere)
              << (readOnly ? QStringLiteral("ro") : QStringLiteral("rw"));
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    environment.insert(QStringLiteral("LANGUAGE"), QStringLiteral("ru"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("unshare"), arguments);
    QVERIFY2(process.waitForFinished(30000), qPrintable(process.errorString()));
    const QString error = QString::fromUtf8(process.readAllStandardError());
    QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
             qPrintable(QStringLiteral("exit code %1: %2").arg(process.exitCode()).arg(error)));
    const QString help = QString::fromUtf8(process.readAllStandardOutput());
    QVERIFY2(help.contains(QStringLiteral("--port")), qPrintable(help));
    QCOMPARE(help.startsWith(QStringLiteral("Usage:")), movesToDataFolder);
    QCOMPARE(help.contains(QStringLiteral("Использование")) || !help.startsWith("Usage:"),
             !movesToDataFolder);
    // Nothing was written beside the program, where it could not write.
    if (readOnly) {
        QCOMPARE(QDir(program).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList {QStringLiteral("tarsel-control")});
    }
}

QTEST_GUILESS_MAIN(TestStartUp)

#include "tst_startup.moc"
