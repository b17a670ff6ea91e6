#include "MetricsHttpServer.h"

#include "ChassisMetrics.h"

#include <QtCore/QCoreApplication>

#ifdef TARSEL_HAVE_CIVETWEB
#include <civetweb.h>
#include <mutex>
#endif

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("MetricsHttpServer", text);
}

} // namespace

#ifdef TARSEL_HAVE_CIVETWEB

struct MetricsHttpServer::Server
{
    mg_context *context = nullptr;
};

namespace {

int serveMetrics(mg_connection *connection, void *data)
{
    const mg_request_info *request = mg_get_request_info(connection);
    const QByteArray method(request->request_method);
    if (method != "GET" && method != "HEAD") {
        mg_send_http_error(connection, 405, "%s", "Only GET and HEAD\n");
        return 405;
    }
    const QByteArray text = static_cast<const ChassisMetrics *>(data)->render();
    mg_send_http_ok(connection, ChassisMetrics::contentType(), text.size());
    if (method == "GET")
        mg_write(connection, text.constData(), size_t(text.size()));
    return 200;
}

} // namespace

MetricsHttpServer::MetricsHttpServer(const ChassisMetrics &metrics)
    : metrics(metrics)
{
    static std::once_flag initialised;
    std::call_once(initialised, [] { mg_init_library(0); });
}

MetricsHttpServer::~MetricsHttpServer()
{
    stop();
}

bool MetricsHttpServer::start(const QString &address)
{
    stop();
    const QByteArray ports = address.toUtf8();
    // No document root: nothing but the handler below is served. Two workers are plenty for a
    // scraper or two; a stalled client is dropped after the timeout.
    const char *options[]
        = {"listening_ports", ports.constData(),   "num_threads", "2",    "request_timeout_ms",
           "10000",           "enable_keep_alive", "yes",         nullptr};
    mg_callbacks callbacks {};
    mg_init_data init {};
    init.callbacks = &callbacks;
    init.configuration_options = options;
    char text[256] = {};
    unsigned code = 0;
    mg_error_data failure {};
    failure.code = &code;
    failure.text = text;
    failure.text_buffer_size = sizeof text;
    mg_context *context = mg_start2(&init, &failure);
    if (!context) {
        error = tr("Не удалось открыть %1 для метрик: %2").arg(address, QString::fromUtf8(text));
        return false;
    }
    mg_set_request_handler(context, "/metrics$", serveMetrics,
                           const_cast<ChassisMetrics *>(&metrics));
    server = std::make_unique<Server>();
    server->context = context;
    return true;
}

void MetricsHttpServer::stop()
{
    if (server)
        mg_stop(server->context);
    server.reset();
}

bool MetricsHttpServer::isAvailable()
{
    return true;
}

#else

struct MetricsHttpServer::Server
{
};

MetricsHttpServer::MetricsHttpServer(const ChassisMetrics &metrics)
    : metrics(metrics)
{ }

MetricsHttpServer::~MetricsHttpServer() = default;

bool MetricsHttpServer::start(const QString &)
{
    error = tr("Эта сборка не содержит HTTP-сервера метрик; используйте --metrics-textfile");
    return false;
}

void MetricsHttpServer::stop() { }

bool MetricsHttpServer::isAvailable()
{
    return false;
}

#endif

const char *MetricsHttpServer::defaultAddress()
{
    return "127.0.0.1:9738";
}
