/*
 * Checks the Russian text that PortDiagnostics gives for a port the search could not use. Each
 * table row builds a PortProblem from a port name, a kind and, where needed, an error text or a
 * holder, and compares the result with the full expected wording. line() gives the port's name and
 * the reason, reason() the reason alone, and lines() a list without the ports named in its second
 * argument. Expected names and some reasons depend on the platform, so parts of the tables are
 * compiled conditionally.
 */
#include "PortDiagnostics.h"

#include <QtTest/QtTest>

// Needed for QTest::addColumn and QFETCH to carry the enum as a column type.
Q_DECLARE_METATYPE(PortProblem::Kind)

// The searching page's words for each port the search could not use.
class TestPortDiagnostics : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void line_data();
    void line();
    void ownPortsAreLeftOut();
    void portsLeftAlone_data();
    void portsLeftAlone();
    void networkPorts_data();
    void networkPorts();
};

void TestPortDiagnostics::line_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<PortProblem::Kind>("kind");
    QTest::addColumn<QString>("expected");
    // Must be the same text that line() below passes as the error text, because the rows that
    // quote the system build their expectation from it.
    const QString systemText = QStringLiteral("Input/output error");
#ifdef Q_OS_WIN
    // On Windows the name is shown as given, with no /dev/ in front, and these two kinds show the
    // system's text instead of a fixed phrase.
    QTest::newRow("no access: the system's words")
        << "COM3" << PortProblem::NoAccess << "COM3: " + systemText;
    QTest::newRow("missing: the system's words")
        << "COM9" << PortProblem::Missing << "COM9: " + systemText;
    QTest::newRow("excluded") << "COM1" << PortProblem::Excluded << "COM1: исключён из поиска";
#else
#ifdef Q_OS_LINUX
    // The bare name ttyUSB0 must come out as /dev/ttyUSB0. The advice about the dialout group is
    // expected on Linux only.
    QTest::newRow("no access, named as the system lists it")
        << "ttyUSB0" << PortProblem::NoAccess
        << "/dev/ttyUSB0: нет доступа — добавьте пользователя в группу dialout";
#endif
    // A name that is already a path gets no second /dev/, and the system's text is dropped in
    // favour of a fixed phrase.
    QTest::newRow("missing --port path")
        << "/dev/ttyUSB9" << PortProblem::Missing << "/dev/ttyUSB9: устройство не найдено";
    QTest::newRow("busy") << "ttyACM0" << PortProblem::Busy
                          << "/dev/ttyACM0: занят другой программой";
    QTest::newRow("excluded") << "ttyS0" << PortProblem::Excluded
                              << "/dev/ttyS0: исключён из поиска";
    QTest::newRow("resting") << "/dev/ttyUSB2" << PortProblem::Resting
                             << "/dev/ttyUSB2: отвечает, но не передает конфигурацию";
    QTest::newRow("boot loader waiting for firmware")
        << "/dev/ttyUSB3" << PortProblem::WaitingForFirmware
        << "/dev/ttyUSB3: ожидает прошивку — tarselctl update-firmware --recover";
    // A path given with --port that names a plain file.
    const QString file = QCoreApplication::applicationFilePath();
    // The test's own executable is a plain file sure to exist wherever the test runs. Its kind is
    // OtherError, as in the ttyUSB1 row below, yet the wording differs: the file is said to be no
    // serial port and the system's text moves into parentheses.
    QTest::newRow("a plain file") << file << PortProblem::OtherError
                                  << file + ": не последовательный порт (" + systemText + ")";
#endif
    // With no more specific phrase for the kind, the system's text itself is the reason:
    // "/dev/ttyUSB1: Input/output error", or without /dev/ on Windows.
    QTest::newRow("other error: the system's words") << "ttyUSB1" << PortProblem::OtherError
                                                     << QStringLiteral("%1: %2").arg(
#ifdef Q_OS_WIN
                                                            QStringLiteral("ttyUSB1"),
#else
                                                            QStringLiteral("/dev/ttyUSB1"),
#endif
                                                            systemText);
}

void TestPortDiagnostics::line()
{
    QFETCH(QString, port);
    QFETCH(PortProblem::Kind, kind);
    QFETCH(QString, expected);
    // Every row gets the same error text, so a row whose expectation lacks it also proves that the
    // kind leaves it out.
    QCOMPARE(PortDiagnostics::line({port, kind, QStringLiteral("Input/output error")}), expected);
}

void TestPortDiagnostics::ownPortsAreLeftOut()
{
    // Ports 7 and 9 are passed below as the program's own, one busy and one excluded, so the kind
    // must not matter for leaving a port out. Port 8 is busy like port 7 but not in that list, and
    // has to remain.
    const PortProblems problems {{"/dev/pts/7", PortProblem::Busy, {}},
                                 {"/dev/pts/8", PortProblem::Busy, {}},
                                 {"/dev/pts/9", PortProblem::Excluded, {}}};
    const QStringList lines = PortDiagnostics::lines(problems, {"/dev/pts/7", "/dev/pts/9"});
    QCOMPARE(lines.size(), 1);
    // Only the start is compared, which tells which port is left; the wording of a busy port is
    // covered by the table above.
    QVERIFY(lines.first().startsWith("/dev/pts/8: "));
}

// The ports the search leaves alone on purpose say why, in the words of the other reasons.
void TestPortDiagnostics::portsLeftAlone_data()
{
    QTest::addColumn<PortProblem::Kind>("kind");
    QTest::addColumn<QString>("holder");
    QTest::addColumn<QString>("reason");
    QTest::newRow("the kernel's console")
        << PortProblem::Console << QString() << QStringLiteral("консоль ядра — не опрашивается");
    // The holder is put in parentheses after the phrase; the next row has none and must show no
    // empty parentheses.
    QTest::newRow("held by a getty, named")
        << PortProblem::HeldByProgram << QStringLiteral("agetty, PID 612")
        << QStringLiteral("занят другой программой (agetty, PID 612)");
    QTest::newRow("held by a program not known by name")
        << PortProblem::HeldByProgram << QString() << QStringLiteral("занят другой программой");
    QTest::newRow("silent, probed less often")
        << PortProblem::Quiet << QString() << QStringLiteral("нет ответа — опрашивается реже");
}

void TestPortDiagnostics::portsLeftAlone()
{
    QFETCH(PortProblem::Kind, kind);
    QFETCH(QString, holder);
    QFETCH(QString, reason);
    // The error text is left empty, so the reason can come only from the kind and the holder.
    const PortProblem problem(QStringLiteral("ttyS0"), kind, QString(), holder);
    QCOMPARE(PortDiagnostics::reason(problem), reason);
#ifndef Q_OS_WIN
    // Checks that line() is the name, a colon and the same reason. Windows is left out because the
    // /dev/ prefix isn't added there.
    QCOMPARE(PortDiagnostics::line(problem), QStringLiteral("/dev/ttyS0: ") + reason);
#endif
}

// A server's port: what the server or the network said names them; every other reason reads as for
// a local port, never empty.
void TestPortDiagnostics::networkPorts_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<PortProblem::Kind>("kind");
    QTest::addColumn<QString>("errorText");
    QTest::addColumn<QString>("expected");
    const QString raw = QStringLiteral("socket://rack1:4001");
    const QString telnet = QStringLiteral("rfc2217://rack1:4001");
    // The same kind reads differently for a local port, "занят другой программой"; here the other
    // user is another connection to the server, and the error text follows in parentheses.
    QTest::newRow("busy: another client of the server")
        << raw << PortProblem::Busy << QStringLiteral("Port already in use")
        << raw + ": занят другим подключением к серверу (Port already in use)";
    QTest::newRow("host name unknown")
        << telnet << PortProblem::Unresolved << QStringLiteral("Host not found")
        << telnet + ": имя узла не найдено (Host not found)";
    QTest::newRow("server unreachable")
        << raw << PortProblem::Unreachable << QStringLiteral("Connection refused")
        << raw + ": нет соединения с сервером (Connection refused)";
    // From here to the excluded row the error text is empty, and the reason must still be a
    // complete phrase.
    QTest::newRow("quiet after an unreachable server")
        << raw << PortProblem::Quiet << QString() << raw + ": нет ответа — опрашивается реже";
    QTest::newRow("boot loader behind a server")
        << telnet << PortProblem::WaitingForFirmware << QString()
        << telnet + ": ожидает прошивку — tarselctl update-firmware --recover";
    QTest::newRow("resting") << telnet << PortProblem::Resting << QString()
                             << telnet + ": отвечает, но не передает конфигурацию";
    QTest::newRow("excluded") << raw << PortProblem::Excluded << QString()
                              << raw + ": исключён из поиска";
    // The error text stands alone as the reason, without parentheses, and is already in Russian.
    QTest::newRow("other error: the server's words")
        << telnet << PortProblem::OtherError << QStringLiteral("сервер закрыл соединение")
        << telnet + ": сервер закрыл соединение";
}

void TestPortDiagnostics::networkPorts()
{
    QFETCH(QString, port);
    QFETCH(PortProblem::Kind, kind);
    QFETCH(QString, errorText);
    QFETCH(QString, expected);
    // Names with a scheme are expected unchanged, so these rows need no platform variants.
    QCOMPARE(PortDiagnostics::line({port, kind, errorText}), expected);
}

QTEST_GUILESS_MAIN(TestPortDiagnostics)
#include "tst_portdiagnostics.moc"
