/*
 * Counts inotify open events for one path, collecting those queued since the last call and adding
 * them to a running total.
 */
#include "OpenWatch.h"

#include <sys/inotify.h>
#include <unistd.h>

OpenWatch::OpenWatch(const QString &path)
    : notify(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
    if (notify >= 0)
        watch = inotify_add_watch(notify, path.toLocal8Bit().constData(), IN_OPEN);
}

OpenWatch::~OpenWatch()
{
    if (notify >= 0)
        ::close(notify);
}

int OpenWatch::opens()
{
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        // The descriptor is non-blocking, so an empty queue ends the loop instead of waiting.
        const ssize_t got = ::read(notify, buffer, sizeof buffer);
        if (got <= 0)
            return seen;
        for (ssize_t offset = 0; offset < got;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + offset);
            if (event->mask & IN_OPEN)
                ++seen;
            // Events vary in length: a name of len bytes may follow the header.
            offset += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
}
