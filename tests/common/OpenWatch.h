#pragma once

#include <QtCore/QString>

// Counts how often a device file is opened, by anyone, while the watch exists (Linux inotify).
// Tells a port that was never opened from one that was opened and found silent.
class OpenWatch
{
public:
    explicit OpenWatch(const QString &path);
    ~OpenWatch();

    OpenWatch(const OpenWatch &) = delete;
    OpenWatch &operator=(const OpenWatch &) = delete;

    bool isValid() const { return watch >= 0; }
    // Opens seen so far.
    int opens();

private:
    int notify = -1;
    int watch = -1;
    int seen = 0;
};
