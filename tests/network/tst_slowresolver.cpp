// A serial device server's host name behind a slow name server: the lookup costs a pass no more
// than its deadline, and its late answer serves a later pass. The name server is the test's own,
// on the private resolver's loopback address (tests/private-resolver.sh).

#include "DeviceSearch.h"
#include "PortCatalog.h"
#include "PortDiagnostics.h"

#include <QtNetwork/QTcpServer>
#include <QtTest/QtTest>
#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A name server on UDP port 53 of `address`: every question for an address (A) is answered with
// 127.0.0.1 `delayMs` after it came, every other question with no record; a negative delay never
// answers.
class SlowNameServer
{
public:
    SlowNameServer(const QString &address, int delayMs)
        : delayMs(delayMs)
    {
        fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in where {};
        where.sin_family = AF_INET;
        where.sin_port = htons(53);
        if (::inet_pton(AF_INET, address.toLatin1().constData(), &where.sin_addr) != 1
            || ::bind(fd, reinterpret_cast<sockaddr *>(&where), sizeof where) != 0)
            return;
        bound = true;
        thread = std::thread([this] { serve(); });
    }

    ~SlowNameServer()
    {
        stopping = true;
        if (thread.joinable())
            thread.join();
        ::close(fd);
    }

    bool isBound() const { return bound; }
    int questions() const { return asked; }

private:
    struct Pending
    {
        QByteArray answer;
        sockaddr_in to;
        QDeadlineTimer due;
    };

    static QByteArray answerTo(const QByteArray &question)
    {
        // The header's identifier, then: a response, recursion available, no error; the question
        // as asked.
        QByteArray answer = question.left(2) + QByteArray::fromHex("8180");
        int end = 12;
        while (end < question.size() && question.at(end) != 0)
            end += 1 + quint8(question.at(end));
        end += 1;
        const bool forAddress = question.mid(end, 2) == QByteArray::fromHex("0001");
        end += 4;
        answer += QByteArray::fromHex(forAddress ? "0001000100000000" : "0001000000000000");
        answer += question.mid(12, end - 12);
        if (forAddress)
            answer += QByteArray::fromHex("c00c000100010000003c00047f000001");
        return answer;
    }

    void serve()
    {
        std::vector<Pending> pending;
        while (!stopping) {
            pollfd ready {fd, POLLIN, 0};
            if (::poll(&ready, 1, 10) > 0) {
                char buffer[512];
                sockaddr_in from {};
                socklen_t length = sizeof from;
                const ssize_t got = ::recvfrom(fd, buffer, sizeof buffer, 0,
                                               reinterpret_cast<sockaddr *>(&from), &length);
                if (got >= 12) {
                    ++asked;
                    if (delayMs >= 0)
                        pending.push_back({answerTo(QByteArray(buffer, int(got))), from,
                                           QDeadlineTimer(delayMs)});
                }
            }
            for (auto it = pending.begin(); it != pending.end();) {
                if (!it->due.hasExpired()) {
                    ++it;
                    continue;
                }
                ::sendto(fd, it->answer.constData(), size_t(it->answer.size()), 0,
                         reinterpret_cast<const sockaddr *>(&it->to), sizeof it->to);
                it = pending.erase(it);
            }
        }
    }

    const int delayMs;
    int fd = -1;
    bool bound = false;
    std::atomic_bool stopping {false};
    std::atomic_int asked {0};
    std::thread thread;
};

} // namespace

class TestSlowResolver : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void lateAnswerServesALaterPass();
    void nameServerThatNeverAnswers();
};

void TestSlowResolver::initTestCase()
{
    // Never against the machine's own name server.
    QVERIFY2(!qEnvironmentVariable("TARSEL_PRIVATE_RESOLVER").isEmpty(),
             "run through tests/private-resolver.sh");
}

// The first pass gives up on the name at its deadline, saying so; the answer that comes later is
// kept, and a later pass connects without asking again.
void TestSlowResolver::lateAnswerServesALaterPass()
{
    // Later than the lookup's deadline, sooner than the resolver gives up.
    SlowNameServer names(qEnvironmentVariable("TARSEL_PRIVATE_RESOLVER"),
                         LinkTiming::HostLookupMs + 300);
    QVERIFY(names.isBound());
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    const QString port = QStringLiteral("socket://rack7.test:%1").arg(server.serverPort());
    const auto catalog = PortCatalog::fixed({port});

    PortProblems problems;
    QVERIFY(DeviceSearch::searchOnce(catalog, PortExclusion(), &problems).empty());
    QCOMPARE(problems.size(), 1);
    QCOMPARE(problems.at(0).kind, PortProblem::Unresolved);
    QCOMPARE(PortDiagnostics::line(problems.at(0)),
             port
                 + QStringLiteral(": имя узла не найдено (сервер имён не ответил за %1 мс)")
                       .arg(LinkTiming::HostLookupMs));
    QVERIFY(!server.hasPendingConnections());

    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            DeviceSearch::searchOnce(catalog, PortExclusion(), &problems);
            return problems.isEmpty();
        }(),
        20000);
    QVERIFY(server.waitForNewConnection(0) || server.hasPendingConnections());
    const int asked = names.questions();
    QVERIFY(DeviceSearch::searchOnce(catalog, PortExclusion(), &problems).empty());
    QVERIFY(problems.isEmpty());
    // The address was kept: not asked again.
    QCOMPARE(names.questions(), asked);
}

// A name server that never answers costs a pass its deadline, named as the reason.
void TestSlowResolver::nameServerThatNeverAnswers()
{
    SlowNameServer names(qEnvironmentVariable("TARSEL_PRIVATE_RESOLVER"), -1);
    QVERIFY(names.isBound());
    const QString port = QStringLiteral("rfc2217://silent-names.test:4001");
    PortProblems problems;
    QVERIFY(
        DeviceSearch::searchOnce(PortCatalog::fixed({port}), PortExclusion(), &problems).empty());
    QCOMPARE(problems.size(), 1);
    QCOMPARE(problems.at(0).kind, PortProblem::Unresolved);
    QCOMPARE(problems.at(0).errorText,
             QStringLiteral("сервер имён не ответил за %1 мс").arg(LinkTiming::HostLookupMs));
    QVERIFY(names.questions() > 0);
}

QTEST_GUILESS_MAIN(TestSlowResolver)
#include "tst_slowresolver.moc"
