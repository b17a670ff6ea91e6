/*
 * Runs the desktop notifier against a recording notification service on a private D-Bus daemon and
 * checks the calls that arrive there. The daemon starts once, and its address must be in the
 * environment before Qt first opens the session bus. Each test then gets a fresh recorder on a
 * second connection, and cleanup takes it off the bus again. A test sends notices, lets the event
 * loop run until the expected number of calls is recorded, and compares their fields. The recorder
 * answers with notice ids, which the folding tests expect to see again as the id to replace.
 */
#include "ChassisTitle.h"
#include "DesktopNotifier.h"

#include <QtCore/QProcess>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusMessage>
#include <QtTest/QtTest>

namespace {

struct Call
{
    QString app;
    uint replaces;
    QString summary;
    QString body;
    int urgency;
    int timeout;
};

// What a desktop's notification service offers, recording every call.
class NotificationService : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    std::vector<Call> calls;

public Q_SLOTS:
    // QtDBus picks this slot by its name and argument types, so the icon and actions stay in the
    // signature although nothing reads them. A call without an urgency hint is recorded with -1.
    uint Notify(const QString &app, uint replaces, const QString &icon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints,
                int timeout)
    {
        Q_UNUSED(icon)
        Q_UNUSED(actions)
        calls.push_back(
            {app, replaces, summary, body, hints.value("urgency", -1).toInt(), timeout});
        // The call is already recorded when the size is read, so the first new notice gets 100 + 1
        // = 101. A replacing call gets back the id it named, which lets a whole chain of
        // replacements keep one id.
        return replaces ? replaces : uint(100 + calls.size());
    }
};

QStringList messages;

// A Qt message handler is a plain function pointer and can capture nothing, so the texts go to a
// variable at namespace scope, which init() empties before each test.
void collect(QtMsgType, const QMessageLogContext &, const QString &text)
{
    messages << text;
}

const QString Chassis
    = ChassisTitle::text(QStringLiteral("Стойка 3"), QStringLiteral("PSN000051170"));

} // namespace

// The notifier against a private session bus of its own, started here.
class TestDesktopNotifier : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void alarmReturnAndLostChassis();
    void repeatsOfOneSlotAreFolded();
    void foldingEndsAfterTenSeconds_data();
    void foldingEndsAfterTenSeconds();
    void nothingWhenTurnedOff();
    void noServiceIsSaidOnce();
    void settingTurnsThemOff();

private:
    // Sends through `send`, then once more with a marker that must arrive: everything sent before
    // it has been answered by then.
    void settle(DesktopNotifier &notifier);
    void registerService();

    QProcess bus;
    QString address;
    std::unique_ptr<NotificationService> service;
};

void TestDesktopNotifier::initTestCase()
{
    bus.setProgram(QStringLiteral("dbus-daemon"));
    // With --nofork the daemon stays the direct child of the QProcess, so killing that ends it. It
    // prints its address to standard output, where the first line is read below.
    bus.setArguments({"--session", "--nofork", "--print-address=1",
                      "--address=unix:tmpdir=" + QDir::tempPath()});
    bus.start();
    if (!bus.waitForStarted(10000))
        QFAIL("dbus-daemon (Debian package dbus-daemon) could not be started");
    QTRY_VERIFY_WITH_TIMEOUT(bus.canReadLine(), 10000);
    address = QString::fromUtf8(bus.readLine()).trimmed();
    QVERIFY(!address.isEmpty());
    // Read by Qt when the program's session bus is first used.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
    // This first use opens the session bus connection, so it has to come after the variable is
    // set.
    QVERIFY(QDBusConnection::sessionBus().isConnected());
}

void TestDesktopNotifier::init()
{
    registerService();
    messages.clear();
}

void TestDesktopNotifier::registerService()
{
    service = std::make_unique<NotificationService>();
    // A named connection of its own keeps the service apart from the session bus connection and
    // lets cleanup() close it alone.
    QDBusConnection connection = QDBusConnection::connectToBus(address, QStringLiteral("service"));
    QVERIFY(connection.isConnected());
    // The object is exported before the name is claimed, so whoever finds the name on the bus also
    // finds the object behind it.
    QVERIFY(connection.registerObject(QStringLiteral("/org/freedesktop/Notifications"),
                                      service.get(), QDBusConnection::ExportAllSlots));
    QVERIFY(connection.registerService(QStringLiteral("org.freedesktop.Notifications")));
}

void TestDesktopNotifier::cleanup()
{
    QDBusConnection connection(QStringLiteral("service"));
    connection.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    connection.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
    QDBusConnection::disconnectFromBus(QStringLiteral("service"));
    // The recorder is destroyed last, once its path and name are off the bus.
    service.reset();
}

void TestDesktopNotifier::cleanupTestCase()
{
    bus.kill();
    bus.waitForFinished();
}

void TestDesktopNotifier::settle(DesktopNotifier &notifier)
{
    // Recording the count first and removing the marker at the end leaves the list as the caller
    // had it. A late earlier notice would show up as a wrong count or a wrong last summary.
    const size_t before = service->calls.size();
    notifier.setEnabled(true);
    notifier.chassisLost(QStringLiteral("marker"));
    QTRY_COMPARE(service->calls.size(), before + 1);
    QCOMPARE(service->calls.back().summary, QStringLiteral("Нет связи: marker"));
    service->calls.pop_back();
}

void TestDesktopNotifier::alarmReturnAndLostChassis()
{
    DesktopNotifier notifier;
    // Slot 4, slot 7 and the chassis itself are three different subjects, so nothing is folded and
    // three calls arrive in the order sent.
    notifier.alarm(Chassis, 4, QStringLiteral("Vomar-X"), QStringLiteral("Не отвечает"));
    notifier.returned(Chassis, 7, QStringLiteral("Vomar-R"));
    notifier.chassisLost(Chassis);
    QTRY_COMPARE(service->calls.size(), size_t(3));
    // These references point into the vector, so nothing more may be sent while they are in use:
    // another recorded call could move the elements.
    const Call &alarm = service->calls[0];
    QCOMPARE(alarm.summary, QStringLiteral("Авария: «Стойка 3» (PSN000051170)"));
    QCOMPARE(alarm.body, QStringLiteral("Слот 4 (Vomar-X): Не отвечает"));
    QCOMPARE(alarm.urgency, 2);
    QCOMPARE(alarm.timeout, -1);
    QCOMPARE(alarm.replaces, 0u);
    QCOMPARE(alarm.app, QGuiApplication::applicationDisplayName());
    const Call &back = service->calls[1];
    QCOMPARE(back.summary, QStringLiteral("Норма: «Стойка 3» (PSN000051170)"));
    QCOMPARE(back.body, QStringLiteral("Слот 7 (Vomar-R): вернулся к норме"));
    QCOMPARE(back.urgency, 0);
    QVERIFY(back.timeout > 0);
    const Call &lost = service->calls[2];
    QCOMPARE(lost.summary, QStringLiteral("Нет связи: «Стойка 3» (PSN000051170)"));
    QCOMPARE(lost.urgency, 2);
    QVERIFY(messages.isEmpty());
}

void TestDesktopNotifier::repeatsOfOneSlotAreFolded()
{
    DesktopNotifier notifier;
    notifier.alarm(Chassis, 4, QStringLiteral("Vomar-X"), QStringLiteral("Не отвечает"));
    QTRY_COMPARE(service->calls.size(), size_t(1));
    // The id Notify() gives the first call after init().
    const uint first = 101;
    settle(notifier); // the id of the first notice is known
    notifier.returned(Chassis, 4, QStringLiteral("Vomar-X"));
    // Slot 5 comes between two notices of slot 4: it must start a notice of its own, and slot 4
    // must still find 101 afterwards. No clock is set here, so the steps have to follow each other
    // within the ten seconds.
    notifier.alarm(Chassis, 5, QStringLiteral("Vomar-X"), QStringLiteral("Авария ФАПЧ"));
    notifier.alarm(Chassis, 4, QStringLiteral("Vomar-X"), QStringLiteral("Авария ФАПЧ"));
    QTRY_COMPARE(service->calls.size(), size_t(4));
    QCOMPARE(service->calls[1].replaces, first);
    QCOMPARE(service->calls[2].replaces, 0u);
    QCOMPARE(service->calls[3].replaces, first);
}

void TestDesktopNotifier::foldingEndsAfterTenSeconds_data()
{
    QTest::addColumn<qint64>("gapMs");
    QTest::addColumn<bool>("replaces");
    // The limit itself no longer folds: from 5000 the clock goes to 14999 in this row and to 15000
    // in the next.
    QTest::newRow("just under 10 s: replaces") << qint64(9999) << true;
    QTest::newRow("10 s: shown beside it") << qint64(10000) << false;
    QTest::newRow("a minute: shown beside it") << qint64(60000) << false;
}

// Two notices of one slot more than 10 s apart are both shown; within 10 s the second replaces
// the first. The notifier's clock is the test's.
void TestDesktopNotifier::foldingEndsAfterTenSeconds()
{
    QFETCH(qint64, gapMs);
    QFETCH(bool, replaces);
    DesktopNotifier notifier;
    qint64 now = 5000;
    // The clock reads the local variable by reference, so adding the gap below moves time on
    // without waiting.
    notifier.setClock([&now] { return now; });
    notifier.alarm(Chassis, 4, QStringLiteral("Vomar-X"), QStringLiteral("Не отвечает"));
    QTRY_COMPARE(service->calls.size(), size_t(1));
    settle(notifier); // the id of the first notice is known
    now += gapMs;
    notifier.returned(Chassis, 4, QStringLiteral("Vomar-X"));
    QTRY_COMPARE(service->calls.size(), size_t(2));
    QCOMPARE(service->calls[1].replaces, replaces ? 101u : 0u);
}

void TestDesktopNotifier::nothingWhenTurnedOff()
{
    DesktopNotifier notifier;
    notifier.setEnabled(false);
    notifier.alarm(Chassis, 4, QStringLiteral("Vomar-X"), QStringLiteral("Не отвечает"));
    notifier.returned(Chassis, 4, QStringLiteral("Vomar-X"));
    notifier.chassisLost(Chassis);
    // The marker makes the zero below meaningful: it arrives after anything the three calls might
    // have sent, so the list is not just being looked at too early.
    settle(notifier);
    QCOMPARE(service->calls.size(), size_t(0));
}

void TestDesktopNotifier::noServiceIsSaidOnce()
{
    cleanup(); // no notification service on the bus any more
    qInstallMessageHandler(collect);
    DesktopNotifier notifier;
    notifier.alarm(Chassis, 4, QStringLiteral("Vomar-X"), QStringLiteral("Не отвечает"));
    notifier.alarm(Chassis, 5, QStringLiteral("Vomar-X"), QStringLiteral("Не отвечает"));
    QTRY_COMPARE(messages.size(), 1);
    // A third failure, after the message has already been given, must stay silent too.
    notifier.chassisLost(Chassis);
    // A call on the same connection after it: its answer comes after the failure's, which is
    // then waiting in the event queue.
    const QDBusMessage id = QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
        "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetId"));
    QCOMPARE(id.type(), QDBusMessage::ReplyMessage);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    registerService(); // for cleanup
    // The default handler is back before the last two checks, since a failing check leaves the
    // function at once.
    qInstallMessageHandler(nullptr);
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages[0].startsWith(QStringLiteral("Уведомления рабочего стола недоступны")),
             qPrintable(messages[0]));
}

void TestDesktopNotifier::settingTurnsThemOff()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("settings.ini"));
    // The file does not exist yet, so this checks the default.
    QVERIFY(DesktopNotifier::enabledIn(file));
    {
        // The inner scope matters: QSettings writes its changes out when it is destroyed, before
        // the file is read again.
        QSettings settings(file, QSettings::IniFormat);
        settings.setValue(DesktopNotifier::EnabledKey, false);
    }
    QVERIFY(!DesktopNotifier::enabledIn(file));
}

QTEST_MAIN(TestDesktopNotifier)
#include "tst_desktopnotifier.moc"
