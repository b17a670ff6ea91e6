#pragma once

#include <QtCore/QString>
#include <memory>

class ChassisMetrics;

// Serves the metrics on /metrics over HTTP through an embedded server library; every other path
// is answered 404. The server's own worker threads render the metrics, which is why ChassisMetrics
// locks. Without the library at build time, start() refuses with a message.
class MetricsHttpServer
{
public:
    explicit MetricsHttpServer(const ChassisMetrics &metrics);
    ~MetricsHttpServer();

    // `address` as listenAddress() accepts it; `allowed`, when not empty, as accessList() gives
    // it: only those clients are served, the others' connections are closed unanswered. False
    // with errorString() when it cannot listen there.
    bool start(const QString &address, const QString &allowed = QString());
    void stop();
    QString errorString() const { return error; }
    // For the next start(); RequestTimeoutMs unless set.
    void setRequestTimeoutMs(int milliseconds) { requestTimeoutMs = milliseconds; }

    // Whether this build has the HTTP server.
    static bool isAvailable();
    // The listening address when none is given: this computer only.
    static const char *defaultAddress();
    // The address to listen on, from what an operator wrote: an IPv4 address and a port
    // ("0.0.0.0:9738"), an IPv6 address in brackets and a port ("[::1]:9738", where the server
    // library supports IPv6), or a bare port, which means this computer only ("127.0.0.1:9738").
    // Anything else (a host name, a list, a port suffix of the library) is refused: an empty
    // result with `error` set to a Russian message.
    static QString listenAddress(const QString &text, QString *error);
    // The clients allowed to connect, from what an operator wrote: IPv4 addresses and networks
    // separated by commas ("192.0.2.10,10.1.0.0/16"), as the server library's access list
    // ("+192.0.2.10,+10.1.0.0/16": everything else refused). Anything else is refused: an empty
    // result with `error` set to a Russian message.
    static QString accessList(const QString &text, QString *error);
    // Whether the server library of this build listens on IPv6.
    static bool hasIpv6();

    // A connection holds a worker from its first byte to its reply: enough workers that a crowd
    // of idle or half-sent requests leaves one for the scraper, and a short request timeout after
    // which such a client is dropped (a scraper sends its few lines at once); without keep-alive
    // a worker is free again as soon as its reply is sent.
    static constexpr int WorkerCount = 64;
    static constexpr int RequestTimeoutMs = 1000;

private:
    struct Server;
    const ChassisMetrics &metrics;
    std::unique_ptr<Server> server;
    int requestTimeoutMs = RequestTimeoutMs;
    QString error;
};
