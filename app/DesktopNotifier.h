#pragma once

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <functional>

class QSystemTrayIcon;

// Desktop notifications of alarms: a module's state getting worse and a chassis lost raise an
// urgent one, a return to normal a quiet one. Notices of one slot within FoldMs replace each other
// instead of piling up. On Linux they go to the desktop's notification service over the D-Bus
// session bus, elsewhere to the system tray; with neither the program says so once in its log and
// carries on.
class DesktopNotifier : public QObject
{
    Q_OBJECT
public:
    static constexpr int FoldMs = 10000;
    // "settings.ini": [notifications] enabled=false turns them off.
    static const QString EnabledKey;

    explicit DesktopNotifier(QObject *parent = nullptr);
    ~DesktopNotifier() override;

    // Milliseconds of a monotonic clock; tests put their own in place of the system's.
    using Clock = std::function<qint64()>;
    void setClock(Clock clock);

    void setEnabled(bool on);
    bool isEnabled() const { return enabled; }
    // Whether the settings file leaves notifications on (the default).
    static bool enabledIn(const QString &settingsFile);

    // `chassis` names the chassis as the operator knows it: its name and serial number.
    void alarm(const QString &chassis, int slot, const QString &type, const QString &state);
    void returned(const QString &chassis, int slot, const QString &type);
    void chassisLost(const QString &chassis);

private:
    struct Sent
    {
        quint32 id = 0;
        qint64 at = -1; // the clock when it was sent; -1: never
    };

    void send(const QString &key, const QString &summary, const QString &body, bool urgent);
    void sayUnavailable(const QString &why);

    bool enabled = true;
    bool unavailableSaid = false;
    QHash<QString, Sent> recent;
    QSystemTrayIcon *tray = nullptr;
    Clock now;
};
