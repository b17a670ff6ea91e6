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

    // `address` is ADDRESS:PORT ("127.0.0.1:9738", "[::1]:9738", "0.0.0.0:9738"). False with
    // errorString() when it cannot listen there.
    bool start(const QString &address);
    void stop();
    QString errorString() const { return error; }

    // Whether this build has the HTTP server.
    static bool isAvailable();
    // The listening address when none is given: this computer only.
    static const char *defaultAddress();

private:
    struct Server;
    const ChassisMetrics &metrics;
    std::unique_ptr<Server> server;
    QString error;
};
