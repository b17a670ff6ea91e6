#include "SnmpSubagent.h"

#include "ChassisAlarms.h"
#include "ChassisMetrics.h"
#include "TarselMib.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QLoggingCategory>
#include <QtCore/QSocketNotifier>
#include <QtCore/QTimer>
#include <deque>
#include <map>

#ifdef TARSEL_HAVE_NETSNMP
#include <csignal>
// net-snmp's headers want its configuration first, then the library's, then the agent's.
// clang-format off
#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>
#include <net-snmp/library/large_fd_set.h>
#include <net-snmp/agent/net-snmp-agent-includes.h>
#include <net-snmp/agent/agent_callbacks.h>
// clang-format on
#endif

#ifdef TARSEL_HAVE_NETSNMP

namespace {
// The library's own lines (each retry while the master is away would repeat one): seen with
// QT_LOGGING_RULES="tarsel.snmp.debug=true".
Q_LOGGING_CATEGORY(snmpLog, "tarsel.snmp", QtWarningMsg)

const char *const AgentName = "tarsel-monitor";
} // namespace

struct SnmpSubagent::Library : public QObject
{
    Library(SnmpSubagent &owner)
        : owner(owner)
    {
        timer.setSingleShot(true);
        connect(&timer, &QTimer::timeout, this, [this] {
            snmp_timeout();
            afterActivity();
        });
        // A fault's hold passes without a poll to tell (a chassis that went silent).
        holdTimer.setInterval(1000);
        connect(&holdTimer, &QTimer::timeout, this, [this] {
            report(alarms.update(this->owner.metrics.readings(), QDateTime::currentDateTimeUtc()));
        });
        // The tests' shorter holds.
        bool holdSet = false;
        const qint64 hold = qEnvironmentVariable("TARSEL_ALARM_HOLD_MS").toLongLong(&holdSet);
        if (holdSet && hold >= 0)
            alarms.setHolds(hold);
    }

    SnmpSubagent &owner;
    TarselMib mib;
    ChassisAlarms alarms;
    bool dirty = true;
    bool connected = false;
    bool everConnected = false;
    std::deque<ChassisAlarms::Change> held;
    std::map<int, QSocketNotifier *> notifiers;
    QTimer timer;
    QTimer holdTimer;
    QString alarmFileError;
    netsnmp_handler_registration *registration = nullptr;

    static Library *instance;

    // What is wrong has changed, perhaps: every alarm raised or cleared is sent (or kept).
    // After a poll only that chassis is looked at: the monitor's share of the processor stays
    // that of its polls.
    void modelChanged(const QString &model, const QString &serial)
    {
        ChassisMetrics::Known known;
        const bool present = owner.metrics.reading(model, serial, &known);
        if (present)
            mib.assignIndexes({known});
        report(alarms.updateChassis(model, serial, present ? &known : nullptr,
                                    QDateTime::currentDateTimeUtc()));
        dirty = true;
    }

    void modelChangedWhole()
    {
        const std::vector<ChassisMetrics::Known> readings = owner.metrics.readings();
        mib.assignIndexes(readings);
        report(alarms.update(readings, QDateTime::currentDateTimeUtc()));
        dirty = true;
    }

    void report(const std::vector<ChassisAlarms::Change> &changes)
    {
        if (changes.empty())
            return;
        dirty = true;
        if (alarms.fileError() != alarmFileError) {
            alarmFileError = alarms.fileError();
            owner.events(alarmFileError.isEmpty()
                             ? QCoreApplication::translate("SnmpSubagent",
                                                           "SNMP: файл активных аварий %1 снова "
                                                           "записывается")
                                   .arg(owner.alarmFile)
                             : QCoreApplication::translate("SnmpSubagent",
                                                           "SNMP: не удалось записать файл "
                                                           "активных аварий %1: %2")
                                   .arg(owner.alarmFile, alarmFileError));
        }
        for (const ChassisAlarms::Change &change : changes) {
            if (connected) {
                send(change);
                continue;
            }
            held.push_back(change);
            if (held.size() > size_t(HeldNotificationsMax))
                held.pop_front();
        }
        pump();
    }

    void send(const ChassisAlarms::Change &change)
    {
        static const oid trapOid[] = {1, 3, 6, 1, 6, 3, 1, 1, 4, 1, 0}; // snmpTrapOID.0
        netsnmp_variable_list *vars = nullptr;
        const std::vector<oid> name = toOid(TarselMib::notification(change.raised));
        snmp_varlist_add_variable(&vars, trapOid, OID_LENGTH(trapOid), ASN_OBJECT_ID,
                                  reinterpret_cast<const u_char *>(name.data()),
                                  name.size() * sizeof(oid));
        for (const TarselMib::Instance &object : mib.notificationObjects(change.alarm)) {
            const std::vector<oid> objectOid = toOid(object.oid);
            netsnmp_variable_list *var = snmp_varlist_add_variable(
                &vars, objectOid.data(), objectOid.size(), ASN_NULL, nullptr, 0);
            setValue(var, object.value);
        }
        send_v2trap(vars);
        snmp_free_varbind(vars);
    }

    static std::vector<oid> toOid(const TarselMib::Oid &from)
    {
        return std::vector<oid>(from.begin(), from.end());
    }

    static void setValue(netsnmp_variable_list *var, const TarselMib::Value &value)
    {
        switch (value.type) {
        case TarselMib::Type::Integer: {
            const long number = long(value.number);
            snmp_set_var_typed_value(var, ASN_INTEGER, &number, sizeof(number));
            break;
        }
        case TarselMib::Type::Unsigned:
        case TarselMib::Type::Gauge: {
            const qint64 raw = value.isAge ? TarselMib::ageSeconds(value) : value.number;
            const u_long number = u_long(std::min<qint64>(raw, 0xffffffffLL));
            snmp_set_var_typed_value(var, ASN_GAUGE, &number, sizeof(number));
            break;
        }
        case TarselMib::Type::OctetString:
            snmp_set_var_typed_value(var, ASN_OCTET_STR,
                                     reinterpret_cast<const u_char *>(value.bytes.constData()),
                                     size_t(value.bytes.size()));
            break;
        }
    }

    static int handle(netsnmp_mib_handler *, netsnmp_handler_registration *,
                      netsnmp_agent_request_info *info, netsnmp_request_info *requests)
    {
        Library *self = instance;
        if (!self)
            return SNMP_ERR_GENERR;
        if (self->dirty) {
            self->mib.rebuild(self->owner.metrics.readings(), self->alarms.active());
            self->dirty = false;
        }
        for (netsnmp_request_info *request = requests; request; request = request->next) {
            if (request->processed)
                continue;
            netsnmp_variable_list *var = request->requestvb;
            const TarselMib::Oid asked(var->name, var->name + var->name_length);
            switch (info->mode) {
            case MODE_GET:
                if (const TarselMib::Instance *found = self->mib.find(asked))
                    setValue(var, found->value);
                else
                    netsnmp_set_request_error(info, request, SNMP_NOSUCHINSTANCE);
                break;
            case MODE_GETNEXT:
                // The master starts a search range at an instance itself when the range
                // includes its start.
                if (request->inclusive) {
                    if (const TarselMib::Instance *found = self->mib.find(asked)) {
                        setValue(var, found->value);
                        break;
                    }
                }
                // Nothing set past the last instance: the agent goes on to the next subtree.
                if (const TarselMib::Instance *found = self->mib.next(asked)) {
                    const std::vector<oid> name = toOid(found->oid);
                    snmp_set_var_objid(var, name.data(), name.size());
                    setValue(var, found->value);
                }
                break;
            default:
                netsnmp_set_request_error(info, request, SNMP_ERR_NOTWRITABLE);
                break;
            }
        }
        return SNMP_ERR_NOERROR;
    }

    static int onMaster(int, int minorId, void *, void *)
    {
        if (instance)
            instance->masterChanged(minorId == SNMPD_CALLBACK_INDEX_START);
        return SNMP_ERR_NOERROR;
    }

    static int onLog(int, int, void *serverArgument, void *)
    {
        const auto *message = static_cast<const snmp_log_message *>(serverArgument);
        if (message && message->msg)
            qCDebug(snmpLog, "%s", QByteArray(message->msg).trimmed().constData());
        return SNMP_ERR_NOERROR;
    }

    void masterChanged(bool up)
    {
        if (up == connected)
            return;
        connected = up;
        const QString where = owner.socket.isEmpty()
            ? QCoreApplication::translate("SnmpSubagent", "по умолчанию")
            : owner.socket;
        if (up) {
            owner.events(everConnected
                             ? QCoreApplication::translate(
                                   "SnmpSubagent", "SNMP: снова подключено к агенту (AgentX %1)")
                                   .arg(where)
                             : QCoreApplication::translate(
                                   "SnmpSubagent", "SNMP: подключено к агенту (AgentX %1), MIB %2")
                                   .arg(where, TarselMib::rootText()));
            everConnected = true;
            // Sent once the library has finished with the session it just opened.
            QTimer::singleShot(0, this, [this] {
                while (connected && !held.empty()) {
                    send(held.front());
                    held.pop_front();
                }
                pump();
            });
        } else {
            sayAway();
        }
    }

    void sayAway()
    {
        const QString where = owner.socket.isEmpty()
            ? QCoreApplication::translate("SnmpSubagent", "по умолчанию")
            : owner.socket;
        owner.events(everConnected
                         ? QCoreApplication::translate("SnmpSubagent",
                                                       "SNMP: связь с агентом (AgentX %1) "
                                                       "потеряна; монитор подключится снова, "
                                                       "когда агент ответит")
                               .arg(where)
                         : QCoreApplication::translate("SnmpSubagent",
                                                       "SNMP: агент (AgentX %1) не отвечает; "
                                                       "монитор подключится, когда агент "
                                                       "запустится")
                               .arg(where));
    }

    void afterActivity()
    {
        run_alarms();
        netsnmp_check_outstanding_agent_requests();
        pump();
    }

    // Follows the descriptors and the next deadline the library wants watched.
    void pump()
    {
        int count = 0;
        int block = 1;
        timeval timeout {0, 0};
        netsnmp_large_fd_set fds;
        netsnmp_large_fd_set_init(&fds, FD_SETSIZE);
        snmp_select_info2(&count, &fds, &timeout, &block);
        for (auto it = notifiers.begin(); it != notifiers.end();) {
            if (it->first < count && NETSNMP_LARGE_FD_ISSET(it->first, &fds)) {
                ++it;
                continue;
            }
            // Possibly the notifier being delivered: deleted once its signal has returned.
            it->second->setEnabled(false);
            it->second->deleteLater();
            it = notifiers.erase(it);
        }
        for (int fd = 0; fd < count; ++fd) {
            if (!NETSNMP_LARGE_FD_ISSET(fd, &fds) || notifiers.count(fd) > 0)
                continue;
            auto *notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
            connect(notifier, &QSocketNotifier::activated, this, [this, fd] { readable(fd); });
            notifiers[fd] = notifier;
        }
        netsnmp_large_fd_set_cleanup(&fds);
        if (block)
            timer.stop();
        else
            timer.start(int(timeout.tv_sec * 1000 + (timeout.tv_usec + 999) / 1000));
    }

    void readable(int fd)
    {
        netsnmp_large_fd_set fds;
        netsnmp_large_fd_set_init(&fds, fd + 1);
        NETSNMP_LARGE_FD_SET(fd, &fds);
        snmp_read2(&fds);
        netsnmp_large_fd_set_cleanup(&fds);
        afterActivity();
    }
};

SnmpSubagent::Library *SnmpSubagent::Library::instance = nullptr;

bool SnmpSubagent::isAvailable()
{
    return true;
}

bool SnmpSubagent::start()
{
    if (Library::instance) {
        error = tr("SNMP уже запущен в этом процессе");
        return false;
    }
    library = std::make_unique<Library>(*this);
    Library::instance = library.get();
    QString fileError;
    if (!alarmFile.isEmpty() && !library->alarms.setFile(alarmFile, &fileError)) {
        events(
            tr("SNMP: не удалось прочитать файл активных аварий %1: %2").arg(alarmFile, fileError));
    }
    // A master that went away leaves a socket that refuses writes: an error, not a signal.
#ifdef SIGPIPE
    std::signal(SIGPIPE, SIG_IGN);
#endif
    // The library's lines go to a logging category, not to the monitor's standard error.
    snmp_disable_log();
    netsnmp_register_loghandler(NETSNMP_LOGHANDLER_CALLBACK, LOG_DEBUG);
    snmp_register_callback(SNMP_CALLBACK_LIBRARY, SNMP_CALLBACK_LOGGING, &Library::onLog, nullptr);
    netsnmp_ds_set_boolean(NETSNMP_DS_APPLICATION_ID, NETSNMP_DS_AGENT_ROLE, 1);
    if (!socket.isEmpty())
        netsnmp_ds_set_string(NETSNMP_DS_APPLICATION_ID, NETSNMP_DS_AGENT_X_SOCKET,
                              socket.toLocal8Bit().constData());
    // Deadlines through the event loop's timer, not through SIGALRM.
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_ALARM_DONT_USE_SIG, 1);
    // Nothing to read or keep: communities and users are the master's business, and the
    // service's file system is read-only outside its own folders.
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_READ_CONFIGS, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_PERSIST_STATE, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_LOAD, 1);
    snmp_register_callback(SNMP_CALLBACK_APPLICATION, SNMPD_CALLBACK_INDEX_START,
                           &Library::onMaster, nullptr);
    snmp_register_callback(SNMP_CALLBACK_APPLICATION, SNMPD_CALLBACK_INDEX_STOP, &Library::onMaster,
                           nullptr);
    // An agent answers by number: the MIB files a manager's tools read are no use here, and
    // reading them costs seconds and memory.
    qputenv("MIBS", "");
    qputenv("MIBDIRS", "");
    init_agent(AgentName);
    // After init_agent, which sets the library's default of 15 s.
    netsnmp_ds_set_int(NETSNMP_DS_APPLICATION_ID, NETSNMP_DS_AGENT_AGENTX_PING_INTERVAL,
                       PingIntervalSeconds);
    const std::vector<oid> root = Library::toOid(TarselMib::root());
    library->registration = netsnmp_create_handler_registration(
        "tarselMonitor", &Library::handle, root.data(), root.size(), HANDLER_CAN_RONLY);
    netsnmp_register_handler(library->registration);
    init_snmp(AgentName);
    metrics.setChangeListener([this](const QString &model, const QString &serial) {
        library->modelChanged(model, serial);
    });
    library->modelChangedWhole();
    library->holdTimer.start();
    if (!library->connected)
        library->sayAway();
    library->pump();
    return true;
}

SnmpSubagent::~SnmpSubagent()
{
    if (!library)
        return;
    metrics.setChangeListener({});
    // The session's end is no news: nothing is said while the library closes it.
    Library::instance = nullptr;
    snmp_shutdown(AgentName);
}

#else

struct SnmpSubagent::Library
{
};

bool SnmpSubagent::isAvailable()
{
    return false;
}

bool SnmpSubagent::start()
{
    error = tr("Эта сборка tarselctl не поддерживает SNMP: она собрана без библиотеки net-snmp "
               "(libsnmp-dev)");
    return false;
}

SnmpSubagent::~SnmpSubagent() = default;

#endif

SnmpSubagent::SnmpSubagent(ChassisMetrics &metrics, QString socket, EventSink events,
                           QObject *parent)
    : QObject(parent)
    , metrics(metrics)
    , socket(std::move(socket))
    , events(std::move(events))
{ }
