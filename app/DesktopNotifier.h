#pragma once

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <functional>

class QSystemTrayIcon;

// Desktop notifications of alarms: a module's state getting worse and a chassis lost raise an
// urgent one, a return to normal a quiet one. Notices of one slot within FoldMs replace each other
// instead of piling up. An alarm stays on the desktop only while it stands: the slot's return to
// normal takes its place, a chassis that answers again withdraws its alarms and its loss, and so
// does the program's end (the desktop would otherwise keep them long after). On Linux they go to
// the desktop's notification service over the D-Bus session bus, elsewhere to the system tray; with
// neither the program says so once in its log and carries on.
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
    // The chassis answers again: its loss and the alarms it had give way to what it reports now.
    void chassisBack(const QString &chassis);
    // Takes every standing alarm and loss off the desktop.
    void withdrawAll();

private:
    struct Sent
    {
        quint32 id = 0;
        qint64 at = -1; // the clock when it was sent; -1: never
        int sequence = 0; // of the notice last sent, whose answer brings its id
        bool standing = false; // an alarm or a loss still meant to be on the desktop
    };

    // `replaceStanding`: a standing notice of the key gives way to this one, however old.
    void send(const QString &key, const QString &summary, const QString &body, bool urgent,
              bool replaceStanding = false);
    void withdraw(quint32 id);
    void sayUnavailable(const QString &why);

    bool enabled = true;
    bool unavailableSaid = false;
    QHash<QString, Sent> recent;
    QSystemTrayIcon *tray = nullptr;
    Clock now;
    int sequence = 0;
};
