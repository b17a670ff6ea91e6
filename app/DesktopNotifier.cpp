#include "DesktopNotifier.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QSettings>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QSystemTrayIcon>

#ifdef TARSEL_DBUS_NOTIFICATIONS
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusPendingCallWatcher>
#include <QtDBus/QDBusPendingReply>
#endif

const QString DesktopNotifier::EnabledKey = QStringLiteral("notifications/enabled");

namespace {

// Urgency of the freedesktop notification hints: low for a return, critical for an alarm (which
// the desktop keeps until the operator dismisses it).
constexpr uchar LowUrgency = 0;
constexpr uchar CriticalUrgency = 2;
constexpr int QuietTimeoutMs = 8000;

} // namespace

DesktopNotifier::DesktopNotifier(QObject *parent)
    : QObject(parent)
    , now([] {
        // Shared by the notifiers that keep this default and started by the first reading. That
        // reading can be 0, a valid time, which is why Sent marks "never" with -1.
        static QElapsedTimer clock;
        if (!clock.isValid())
            clock.start();
        return clock.elapsed();
    })
{ }

DesktopNotifier::~DesktopNotifier()
{
    withdrawAll();
}

void DesktopNotifier::setEnabled(bool on)
{
    enabled = on;
}

bool DesktopNotifier::enabledIn(const QString &settingsFile)
{
    const QSettings settings(settingsFile, QSettings::IniFormat);
    // A missing file or key gives true. The texts "false", "0" and an empty one count as false;
    // other words, "no" included, leave notifications on.
    return settings.value(EnabledKey, true).toBool();
}

void DesktopNotifier::alarm(const QString &chassis, int slot, const QString &type,
                            const QString &state)
{
    // returned() builds the same key, so a quick return can take the alarm's place. The values go
    // into one arg() call, so a "%1" inside a type or state is not filled in.
    send(chassis + QLatin1Char('/') + QString::number(slot), tr("Авария: %1").arg(chassis),
         tr("Слот %1 (%2): %3").arg(QString::number(slot), type, state), true);
}

void DesktopNotifier::returned(const QString &chassis, int slot, const QString &type)
{
    send(chassis + QLatin1Char('/') + QString::number(slot), tr("Норма: %1").arg(chassis),
         tr("Слот %1 (%2): вернулся к норме").arg(QString::number(slot), type), false, true);
}

void DesktopNotifier::chassisBack(const QString &chassis)
{
    // Slots that returned to normal while the chassis was not answering said nothing: their
    // alarms go; those still in alarm are reported again by the chassis' new read.
    const QString slotKeys = chassis + QLatin1Char('/');
    for (auto it = recent.begin(); it != recent.end(); ++it) {
        if (it.key().startsWith(slotKeys) && it->standing) {
            it->standing = false;
            withdraw(it->id);
        }
    }
    if (recent.value(chassis).standing)
        send(chassis, tr("Связь восстановлена: %1").arg(chassis), tr("Устройство снова отвечает"),
             false, true);
}

void DesktopNotifier::withdrawAll()
{
    for (auto it = recent.begin(); it != recent.end(); ++it) {
        if (it->standing) {
            it->standing = false;
            withdraw(it->id);
        }
    }
}

void DesktopNotifier::withdraw(quint32 id)
{
    // Not known yet (its answer is on its way): the answer finds it no longer standing.
    if (id == 0)
        return;
#ifdef TARSEL_DBUS_NOTIFICATIONS
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("CloseNotification"));
    call << id;
    // Sent without waiting for the answer: also from the destructor, as the program ends.
    bus.send(call);
#endif
}

void DesktopNotifier::setClock(Clock clock)
{
    // Has to be callable, and set before the first notice: times stored from another clock cannot
    // be compared with it.
    now = std::move(clock);
}

void DesktopNotifier::chassisLost(const QString &chassis)
{
    // Without a slot in the key, this notice does not replace those of the slots.
    send(chassis, tr("Нет связи: %1").arg(chassis), tr("Устройство перестало отвечать"), true);
}

void DesktopNotifier::send(const QString &key, const QString &summary, const QString &body,
                           bool urgent, bool replaceStanding)
{
    if (!enabled)
        return;
    Sent &sent = recent[key];
    // A notice of the same slot shortly after the last one takes its place on the desktop.
    const qint64 time = now();
    const bool replacing
        = (sent.at >= 0 && time - sent.at < FoldMs) || (replaceStanding && sent.standing);
    const quint32 replaces = replacing ? sent.id : 0;
    sent.at = time;
    sent.standing = urgent;
    sent.sequence = ++sequence;
    const int thisNotice = sent.sequence;
#ifdef TARSEL_DBUS_NOTIFICATIONS
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        sayUnavailable(tr("нет сеанса D-Bus"));
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("urgency"),
                 QVariant::fromValue(uchar(urgent ? CriticalUrgency : LowUrgency)));
    hints.insert(QStringLiteral("category"),
                 urgent ? QStringLiteral("device.error") : QStringLiteral("device"));
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("tarsel-control"));
    call << QGuiApplication::applicationDisplayName() << replaces
         << QStringLiteral("tarsel-control") << summary << body << QStringList() << hints
         << (urgent ? -1 : QuietTimeoutMs);
    // Asynchronous: the GUI thread never waits for the desktop.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, watcher, key, thisNotice, urgent] {
                watcher->deleteLater();
                const QDBusPendingReply<quint32> reply = *watcher;
                if (reply.isError()) {
                    sayUnavailable(reply.error().message());
                    return;
                }
                Sent &answered = recent[key];
                if (answered.sequence == thisNotice) {
                    answered.id = reply.value();
                    // Cleared before its id was known: withdrawn now.
                    if (urgent && !answered.standing)
                        withdraw(answered.id);
                } else if (urgent) {
                    // A later notice of the key went out before this id was known, so beside it
                    // instead of in its place: the later one is what stands.
                    withdraw(reply.value());
                }
            });
#else
    Q_UNUSED(replaces)
    if (!QSystemTrayIcon::isSystemTrayAvailable() || !QSystemTrayIcon::supportsMessages()) {
        sayUnavailable(tr("нет области уведомлений"));
        return;
    }
    if (!tray) {
        tray = new QSystemTrayIcon(QGuiApplication::windowIcon(), this);
        tray->show();
    }
    tray->showMessage(summary, body,
                      urgent ? QSystemTrayIcon::Critical : QSystemTrayIcon::Information,
                      urgent ? 0 : QuietTimeoutMs);
#endif
}

void DesktopNotifier::sayUnavailable(const QString &why)
{
    if (unavailableSaid)
        return;
    unavailableSaid = true;
    // Passed as an argument, so a percent sign in the reason is not read as a format.
    qInfo("%s",
          qUtf8Printable(tr("Уведомления рабочего стола недоступны (%1); программа работает "
                            "без них")
                             .arg(why)));
}
