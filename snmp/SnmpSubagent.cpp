#include "SnmpSubagent.h"

#include "ChassisAlarms.h"
#include "ChassisMetrics.h"
#include "TarselMib.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QLoggingCategory>
#include <QtCore/QMetaObject>
#include <QtCore/QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#ifdef TARSEL_HAVE_NETSNMP
#include <csignal>
#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>
#endif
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
// Without a descriptor to wake the library's thread, it looks at the hand-off this often.
constexpr long UnwokenLookMs = 100;
// Notifications sent between two reads of the master's answers: the master answers each, and a
// subagent that only writes fills the socket both ways until each side waits for the other.
constexpr int SendBatch = 32;
} // namespace

// Three parts: what only the monitor's thread touches (the alarms, worked out after each poll),
// the hand-off under `mutex`, and what only the library's thread touches (the library itself,
// the MIB's instances, the notifications held while the master is away).
struct SnmpSubagent::Library
{
    using Key = std::pair<QString, QString>; // model, serial

    Library(ChassisMetrics &metrics, QString socket)
        : metrics(metrics)
        , socket(std::move(socket))
    {
#ifdef Q_OS_UNIX
        if (::pipe(wake) == 0) {
            for (const int fd : wake) {
                ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
                ::fcntl(fd, F_SETFD, FD_CLOEXEC);
            }
        } else {
            wake[0] = wake[1] = -1;
        }
#endif
    }

    ~Library()
    {
#ifdef Q_OS_UNIX
        for (const int fd : wake)
            if (fd >= 0)
                ::close(fd);
#endif
    }

    // Read by the library's thread only under `mutex` and while `stopping` is false: the model
    // may be gone once the subagent is.
    ChassisMetrics &metrics;
    const QString socket;
    QString alarmFile;
    std::thread thread;

    // The monitor's thread.
    ChassisAlarms alarms;
    std::set<Key> announced;
    QString alarmFileError;

    // The hand-off.
    std::mutex mutex;
    std::condition_variable finishedCondition;
    SnmpSubagent *owner = nullptr; // null once the subagent is gone: nothing more is said
    std::vector<Key> toIndex; // chassis in the order they were first seen: their MIB indexes
    std::vector<ChassisAlarms::Change> pending;
    std::vector<ChassisAlarms::Alarm> active;
    bool stopping = false;
    bool finished = false;
    // Set before the destructor's wait: a thread left to the end of the process logs and says
    // nothing more, as the statics it would use (logging categories, translators) are destroyed.
    std::atomic<bool> quiet {false};
    std::atomic<bool> dirty {true};
    int wake[2] = {-1, -1};

    // The library's thread.
    TarselMib mib;
    std::vector<ChassisAlarms::Alarm> served;
    bool connected = false;
    bool everConnected = false;
    bool flushHeld = false;
    bool overflowSaid = false;
    std::deque<ChassisAlarms::Change> held;
    // Alarms whose Raised was dropped unsent: their Cleared is no news to the manager either.
    std::set<quint32> droppedRaised;
    netsnmp_handler_registration *registration = nullptr;

    // The library's C callbacks find the subagent here.
    static std::atomic<Library *> instance;

    QString where() const
    {
        return socket.isEmpty() ? QCoreApplication::translate("SnmpSubagent", "по умолчанию")
                                : socket;
    }

    // --- The monitor's thread ---

    // What is wrong has changed, perhaps: every alarm raised or cleared is sent (or kept).
    // After a poll only that chassis is looked at: the monitor's share of the processor stays
    // that of its polls.
    void modelChanged(const QString &model, const QString &serial)
    {
        ChassisMetrics::Known known;
        const bool present = metrics.reading(model, serial, &known);
        std::vector<Key> seen;
        if (present)
            seen.emplace_back(model, serial);
        publish(seen,
                alarms.updateChassis(model, serial, present ? &known : nullptr,
                                     QDateTime::currentDateTimeUtc()));
    }

    void modelChangedWhole()
    {
        const std::vector<ChassisMetrics::Known> readings = metrics.readings();
        std::vector<Key> seen;
        for (const ChassisMetrics::Known &known : readings)
            seen.emplace_back(known.reading.model, known.reading.serial);
        publish(seen, alarms.update(readings, QDateTime::currentDateTimeUtc()));
    }

    void publish(const std::vector<Key> &seen, const std::vector<ChassisAlarms::Change> &changes)
    {
        if (!changes.empty() && alarms.fileError() != alarmFileError) {
            alarmFileError = alarms.fileError();
            say(alarmFileError.isEmpty()
                    ? QCoreApplication::translate("SnmpSubagent",
                                                  "SNMP: файл активных аварий %1 снова "
                                                  "записывается")
                          .arg(alarmFile)
                    : QCoreApplication::translate("SnmpSubagent",
                                                  "SNMP: не удалось записать файл "
                                                  "активных аварий %1: %2")
                          .arg(alarmFile, alarmFileError));
        }
        bool news = !changes.empty();
        {
            const std::lock_guard<std::mutex> lock(mutex);
            for (const Key &key : seen) {
                if (!announced.insert(key).second)
                    continue;
                toIndex.push_back(key);
                news = true;
            }
            pending.insert(pending.end(), changes.begin(), changes.end());
            if (!changes.empty())
                active = alarms.active();
        }
        dirty = true;
        // A poll that changed nothing wakes nobody: a GET rebuilds from the model when it comes.
        if (news)
            wakeUp();
    }

    void wakeUp()
    {
#ifdef Q_OS_UNIX
        if (wake[1] >= 0) {
            const char byte = 0;
            [[maybe_unused]] const ssize_t written = ::write(wake[1], &byte, 1);
        }
#endif
    }

    // --- The library's thread ---

    void run()
    {
#ifdef Q_OS_UNIX
        // SIGTERM and SIGINT are the monitor's thread's: none interrupts the library's waits.
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, nullptr);
#endif
        setUp();
        if (!connected)
            sayAway();
        while (!isStopping()) {
            takeHandoff();
            if (flushHeld) {
                // Once the library has finished with the session it just opened.
                for (int sent = 0; connected && !held.empty() && sent < SendBatch; ++sent) {
                    send(held.front());
                    held.pop_front();
                }
                flushHeld = connected && !held.empty();
            }
            // The rest of a flush after the answers that are there.
            waitForActivity(flushHeld);
            run_alarms();
            netsnmp_check_outstanding_agent_requests();
        }
        // The session's end is no news: nothing is said while the library closes it.
        snmp_shutdown(AgentName);
        instance = nullptr;
        const std::lock_guard<std::mutex> lock(mutex);
        finished = true;
        finishedCondition.notify_all();
    }

    void setUp()
    {
        // The library's lines go to a logging category, not to the monitor's standard error.
        snmp_disable_log();
        netsnmp_register_loghandler(NETSNMP_LOGHANDLER_CALLBACK, LOG_DEBUG);
        snmp_register_callback(SNMP_CALLBACK_LIBRARY, SNMP_CALLBACK_LOGGING, &Library::onLog,
                               nullptr);
        netsnmp_ds_set_boolean(NETSNMP_DS_APPLICATION_ID, NETSNMP_DS_AGENT_ROLE, 1);
        if (!socket.isEmpty())
            netsnmp_ds_set_string(NETSNMP_DS_APPLICATION_ID, NETSNMP_DS_AGENT_X_SOCKET,
                                  socket.toLocal8Bit().constData());
        // Deadlines through this thread's select, not through SIGALRM.
        netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_ALARM_DONT_USE_SIG, 1);
        // Nothing to read or keep: communities and users are the master's business, and the
        // service's file system is read-only outside its own folders.
        netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_READ_CONFIGS, 1);
        netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_PERSIST_STATE, 1);
        netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_LOAD, 1);
        snmp_register_callback(SNMP_CALLBACK_APPLICATION, SNMPD_CALLBACK_INDEX_START,
                               &Library::onMaster, nullptr);
        snmp_register_callback(SNMP_CALLBACK_APPLICATION, SNMPD_CALLBACK_INDEX_STOP,
                               &Library::onMaster, nullptr);
        init_agent(AgentName);
        // After init_agent, which sets the library's default of 15 s.
        netsnmp_ds_set_int(NETSNMP_DS_APPLICATION_ID, NETSNMP_DS_AGENT_AGENTX_PING_INTERVAL,
                           PingIntervalSeconds);
        const std::vector<oid> root = toOid(TarselMib::root());
        registration = netsnmp_create_handler_registration(
            "tarselMonitor", &Library::handle, root.data(), root.size(), HANDLER_CAN_RONLY);
        netsnmp_register_handler(registration);
        // Opens the session, waiting for the master's answer.
        init_snmp(AgentName);
    }

    bool isStopping()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return stopping;
    }

    void indexChassis(const std::vector<Key> &keys)
    {
        std::vector<ChassisMetrics::Known> seen(keys.size());
        for (size_t i = 0; i < keys.size(); ++i) {
            seen[i].reading.model = keys[i].first;
            seen[i].reading.serial = keys[i].second;
        }
        mib.assignIndexes(seen);
    }

    void takeHandoff()
    {
        std::vector<Key> keys;
        std::vector<ChassisAlarms::Change> changes;
        {
            const std::lock_guard<std::mutex> lock(mutex);
            keys.swap(toIndex);
            changes.swap(pending);
        }
        indexChassis(keys);
        int sent = 0;
        for (const ChassisAlarms::Change &change : changes) {
            if (!change.raised && droppedRaised.erase(change.alarm.id) > 0)
                continue;
            // Behind those held, never ahead of them: a manager that gets a Cleared before its
            // Raised keeps the alarm's row for ever. Past a batch, the rest are flushed.
            if (connected && held.empty() && !flushHeld && sent < SendBatch) {
                send(change);
                ++sent;
            } else {
                hold(change);
            }
        }
        if (connected && !held.empty())
            flushHeld = true;
    }

    void hold(const ChassisAlarms::Change &change)
    {
        if (quiet)
            return;
        if (!change.raised) {
            // Raised and cleared while the master was away: the manager need hear of neither.
            const auto raised = std::find_if(held.begin(), held.end(), [&](const auto &kept) {
                return kept.raised && kept.alarm.id == change.alarm.id;
            });
            if (raised != held.end()) {
                held.erase(raised);
                return;
            }
        }
        held.push_back(change);
        if (held.size() <= size_t(HeldNotificationsMax))
            return;
        // Every Cleared held is that of a Raised that went out: dropped, it would leave the
        // manager's row for ever. The oldest Raised goes instead, and its Cleared with it.
        auto dropped
            = std::find_if(held.begin(), held.end(), [](const auto &kept) { return kept.raised; });
        if (dropped == held.end())
            dropped = held.begin();
        else
            droppedRaised.insert(dropped->alarm.id);
        held.erase(dropped);
        if (overflowSaid)
            return;
        // Once until the master is back: a long absence would otherwise say it on every alarm.
        overflowSaid = true;
        say(QCoreApplication::translate("SnmpSubagent",
                                        "SNMP: пока агент (AgentX %1) недоступен, хранятся "
                                        "только последние %2 уведомлений; более ранние "
                                        "отброшены")
                .arg(where())
                .arg(HeldNotificationsMax));
    }

    // Whether the MIB may be served: the model is read while the subagent is there.
    bool refreshMib()
    {
        std::vector<Key> keys;
        std::vector<ChassisMetrics::Known> readings;
        bool rebuild = false;
        {
            const std::lock_guard<std::mutex> lock(mutex);
            if (stopping)
                return false;
            keys.swap(toIndex);
            rebuild = dirty.exchange(false);
            if (rebuild) {
                readings = metrics.readings();
                served = active;
            }
        }
        indexChassis(keys);
        if (rebuild)
            mib.rebuild(readings, served);
        return true;
    }

    // Queued to the monitor's thread, where its events are written.
    void say(const QString &line)
    {
        if (quiet)
            return;
        const std::lock_guard<std::mutex> lock(mutex);
        if (!owner)
            return;
        SnmpSubagent *to = owner;
        QMetaObject::invokeMethod(
            to, [to, line] { to->events(line); }, Qt::QueuedConnection);
    }

    // `look`: only what is there already, without waiting.
    void waitForActivity(bool look)
    {
        int count = 0;
        int block = 1;
        timeval timeout {0, 0};
        netsnmp_large_fd_set fds;
        netsnmp_large_fd_set_init(&fds, FD_SETSIZE);
        snmp_select_info2(&count, &fds, &timeout, &block);
        if (look) {
            block = 0;
            timeout = {0, 0};
        }
        if (wake[0] >= 0) {
            NETSNMP_LARGE_FD_SET(wake[0], &fds);
            count = std::max(count, wake[0] + 1);
        } else if (block || timeout.tv_sec * 1000 + timeout.tv_usec / 1000 > UnwokenLookMs) {
            block = 0;
            timeout = {0, UnwokenLookMs * 1000};
        }
        const int ready = netsnmp_large_fd_set_select(count, &fds, nullptr, nullptr,
                                                      block ? nullptr : &timeout);
        if (ready > 0) {
#ifdef Q_OS_UNIX
            if (wake[0] >= 0 && NETSNMP_LARGE_FD_ISSET(wake[0], &fds)) {
                char bytes[64];
                while (::read(wake[0], bytes, sizeof bytes) > 0) { }
                NETSNMP_LARGE_FD_CLR(wake[0], &fds);
            }
#endif
            snmp_read2(&fds);
        } else if (ready == 0) {
            snmp_timeout();
        }
        netsnmp_large_fd_set_cleanup(&fds);
    }

    // Builds the variable list of an SNMPv2 notification: snmpTrapOID.0 first, naming the kind,
    // then the objects of the alarm. The list belongs to this method and is freed after sending.
    void send(const ChassisAlarms::Change &change)
    {
        static const oid trapOid[] = {1, 3, 6, 1, 6, 3, 1, 1, 4, 1, 0}; // snmpTrapOID.0
        netsnmp_variable_list *vars = nullptr;
        const std::vector<oid> name = toOid(TarselMib::notification(change.raised));
        // The two lengths differ in unit: the name is counted in sub-identifiers, the value in
        // bytes, hence the multiplication by sizeof(oid).
        snmp_varlist_add_variable(&vars, trapOid, OID_LENGTH(trapOid), ASN_OBJECT_ID,
                                  reinterpret_cast<const u_char *>(name.data()),
                                  name.size() * sizeof(oid));
        for (const TarselMib::Instance &object : mib.notificationObjects(change.alarm)) {
            const std::vector<oid> objectOid = toOid(object.oid);
            // Added empty and filled by setValue, so notifications and answers to requests encode
            // a value in the same way.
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

    // Gives var its type and value. The library copies the bytes, so passing the address of a
    // local is enough.
    static void setValue(netsnmp_variable_list *var, const TarselMib::Value &value)
    {
        switch (value.type) {
        case TarselMib::Type::Integer: {
            // The library reads an ASN_INTEGER from a long, so both the variable and the size
            // passed have to be of that type.
            const long number = long(value.number);
            snmp_set_var_typed_value(var, ASN_INTEGER, &number, sizeof(number));
            break;
        }
        case TarselMib::Type::Unsigned:
        case TarselMib::Type::Gauge: {
            // An age is worked out here, when the value is sent, so it does not depend on when the
            // tree was last rebuilt. Unsigned32 and Gauge32 have the same tag in SMIv2, so one
            // case serves both.
            const qint64 raw = value.isAge ? TarselMib::ageSeconds(value) : value.number;
            // Held at the 32-bit maximum instead of wrapping: 4294967301 goes out as 4294967295,
            // not as 5.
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
        if (!self || !self->refreshMib())
            return SNMP_ERR_GENERR;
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
        if (Library *self = instance)
            self->masterChanged(minorId == SNMPD_CALLBACK_INDEX_START);
        return SNMP_ERR_NOERROR;
    }

    static int onLog(int, int, void *serverArgument, void *)
    {
        const Library *self = instance;
        if (self && self->quiet)
            return SNMP_ERR_NOERROR;
        const auto *message = static_cast<const snmp_log_message *>(serverArgument);
        if (message && message->msg)
            qCDebug(snmpLog, "%s", QByteArray(message->msg).trimmed().constData());
        return SNMP_ERR_NOERROR;
    }

    void masterChanged(bool up)
    {
        if (quiet || up == connected)
            return;
        connected = up;
        if (up) {
            say(everConnected ? QCoreApplication::translate(
                                    "SnmpSubagent", "SNMP: снова подключено к агенту (AgentX %1)")
                                    .arg(where())
                              : QCoreApplication::translate(
                                    "SnmpSubagent", "SNMP: подключено к агенту (AgentX %1), MIB %2")
                                    .arg(where(), TarselMib::rootText()));
            everConnected = true;
            flushHeld = true;
            overflowSaid = false;
        } else {
            sayAway();
        }
    }

    void sayAway()
    {
        if (quiet)
            return;
        say(everConnected ? QCoreApplication::translate("SnmpSubagent",
                                                        "SNMP: связь с агентом (AgentX %1) "
                                                        "потеряна; монитор подключится снова, "
                                                        "когда агент ответит")
                                .arg(where())
                          : QCoreApplication::translate("SnmpSubagent",
                                                        "SNMP: агент (AgentX %1) не отвечает; "
                                                        "монитор подключится, когда агент "
                                                        "запустится")
                                .arg(where()));
    }
};

std::atomic<SnmpSubagent::Library *> SnmpSubagent::Library::instance {nullptr};

bool SnmpSubagent::isAvailable()
{
    return true;
}

void SnmpSubagent::prepareProcess()
{
    // An agent answers by number: the MIB files a manager's tools read are no use here, and
    // reading them costs seconds and memory.
    qputenv("MIBS", "");
    qputenv("MIBDIRS", "");
}

bool SnmpSubagent::start()
{
    auto started = std::make_shared<Library>(metrics, socket);
    Library *none = nullptr;
    if (!Library::instance.compare_exchange_strong(none, started.get())) {
        error = tr("SNMP уже запущен в этом процессе");
        return false;
    }
    library = started;
    library->owner = this;
    library->alarmFile = alarmFile;
    // The tests' shorter holds.
    bool holdSet = false;
    const qint64 hold = qEnvironmentVariable("TARSEL_ALARM_HOLD_MS").toLongLong(&holdSet);
    if (holdSet && hold >= 0)
        library->alarms.setHolds(hold);
    QString fileError;
    if (!alarmFile.isEmpty() && !library->alarms.setFile(alarmFile, &fileError)) {
        events(
            tr("SNMP: не удалось прочитать файл активных аварий %1: %2").arg(alarmFile, fileError));
    }
    // The alarms kept from the last run are served from the start, before any change.
    library->active = library->alarms.active();
    // A master that went away leaves a socket that refuses writes: an error, not a signal.
#ifdef SIGPIPE
    std::signal(SIGPIPE, SIG_IGN);
#endif
    metrics.setChangeListener([this](const QString &model, const QString &serial) {
        library->modelChanged(model, serial);
    });
    library->modelChangedWhole();
    // A fault's hold passes without a poll to tell (a chassis that went silent).
    auto *holdTimer = new QTimer(this);
    holdTimer->setInterval(1000);
    connect(holdTimer, &QTimer::timeout, this, [this] { library->modelChangedWhole(); });
    holdTimer->start();
    // The thread keeps its own reference: it may outlive this object (see the destructor).
    library->thread = std::thread([started] { started->run(); });
    return true;
}

SnmpSubagent::~SnmpSubagent()
{
    if (!library)
        return;
    metrics.setChangeListener({});
    library->quiet = true;
    bool finished = false;
    {
        std::unique_lock<std::mutex> lock(library->mutex);
        library->owner = nullptr;
        library->stopping = true;
        library->wakeUp();
        finished = library->finishedCondition.wait_for(
            lock, std::chrono::milliseconds(ShutdownWaitMs), [this] { return library->finished; });
    }
    if (finished) {
        library->thread.join();
        return;
    }
    // A master that takes the session but does not answer holds the library in its wait for
    // seconds, again and again: the monitor ends without it, and so within its service's stop
    // time. The thread no longer reads the model and says nothing more; the process' end ends it.
    events(tr("SNMP: агент (AgentX %1) не ответил; монитор остановлен, не дождавшись его")
               .arg(library->where()));
    library->thread.detach();
}

#else

// Empty but complete, because destroying the library pointer needs the full type.
struct SnmpSubagent::Library
{
};

bool SnmpSubagent::isAvailable()
{
    return false;
}

void SnmpSubagent::prepareProcess() { }

bool SnmpSubagent::start()
{
    error = tr("Эта сборка tarselctl не поддерживает SNMP: она собрана без библиотеки net-snmp "
               "(libsnmp-dev)");
    return false;
}

SnmpSubagent::~SnmpSubagent() = default;

#endif

// Only stores its arguments; net-snmp is not touched before start. With net-snmp the destructor
// still calls metrics, so metrics has to outlive this object.
SnmpSubagent::SnmpSubagent(ChassisMetrics &metrics, QString socket, EventSink events,
                           QObject *parent)
    : QObject(parent)
    , metrics(metrics)
    , socket(std::move(socket))
    , events(std::move(events))
{ }
