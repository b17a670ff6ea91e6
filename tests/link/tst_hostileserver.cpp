// Serial device servers that misbehave, on 127.0.0.1: a compression bomb, floods of data,
// subnegotiations and negotiations, a server that reads nothing, and servers that do not set the
// line. The program stays bounded, names the reason and lets such a server rest.

#include "DeviceSearch.h"
#include "Port.h"
#include "PortCatalog.h"
#include "PortDiagnostics.h"
#include "Rfc2217Session.h"
#include "SearchDevice.h"
#include "TcpTransport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <zlib.h>

extern char **environ;

namespace {

QByteArray bytes(std::initializer_list<char> list)
{
    return QByteArray(list.begin(), int(list.size()));
}

constexpr char Iac = char(255);
constexpr char Sb = char(250);
constexpr char Se = char(240);
constexpr char Will = char(251);
constexpr char Compress2 = char(86);

// How the stand-in server behaves once a client connected.
enum class Behaviour {
    Silent, // reads everything, sends nothing
    CompressionBomb, // starts compression unasked, then deflated zeros without end
    RawFlood, // line bytes without end
    HugeSubnegotiations, // 64 KB subnegotiations of the COM-PORT-OPTION, one after another
    EndlessNegotiation, // WILL for every option, over and over
    ReadsNothing, // never reads what it is sent
};

// A serial device server stand-in on its own thread, on 127.0.0.1: it takes one connection after
// another and behaves as told on each, until the client closes it. It counts the connections.
class HostileServer
{
public:
    explicit HostileServer(Behaviour behaviour)
        : behaviour(behaviour)
    {
        listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listener, reinterpret_cast<sockaddr *>(&address), length) != 0
            || ::listen(listener, 8) != 0
            || ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        tcpPort = ntohs(address.sin_port);
        thread = std::thread([this] { serve(); });
    }

    ~HostileServer()
    {
        stopping = true;
        if (thread.joinable())
            thread.join();
        ::close(listener);
    }

    QString portName(const QString &scheme) const
    {
        return QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(tcpPort);
    }
    bool isListening() const { return tcpPort != 0; }
    int connections() const { return accepted; }

private:
    void serve()
    {
        while (!stopping) {
            pollfd waiting {listener, POLLIN, 0};
            if (::poll(&waiting, 1, 20) <= 0)
                continue;
            const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            ++accepted;
            if (behaviour == Behaviour::ReadsNothing) {
                const int small = 4096;
                ::setsockopt(client, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
            }
            talk(client);
            ::close(client);
        }
    }

    // What the server sends next; empty when it has nothing to send.
    QByteArray next(z_stream &deflater, bool &started)
    {
        switch (behaviour) {
        case Behaviour::Silent:
        case Behaviour::ReadsNothing:
            return QByteArray();
        case Behaviour::CompressionBomb: {
            QByteArray out;
            if (!started)
                out = bytes({Iac, Sb, Compress2, Iac, Se});
            started = true;
            static const QByteArray zeros(64 * 1024, '\0');
            QByteArray deflated(64 * 1024, '\0');
            deflater.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zeros.constData()));
            deflater.avail_in = uInt(zeros.size());
            deflater.next_out = reinterpret_cast<Bytef *>(deflated.data());
            deflater.avail_out = uInt(deflated.size());
            ::deflate(&deflater, Z_NO_FLUSH);
            deflated.resize(deflated.size() - int(deflater.avail_out));
            return out + deflated;
        }
        case Behaviour::RawFlood:
            return QByteArray(16 * 1024, 'U');
        case Behaviour::HugeSubnegotiations:
            return bytes({Iac, Sb, char(Rfc2217Session::ComPortOption)})
                + QByteArray(64 * 1024, 'x') + bytes({Iac, Se});
        case Behaviour::EndlessNegotiation: {
            QByteArray out;
            for (int option = 0; option < 256; ++option)
                out += bytes({Iac, Will, char(option)});
            return out;
        }
        }
        return QByteArray();
    }

    void talk(int client)
    {
        z_stream deflater {};
        ::deflateInit(&deflater, Z_BEST_COMPRESSION);
        bool started = false;
        QByteArray pending;
        char scratch[4096];
        while (!stopping) {
            if (pending.isEmpty())
                pending = next(deflater, started);
            pollfd ready {client, short(POLLIN | (pending.isEmpty() ? 0 : POLLOUT)), 0};
            if (::poll(&ready, 1, 20) < 0)
                break;
            if ((ready.revents & POLLIN) && behaviour != Behaviour::ReadsNothing) {
                const ssize_t got = ::recv(client, scratch, sizeof scratch, 0);
                if (got <= 0)
                    break;
            }
            if (ready.revents & (POLLHUP | POLLERR))
                break;
            if (behaviour == Behaviour::ReadsNothing) {
                // Still there as long as the client is: a closed connection reads as end of file.
                char peek;
                if (::recv(client, &peek, 1, MSG_PEEK | MSG_DONTWAIT) == 0)
                    break;
            }
            if ((ready.revents & POLLOUT) && !pending.isEmpty()) {
                const ssize_t sent
                    = ::send(client, pending.constData(), size_t(pending.size()), MSG_NOSIGNAL);
                if (sent < 0 && errno != EAGAIN)
                    break;
                if (sent > 0)
                    pending.remove(0, int(sent));
            }
        }
        ::deflateEnd(&deflater);
    }

    const Behaviour behaviour;
    int listener = -1;
    quint16 tcpPort = 0;
    std::atomic_bool stopping {false};
    std::atomic_int accepted {0};
    std::thread thread;
};

// The child's part: one identification attempt on `name`, its problem written to `file` as the
// kind on the first line and the reason after it.
int probe(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Port port;
    SearchDevice::DeviceType type = SearchDevice::Tarsel;
    PortProblems problems;
    const QString name = QString::fromLocal8Bit(argv[2]);
    if (name == QLatin1String("-"))
        return 0; // the figure of a process that did nothing
    SearchDevice::tryPort(&port, name, type, problems);
    QFile out(QString::fromLocal8Bit(argv[3]));
    if (!out.open(QIODevice::WriteOnly))
        return 2;
    if (!problems.isEmpty())
        out.write(QByteArray::number(int(problems.constFirst().kind)) + '\n'
                  + PortDiagnostics::line(problems.constFirst()).toUtf8());
    return 0;
}

struct ProbeResult
{
    bool ran = false;
    long maxResidentKb = 0;
    int kind = -1;
    QString line;
};

// Runs probe() in a child process of this executable and takes its peak resident memory.
ProbeResult runProbe(const QString &name, const QString &file)
{
    ProbeResult result;
    const QByteArray self = QCoreApplication::applicationFilePath().toLocal8Bit();
    const QByteArray portName = name.toLocal8Bit();
    const QByteArray fileName = file.toLocal8Bit();
    char *arguments[] = {const_cast<char *>(self.constData()), const_cast<char *>("--probe"),
                         const_cast<char *>(portName.constData()),
                         const_cast<char *>(fileName.constData()), nullptr};
    pid_t child = 0;
    if (::posix_spawn(&child, self.constData(), nullptr, nullptr, arguments, environ) != 0)
        return result;
    int status = 0;
    rusage usage {};
    if (::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status)
        || WEXITSTATUS(status) != 0)
        return result;
    result.ran = true;
    result.maxResidentKb = usage.ru_maxrss;
    QFile in(file);
    if (in.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> lines = in.readAll().split('\n');
        result.kind = lines.value(0).isEmpty() ? -1 : lines.value(0).toInt();
        result.line = QString::fromUtf8(lines.mid(1).join('\n'));
    }
    return result;
}

} // namespace

Q_DECLARE_METATYPE(Behaviour)

class TestHostileServer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void hostileServerIsDropped_data();
    void hostileServerIsDropped();
    void serverThatReadsNothingIsDropped();
    void serverThatDoesNotSetTheLineRests_data();
    void serverThatDoesNotSetTheLineRests();

private:
    QTemporaryDir work;
    long idleResidentKb = 0;
};

void TestHostileServer::initTestCase()
{
    QVERIFY(work.isValid());
    // Under AddressSanitizer freed memory waits in a quarantine of up to 256 MB: the children
    // keep next to none, so that their peak is what they hold, not what they have read through.
    qputenv("ASAN_OPTIONS", qgetenv("ASAN_OPTIONS") + ":quarantine_size_mb=1");
    // What a child that loads everything and does nothing holds: the rows' figures are measured
    // against it, in this build (sanitizers and all).
    const ProbeResult idle = runProbe(QStringLiteral("-"), work.filePath(QStringLiteral("idle")));
    QVERIFY(idle.ran);
    idleResidentKb = idle.maxResidentKb;
}

void TestHostileServer::hostileServerIsDropped_data()
{
    QTest::addColumn<Behaviour>("behaviour");
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<QString>("reason");

    QTest::newRow("compression started unasked")
        << Behaviour::CompressionBomb << "rfc2217"
        << "сервер отключён: сервер включил сжатие, которое не было согласовано";
    QTest::newRow("line bytes without end, telnet")
        << Behaviour::RawFlood << "rfc2217"
        << "сервер отключён: сервер прислал больше 64 КБ, не дожидаясь ответа";
    // Read as fast as it comes and answering nothing: a silent port, at no cost.
    QTest::newRow("line bytes without end, raw TCP") << Behaviour::RawFlood << "socket"
                                                     << "";
    QTest::newRow("64 KB subnegotiations")
        << Behaviour::HugeSubnegotiations << "rfc2217"
        << "сервер отключён: сервер прислал подсогласование длиннее 1024 байт";
    QTest::newRow("negotiation without end")
        << Behaviour::EndlessNegotiation << "rfc2217"
        << "сервер отключён: сервер ведёт согласование параметров без конца (больше 100 команд)";
}

// The server is dropped at the first bound it passes, with that bound named, and the program
// never holds more than a few of its bounds' worth of memory (a child process' peak); a raw port
// is read as fast as it sends, so its flood only makes it a silent port.
void TestHostileServer::hostileServerIsDropped()
{
    QFETCH(Behaviour, behaviour);
    QFETCH(QString, scheme);
    QFETCH(QString, reason);

    HostileServer server(behaviour);
    QVERIFY(server.isListening());
    const QString name = server.portName(scheme);
    const ProbeResult result = runProbe(name, work.filePath(QString::number(int(behaviour))));
    QVERIFY(result.ran);
    if (reason.isEmpty()) {
        QCOMPARE(result.kind, -1);
    } else {
        QCOMPARE(result.kind, int(PortProblem::Hostile));
        QCOMPARE(result.line, name + QStringLiteral(": ") + reason);
    }
    const long grownKb = result.maxResidentKb - idleResidentKb;
    qInfo("%ld KB above an idle process", grownKb);
    QVERIFY2(grownKb < 32 * 1024,
             qPrintable(QStringLiteral("%1 KB more than an idle process").arg(grownKb)));
}

// Line bytes for a server that takes nothing pile up only to the bound; then it is dropped.
void TestHostileServer::serverThatReadsNothingIsDropped()
{
    HostileServer server(Behaviour::ReadsNothing);
    QVERIFY(server.isListening());
    Port port;
    port.setPortName(server.portName(QStringLiteral("socket")));
    QVERIFY2(port.open(QIODevice::ReadWrite), qPrintable(port.openProblem().errorText));
    const QByteArray block(4096, 'A');
    qint64 written = 0;
    // Far more than the kernel's buffers and the bound together.
    while (written < 64 * 1024 * 1024 && port.write(block) == block.size()) {
        written += block.size();
        QVERIFY(port.bytesToWrite() <= TcpTransport::PendingLimit);
        port.waitForBytesWritten(0);
    }
    QVERIFY2(written < 64 * 1024 * 1024, "still writing to a server that reads nothing");
    PortProblem problem;
    QVERIFY(port.lostProblem(problem));
    QCOMPARE(problem.kind, PortProblem::Hostile);
    QCOMPARE(problem.errorText,
             QStringLiteral("сервер не принимает отправленное (больше 256 КБ ждут отправки)"));
}

void TestHostileServer::serverThatDoesNotSetTheLineRests_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<int>("kind");
    QTest::newRow("raw TCP, silent: the figure to match") << "socket" << int(PortProblem::Quiet);
    QTest::newRow("telnet without the COM-PORT-OPTION")
        << "rfc2217" << int(PortProblem::LineNotSet);
}

// A server whose line cannot be set costs as few connections as a silent raw port: two, then it
// rests, and the passes meanwhile call it quiet.
void TestHostileServer::serverThatDoesNotSetTheLineRests()
{
    QFETCH(QString, scheme);
    QFETCH(int, kind);

    HostileServer server(Behaviour::Silent);
    QVERIFY(server.isListening());
    const QString name = server.portName(scheme);
    DeviceSearch search(PortCatalog::fixed({name}));
    search.setPassPause(10);
    // Longer than the whole test: the rest never ends within it.
    search.setQuietRest(600000, 600000);
    QList<PortProblems> passes;
    connect(&search, &DeviceSearch::passFinished,
            [&passes](const PortProblems &problems) { passes.append(problems); });
    search.start();
    QTRY_VERIFY_WITH_TIMEOUT(passes.size() >= 8, 60000);
    search.stop();
    QCOMPARE(server.connections(), 2);
    QVERIFY(passes.at(0).size() == 1 || kind == PortProblem::Quiet);
    if (kind == PortProblem::LineNotSet) {
        QCOMPARE(passes.at(0).constFirst().kind, PortProblem::LineNotSet);
        QCOMPARE(passes.at(0).constFirst().errorText,
                 QStringLiteral("сервер не поддерживает RFC 2217 (COM-PORT-OPTION)"));
    }
    for (int pass = 2; pass < 8; ++pass) {
        QCOMPARE(passes.at(pass).size(), 1);
        QCOMPARE(passes.at(pass).constFirst().kind, PortProblem::Quiet);
    }
}

int main(int argc, char **argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--probe") == 0)
        return probe(argc, argv);
    QCoreApplication app(argc, argv);
    TestHostileServer test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hostileserver.moc"
