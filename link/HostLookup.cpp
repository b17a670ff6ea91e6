#include "HostLookup.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QHash>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("HostLookup", text);
}

// One lookup, shared by every caller that waits for it and by its thread.
struct Lookup
{
    bool done = false;
    HostLookup::Result result;
    QDeadlineTimer keptUntil;
};

struct Lookups
{
    std::mutex mutex;
    std::condition_variable changed;
    QHash<QString, std::shared_ptr<Lookup>> byName;
};

// Never destroyed: a lookup's thread may outlive every caller, up to the end of the process.
Lookups &lookups()
{
    static auto *all = new Lookups;
    return *all;
}

} // namespace

HostLookup::Result HostLookup::resolve(const QString &name, int msecs)
{
    Lookups &all = lookups();
    std::unique_lock<std::mutex> lock(all.mutex);
    std::shared_ptr<Lookup> lookup = all.byName.value(name.toLower());
    if (lookup && lookup->done && lookup->keptUntil.hasExpired()) {
        all.byName.remove(name.toLower());
        lookup.reset();
    }
    if (!lookup) {
        lookup = std::make_shared<Lookup>();
        all.byName.insert(name.toLower(), lookup);
        // Detached: a name server that never answers keeps this thread, not the caller.
        std::thread([name, lookup] {
            Result result = lookUpBlocking(name);
            Lookups &all = lookups();
            std::lock_guard<std::mutex> lock(all.mutex);
            lookup->result = std::move(result);
            lookup->done = true;
            // A failure is asked again at the next pass; addresses are kept a while.
            lookup->keptUntil = QDeadlineTimer(lookup->result.addresses.isEmpty() ? 0 : KeptMs);
            all.changed.notify_all();
        }).detach();
    }
    all.changed.wait_for(lock, std::chrono::milliseconds(qMax(0, msecs)),
                         [&lookup] { return lookup->done; });
    if (lookup->done)
        return lookup->result;
    Result late;
    late.timedOut = true;
    late.errorText = tr("сервер имён не ответил за %1 мс").arg(msecs);
    return late;
}
