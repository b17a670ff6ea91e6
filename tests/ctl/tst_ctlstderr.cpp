// What tarselctl says on standard error comes from tarselctl: no warning of Qt's own while the
// search connects to many serial device servers at once (each on its own worker).

#include "CtlRun.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QTcpServer>
#include <QtTest/QtTest>
#include <memory>
#include <vector>

namespace {

// Silent servers on the loopback: the kernel completes the connections, nobody answers.
constexpr int Servers = 12;

} // namespace

class TestCtlStderr : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void noQtWarnings_data();
    void noQtWarnings();
};

void TestCtlStderr::noQtWarnings_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<int>("timeoutMs"); // watch runs until it is stopped
    // Qt's warning came in about one run of four: enough runs that a return of it shows.
    QTest::addColumn<int>("runs");
    QTest::newRow("backup") << QStringList {QStringLiteral("backup"), QStringLiteral("51170"),
                                            QStringLiteral("backup.xml")}
                            << 20000 << 12;
    QTest::newRow("watch") << QStringList {QStringLiteral("watch"), QStringLiteral("51170")} << 3000
                           << 8;
}

void TestCtlStderr::noQtWarnings()
{
    QFETCH(QStringList, command);
    QFETCH(int, timeoutMs);
    QFETCH(int, runs);
    std::vector<std::unique_ptr<QTcpServer>> servers;
    QStringList remote;
    for (int i = 0; i < Servers; ++i) {
        servers.push_back(std::make_unique<QTcpServer>());
        QVERIFY(servers.back()->listen(QHostAddress::LocalHost));
        remote << QStringLiteral("%1://127.0.0.1:%2")
                      .arg(i % 2 ? QStringLiteral("rfc2217") : QStringLiteral("socket"))
                      .arg(servers.back()->serverPort());
    }
    QTemporaryDir work;
    QFile settings(work.filePath(QStringLiteral("settings.ini")));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write("[ports]\nremote=" + remote.join(QStringLiteral(", ")).toUtf8() + "\n");
    settings.close();
    for (int run = 0; run < runs; ++run) {
        const CtlResult result = runCtl(onlyPorts({}) << QStringLiteral("--simulate")
                                                      << QStringLiteral("tarselx") << command,
                                        work.path(), timeoutMs);
        // The chassis was found and worked with: the run got past the search.
        QVERIFY2(result.out.contains(QStringLiteral("PSN000051170"))
                     || result.out.contains(QStringLiteral("записаны")),
                 qPrintable(result.out + result.err));
        QVERIFY2(!result.err.contains(QStringLiteral("already registered")),
                 qPrintable(result.err));
        QVERIFY2(!result.err.contains(QStringLiteral("QObject")), qPrintable(result.err));
    }
}

QTEST_GUILESS_MAIN(TestCtlStderr)
#include "tst_ctlstderr.moc"
