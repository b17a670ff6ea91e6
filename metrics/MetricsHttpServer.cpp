/*
 * Answers GET and HEAD requests for /metrics with text rendered at that moment, through civetweb
 * when it is compiled in, and checks the addresses an operator writes. start() validates the
 * listening address, starts the library with its worker threads and registers serveMetrics(),
 * which those workers call with a pointer to the metrics. stop() ends the workers, and both
 * start() and the destructor go through it. Without the library the same methods exist, but
 * start() only sets an error. The address checks at the end serve both builds.
 */
#include "MetricsHttpServer.h"

#include "ChassisMetrics.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>

#ifdef TARSEL_HAVE_CIVETWEB
#include <civetweb.h>
#include <mutex>
#endif

namespace {

// The class is not a QObject and has no tr() of its own, so the translation context is given by
// name.
QString tr(const char *text)
{
    return QCoreApplication::translate("MetricsHttpServer", text);
}

} // namespace

#ifdef TARSEL_HAVE_CIVETWEB

// Holds the library's handle so that the header need not include civetweb. It does not free the
// handle: stop() has to do that before the struct is destroyed.
struct MetricsHttpServer::Server
{
    mg_context *context = nullptr;
};

namespace {

// Runs on a worker thread; `data` is the metrics pointer given at registration. A status other
// than 0 tells civetweb that the request has been answered.
int serveMetrics(mg_connection *connection, void *data)
{
    const mg_request_info *request = mg_get_request_info(connection);
    const QByteArray method(request->request_method);
    if (method != "GET" && method != "HEAD") {
        mg_send_http_error(connection, 405, "%s", "Only GET and HEAD\n");
        return 405;
    }
    const QByteArray text = static_cast<const ChassisMetrics *>(data)->render();
    // The length of the rendered text is sent for HEAD too; only the body is left out.
    mg_send_http_ok(connection, ChassisMetrics::contentType(), text.size());
    if (method == "GET")
        mg_write(connection, text.constData(), size_t(text.size()));
    return 200;
}

} // namespace

// Keeps a reference, so the metrics must outlive the server.
MetricsHttpServer::MetricsHttpServer(const ChassisMetrics &metrics)
    : metrics(metrics)
{
    // The library is initialised once for the process however many servers are constructed.
    static std::once_flag initialised;
    std::call_once(initialised, [] { mg_init_library(0); });
}

MetricsHttpServer::~MetricsHttpServer()
{
    stop();
}

// A running server is stopped first, even if the new address then proves invalid: after a failed
// start nothing is listening.
bool MetricsHttpServer::start(const QString &address, const QString &allowed)
{
    stop();
    const QString checked = listenAddress(address, &error);
    if (checked.isEmpty())
        return false;
    // The option array holds bare pointers into these byte arrays, so they have to be named
    // variables that live until mg_start2() returns.
    const QByteArray ports = checked.toUtf8();
    // When this is empty, the option name below becomes null, which ends the array early: no
    // access list is set and clients are not restricted by address.
    const QByteArray access = allowed.toUtf8();
    const QByteArray workers = QByteArray::number(WorkerCount);
    const QByteArray timeout = QByteArray::number(requestTimeoutMs);
    // No document root: nothing but the handler below is served.
    const char *options[]
        = {"listening_ports", ports.constData(), "num_threads", workers.constData(),
           "request_timeout_ms", timeout.constData(), "enable_keep_alive", "no",
           // Refused before a worker reads a byte of theirs.
           access.isEmpty() ? nullptr : "access_control_list", access.constData(), nullptr};
    mg_callbacks callbacks {};
    mg_init_data init {};
    init.callbacks = &callbacks;
    init.configuration_options = options;
    // Receives the library's reason for a failure, which goes into the error message.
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
    // The `$` ends the pattern, so /metrics/x does not match. The cast is needed because the
    // library takes a plain void pointer; serveMetrics() turns it back into a const one.
    mg_set_request_handler(context, "/metrics$", serveMetrics,
                           const_cast<ChassisMetrics *>(&metrics));
    // Set only once the library runs, so an existing `server` means there is a context to stop.
    server = std::make_unique<Server>();
    server->context = context;
    return true;
}

// May be called repeatedly or before any start. mg_stop() waits for the workers to end, so no
// request reads the metrics after it returns.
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

bool MetricsHttpServer::hasIpv6()
{
    // Feature 8 of the library: IPv6 sockets compiled in.
    static std::once_flag initialised;
    // Has a flag of its own because this static method may be called before any server is
    // constructed.
    std::call_once(initialised, [] { mg_init_library(0); });
    return mg_check_feature(8) != 0;
}

#else

// Empty, but it must be defined: the unique_ptr member needs a complete type to be destroyed.
struct MetricsHttpServer::Server
{
};

MetricsHttpServer::MetricsHttpServer(const ChassisMetrics &metrics)
    : metrics(metrics)
{ }

MetricsHttpServer::~MetricsHttpServer() = default;

bool MetricsHttpServer::start(const QString &, const QString &)
{
    error = tr("Эта сборка не содержит HTTP-сервера метрик; используйте --metrics-textfile");
    return false;
}

void MetricsHttpServer::stop() { }

bool MetricsHttpServer::isAvailable()
{
    return false;
}

bool MetricsHttpServer::hasIpv6()
{
    return false;
}

#endif

const char *MetricsHttpServer::defaultAddress()
{
    return "127.0.0.1:9738";
}

// One bad entry refuses the whole list. An empty text is refused too, since splitting it gives one
// empty part, and so is a trailing comma or a space.
QString MetricsHttpServer::accessList(const QString &text, QString *error)
{
    static const QRegularExpression network(QStringLiteral(
        "^([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})(/([0-9]{1,2}))?$"));
    QStringList entries;
    for (const QString &part : text.split(QLatin1Char(','))) {
        const auto match = network.match(part);
        bool valid = match.hasMatch();
        for (int octet = 1; valid && octet <= 4; ++octet)
            valid = match.captured(octet).toInt() <= 255;
        if (valid && !match.captured(6).isEmpty())
            valid = match.captured(6).toInt() <= 32;
        if (!valid) {
            *error = tr("Неверный список адресов для метрик «%1»: нужны IPv4-адреса или сети через "
                        "запятую, например 192.0.2.10,10.1.0.0/16")
                         .arg(text);
            return QString();
        }
        entries << QLatin1Char('+') + part;
    }
    return entries.join(QLatin1Char(','));
}

// Tries the three accepted forms in turn; the first that matches decides. `error` is written only
// on refusal.
QString MetricsHttpServer::listenAddress(const QString &text, QString *error)
{
    static const QRegularExpression bare(QStringLiteral("^[0-9]{1,5}$"));
    static const QRegularExpression ipv4(
        QStringLiteral("^([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3}):([0-9]{1,5})$"));
    // Checks only the characters and that there is a colon between the brackets; whether they form
    // a real address is left to the library when it starts.
    static const QRegularExpression ipv6(
        QStringLiteral("^\\[([0-9A-Fa-f:.]*:[0-9A-Fa-f:.]*)\\]:([0-9]{1,5})$"));
    // The patterns allow at most five digits, so toInt() cannot overflow; 0 and 99999 are refused
    // here.
    const auto validPort = [](const QString &digits) {
        const int port = digits.toInt();
        return port >= 1 && port <= 65535;
    };
    const auto refuse = [&] {
        *error = tr("Неверный адрес для метрик «%1»: нужен IPv4-АДРЕС:ПОРТ (127.0.0.1:9738, "
                    "0.0.0.0:9738), [IPv6-АДРЕС]:ПОРТ или только ПОРТ (тогда 127.0.0.1)")
                     .arg(text);
        return QString();
    };
    if (bare.match(text).hasMatch())
        return validPort(text) ? QStringLiteral("127.0.0.1:%1").arg(text.toInt()) : refuse();
    const auto v4 = ipv4.match(text);
    if (v4.hasMatch()) {
        for (int part = 1; part <= 4; ++part)
            if (v4.captured(part).toInt() > 255)
                return refuse();
        return validPort(v4.captured(5)) ? text : refuse();
    }
    const auto v6 = ipv6.match(text);
    if (v6.hasMatch()) {
        if (!validPort(v6.captured(2)))
            return refuse();
        // Tested after the port, so a bad port gets the general message and this one appears only
        // for an address that is otherwise accepted.
        if (!hasIpv6()) {
            *error = tr("Адрес IPv6 %1 недоступен: HTTP-сервер метрик этой сборки (civetweb) "
                        "собран без IPv6; укажите адрес IPv4, например 127.0.0.1:9738 или "
                        "0.0.0.0:9738")
                         .arg(text);
            return QString();
        }
        return text;
    }
    return refuse();
}
