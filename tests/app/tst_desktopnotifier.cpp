/*
 * Checks which notices DesktopNotifier sends, replaces and withdraws, by letting it talk to a
 * recording service on a private session bus. initTestCase() starts the bus and points Qt at it
 * before the session bus is first used; init() then puts a new service on a second connection for
 * every test, and cleanup() takes it down. The tests call the notifier and read the service's
 * lists of calls and closed ids. The service's slots run in the test's own thread, so a call is
 * recorded while the event loop spins, as in a QTRY macro.
 */
#include "ChassisTitle.h"
#include "DesktopNotifier.h"
#include "EventLog.h"
#include "LostChassisPage.h"
#include "MainWindow.h"
#include "PortCatalog.h"
#include "SettingsView.h"
#include "SimulatedChassis.h"

#include <QtCore/QProcess>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusMessage>
#include <QtTest/QtTest>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <algorithm>

namespace {

struct Call
{
    QString app;
    // 0 for a new notice, otherwise the id of the notice whose place it takes.
    uint replaces;
    QString summary;
    QString body;
    int urgency;
    int timeout;
    uint id; // the one the service answered with
};

// What a desktop's notification service offers, recording every call.
class NotificationService : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    std::vector<Call> calls;
    std::vector<uint> closed;

public Q_SLOTS:
    // QtDBus picks the slot by its name and argument types, so icon and actions must stay although
    // they are not recorded. Ids are given as a desktop does: the first notice gets 101, the next
    // 102, and one that replaces 101 gets 101 again without using up a number.
    uint Notify(const QString &app, uint replaces, const QString &icon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints,
                int timeout)
    {
        Q_UNUSED(icon)
        Q_UNUSED(actions)
        const uint id = replaces ? replaces : nextId++;
        calls.push_back(
            {app, replaces, summary, body, hints.value("urgency", -1).toInt(), timeout, id});
        return id;
    }
    // Records even an id no notice has, which cleanup() uses with 0 as its end marker.
    void CloseNotification(uint id) { closed.push_back(id); }

private:
    // A new service starts here again, so the first notice of a test has id 101, which some tests
    // spell out. It must not be 0, the value for replacing nothing.
    uint nextId = 101;
};

QStringList messages;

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
    // Qt Test runs init() and cleanup() around every test function and, for one with a _data()
    // function, around each of its rows.
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void alarmReturnAndLostChassis();
    void repeatsOfOneSlotAreFolded();
    void foldingEndsAfterTenSeconds_data();
    void foldingEndsAfterTenSeconds();
    void returnTakesTheAlarmsPlace_data();
    void returnTakesTheAlarmsPlace();
    void clearedBeforeItsIdIsKnown();
    void chassisBackWithdrawsItsAlarms();
    void chassisBackInTheWindow_data();
    void chassisBackInTheWindow();
    void endWithdrawsWhatStands();
    void nothingWhenTurnedOff();
    void noServiceIsSaidOnce();
    void settingTurnsThemOff();

private:
    // The first call whose summary starts with `summary`: -1 when none came.
    int callIndex(const QString &summary, uint replaces = 0) const;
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
    // --nofork keeps the daemon as this process's child, so kill() in cleanupTestCase() ends it.
    // --print-address=1 writes the address of the socket it made to standard output, where the
    // lines below read it.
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
    // A connection apart from sessionBus(), so that calls pass through the daemon as they would
    // between two programs. Its name is how cleanup() finds it again.
    QDBusConnection connection = QDBusConnection::connectToBus(address, QStringLiteral("service"));
    QVERIFY(connection.isConnected());
    QVERIFY(connection.registerObject(QStringLiteral("/org/freedesktop/Notifications"),
                                      service.get(), QDBusConnection::ExportAllSlots));
    QVERIFY(connection.registerService(QStringLiteral("org.freedesktop.Notifications")));
}

void TestDesktopNotifier::cleanup()
{
    // What the test's notifier sent on its way out reaches this test's service, not the next
    // one's: a withdrawal of id 0 sent after it arrives after it.
    QDBusMessage last = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("CloseNotification"));
    last << 0u;
    // noServiceIsSaidOnce() runs cleanup() itself and can fail before it registers a service
    // again; Qt Test's own cleanup() then finds service null and must not wait for it.
    if (QDBusConnection::sessionBus().send(last) && service
        && QDBusConnection(QStringLiteral("service")).isConnected())
        QTRY_VERIFY(std::find(service->closed.cbegin(), service->closed.cend(), 0u)
                    != service->closed.cend());
    QDBusConnection connection(QStringLiteral("service"));
    connection.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    connection.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
    // The connection's name must be given up as well: connectToBus() with a name still in use
    // returns the old connection.
    QDBusConnection::disconnectFromBus(QStringLiteral("service"));
    service.reset();
}

void TestDesktopNotifier::cleanupTestCase()
{
    bus.kill();
    bus.waitForFinished();
}

// Call it when the notices sent so far are already in service->calls, as the size must grow by
// exactly one. It switches the notifier on, and removes the marker from calls so that tests count
// their own notices. The marker of a notifier's first settle() still uses up an id, and its loss
// stays standing.
void TestDesktopNotifier::settle(DesktopNotifier &notifier)
{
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
    notifier.alarm(Chassis, 4, QStringLiteral("Vomar-X"), QStringLiteral("Не отвечает"));
    notifier.returned(Chassis, 7, QStringLiteral("Vomar-R"));
    notifier.chassisLost(Chassis);
    QTRY_COMPARE(service->calls.size(), size_t(3));
    const Call &alarm = service->calls[0];
    QCOMPARE(alarm.summary, QStringLiteral("Авария: «Стойка 3» (PSN000051170)"));
    QCOMPARE(alarm.body, QStringLiteral("Слот 4 (Vomar-X): Не отвечает"));
    // Urgency 2 is critical, 0 low. A timeout of -1 leaves the time to the desktop; the return
    // must bring a time of its own, so that good news goes away by itself.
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
    const uint first = 101;
    settle(notifier); // the id of the first notice is known
    // The return and the new alarm of slot 4 both take the place of 101, though the alarm's text
    // differs; slot 5 starts a notice of its own. No clock is set here, so these steps run on the
    // notifier's own and must come within the ten seconds.
    notifier.returned(Chassis, 4, QStringLiteral("Vomar-X"));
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
    QTest::newRow("just under 10 s: replaces") << qint64(9999) << true;
    QTest::newRow("10 s: shown beside it") << qint64(10000) << false;
    QTest::newRow("a minute: shown beside it") << qint64(60000) << false;
}

// Two alarms of one slot more than 10 s apart are both shown; within 10 s the second replaces
// the first. The notifier's clock is the test's.
void TestDesktopNotifier::foldingEndsAfterTenSeconds()
{
    QFETCH(qint64, gapMs);
    QFETCH(bool, replaces);
    DesktopNotifier notifier;
    // The lambda reads this variable, so adding to it moves the notifier's time without waiting.
    // From 5000, a gap of 9999 makes the second alarm come at 14999 and replace 101; a gap of
    // 10000 makes it 15000 and a new notice.
    qint64 now = 5000;
    notifier.setClock([&now] { return now; });
    notifier.alarm(Chassis, 4, QStringLiteral("Vomar-X"), QStringLiteral("Не отвечает"));
    QTRY_COMPARE(service->calls.size(), size_t(1));
    settle(notifier); // the id of the first notice is known
    now += gapMs;
    notifier.alarm(Chassis, 4, QStringLiteral("Vomar-X"), QStringLiteral("Авария ФАПЧ"));
    QTRY_COMPARE(service->calls.size(), size_t(2));
    QCOMPARE(service->calls[1].replaces, replaces ? 101u : 0u);
}

void TestDesktopNotifier::returnTakesTheAlarmsPlace_data()
{
    // Unlike a repeated alarm, a return has no time limit: even 28800000 ms changes nothing.
    QTest::addColumn<qint64>("gapMs");
    QTest::newRow("at once") << qint64(0);
    QTest::newRow("10 s") << qint64(10000);
    QTest::newRow("a night") << qint64(8 * 3600 * 1000);
}

// However long the alarm stood, its slot's return takes its place: the desktop shows no alarm
// that is over.
void TestDesktopNotifier::returnTakesTheAlarmsPlace()
{
    QFETCH(qint64, gapMs);
    DesktopNotifier notifier;
    qint64 now = 5000;
    notifier.setClock([&now] { return now; });
    notifier.alarm(Chassis, 4, QStringLiteral("Vomar-X"), QStringLiteral("Не отвечает"));
    notifier.alarm(Chassis, 5, QStringLiteral("Vomar-X"), QStringLiteral("Не отвечает"));
    QTRY_COMPARE(service->calls.size(), size_t(2));
    settle(notifier);
    now += gapMs;
    notifier.returned(Chassis, 4, QStringLiteral("Vomar-X"));
    // A second return of the slot has no alarm left to replace.
    now += 2 * DesktopNotifier::FoldMs;
    // Twice the folding time later, so that the second return is not folded into the first one's
    // notice either.
    notifier.returned(Chassis, 4, QStringLiteral("Vomar-X"));
    QTRY_COMPARE(service->calls.size(), size_t(4));
    QCOMPARE(service->calls[2].replaces, service->calls[0].id);
    QCOMPARE(service->calls[2].urgency, 0);
    QVERIFY(service->calls[2].timeout > 0);
    QCOMPARE(service->calls[3].replaces, 0u);
    settle(notifier);
    QVERIFY(service->closed.empty());
}

// The return comes before the desktop has answered the alarm with its id: the alarm is withdrawn
// once the id is known.
void TestDesktopNotifier::clearedBeforeItsIdIsKnown()
{
    DesktopNotifier notifier;
    // No event loop runs between these four calls, so no answer can have come in. The notices are
    // 101 for slot 4, 102 for its return, which cannot name 101, and 103 for slot 6. chassisBack()
    // sends no notice, as no loss stands; 101 and 103 are closed once their answers arrive.
    notifier.alarm(Chassis, 4, QStringLiteral("Vomar-X"), QStringLiteral("Не отвечает"));
    notifier.returned(Chassis, 4, QStringLiteral("Vomar-X"));
    notifier.alarm(Chassis, 6, QStringLiteral("Vomar-X"), QStringLiteral("Не отвечает"));
    notifier.chassisBack(Chassis);
    QTRY_COMPARE(service->calls.size(), size_t(3));
    settle(notifier);
    QTRY_COMPARE(service->closed.size(), size_t(2));
    QCOMPARE(service->closed[0], service->calls[0].id);
    QCOMPARE(service->closed[1], service->calls[2].id);
}

void TestDesktopNotifier::chassisBackWithdrawsItsAlarms()
{
    // Shares slot 4 with the first chassis, to show that the return of one leaves the other's
    // alarm and loss alone.
    const QString other
        = ChassisTitle::text(QStringLiteral("Стойка 4"), QStringLiteral("PSN000051171"));
    DesktopNotifier notifier;
    notifier.alarm(Chassis, 4, QStringLiteral("Vomar-X"), QStringLiteral("Не отвечает"));
    notifier.alarm(Chassis, 12, QStringLiteral("Vomar-X"), QStringLiteral("Авария ФАПЧ"));
    notifier.alarm(Chassis, 13, QStringLiteral("Vomar"), QStringLiteral("Не отвечает"));
    QTRY_COMPARE(service->calls.size(), size_t(3));
    settle(notifier);
    notifier.returned(Chassis, 13, QStringLiteral("Vomar"));
    notifier.alarm(other, 4, QStringLiteral("Vomar-X"), QStringLiteral("Не отвечает"));
    notifier.chassisLost(Chassis);
    notifier.chassisLost(other);
    // Ids by now: alarms 101 to 103, the marker 104, slot 13's return again 103, then 105 for the
    // other chassis' alarm, 106 and 107 for the losses. chassisBack() must therefore close 101 and
    // 102, leave 103, which shows a return, and replace 106.
    QTRY_COMPARE(service->calls.size(), size_t(7));
    QCOMPARE(service->calls[3].replaces, service->calls[2].id);
    settle(notifier);
    notifier.chassisBack(Chassis);
    QTRY_COMPARE(service->calls.size(), size_t(8));
    settle(notifier);
    std::sort(service->closed.begin(), service->closed.end());
    QCOMPARE(service->closed, std::vector<uint>({service->calls[0].id, service->calls[1].id}));
    const Call &back = service->calls[7];
    QCOMPARE(back.replaces, service->calls[5].id);
    QCOMPARE(back.summary, QStringLiteral("Связь восстановлена: «Стойка 3» (PSN000051170)"));
    QCOMPARE(back.urgency, 0);
    // Back once more: nothing is left to withdraw or replace.
    notifier.chassisBack(Chassis);
    settle(notifier);
    QCOMPARE(service->calls.size(), size_t(8));
    QCOMPARE(service->closed.size(), size_t(2));
}

// A replaces of 0 takes any call, another value one that took the place of that id.
int TestDesktopNotifier::callIndex(const QString &summary, uint replaces) const
{
    for (size_t i = 0; i < service->calls.size(); ++i) {
        const Call &call = service->calls[i];
        if (call.summary.startsWith(summary) && (!replaces || call.replaces == replaces))
            return int(i);
    }
    return -1;
}

void TestDesktopNotifier::chassisBackInTheWindow_data()
{
    QTest::addColumn<bool>("closeTab");
    QTest::newRow("its lost tab kept") << false;
    QTest::newRow("its lost tab closed") << true;
}

// The window against a simulated chassis: lost with a slot in alarm, that slot back to normal
// while it is silent, then answering again. Whether the operator closed its lost tab or not, its
// loss gives way to its return and the slot's alarm leaves the desktop (the new read starts from
// what the chassis reports now, and would never tell that slot's return).
void TestDesktopNotifier::chassisBackInTheWindow()
{
    QFETCH(bool, closeTab);
    QTemporaryDir work;
    QVERIFY(QDir::setCurrent(work.path()));
    EventLog::setDefaultBaseDirectory(work.path());
    auto chassis
        = std::make_unique<Sim::SimulatedChassis>(Sim::ChassisSetup::demo(Sim::Model::TarselX));
    chassis->setLiving(false);
    chassis->setSerialNumber(11);
    chassis->setPllFailure(12, true);
    {
        // The block ends the window before the log directory is put back and the temporary one
        // removed.
        MainWindow window(PortCatalog::fixed({chassis->slavePath()}));
        window.show();
        auto *tabs = window.findChild<QTabWidget *>(QStringLiteral("tabs"));
        QTRY_VERIFY_WITH_TIMEOUT(callIndex(QStringLiteral("Авария: ")) >= 0, 10000);
        // A copy, not a reference: later notices can make the vector move its elements.
        const Call alarm = service->calls[size_t(callIndex(QStringLiteral("Авария: ")))];
        QVERIFY2(alarm.body.startsWith(QStringLiteral("Слот 12 ")), qPrintable(alarm.body));
        QVERIFY(alarm.summary.contains(QStringLiteral("(PSN000000011)")));

        chassis->setSilent(true);
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<LostChassisPage *>(tabs->widget(0)), 8000);
        QTRY_VERIFY(callIndex(QStringLiteral("Нет связи: ")) >= 0);
        const Call lost = service->calls[size_t(callIndex(QStringLiteral("Нет связи: ")))];
        QCOMPARE(lost.urgency, 2);
        // Cleared while the chassis does not answer, so the window has no chance to see the slot
        // return.
        chassis->setPllFailure(12, false);
        if (closeTab) {
            QTest::mouseClick(
                tabs->widget(0)->findChild<QPushButton *>(QStringLiteral("closeLostTabBtn")),
                Qt::LeftButton);
            QCOMPARE(tabs->count(), 0);
        }
        // Neither the loss nor closing the tab may take the alarm away: as far as the window
        // knows, it still stands.
        QVERIFY(std::find(service->closed.cbegin(), service->closed.cend(), alarm.id)
                == service->closed.cend());

        chassis->setSilent(false);
        QTRY_VERIFY_WITH_TIMEOUT(tabs->count() == 1 && qobject_cast<SettingsView *>(tabs->widget(0))
                                     && window.findChildren<LostChassisPage *>().isEmpty(),
                                 10000);
        QTRY_VERIFY(callIndex(QStringLiteral("Связь восстановлена: "), lost.id) >= 0);
        QTRY_VERIFY(std::find(service->closed.cbegin(), service->closed.cend(), alarm.id)
                    != service->closed.cend());
        // No slot return was told, so it was the chassis' return that withdrew the alarm.
        QCOMPARE(callIndex(QStringLiteral("Норма: ")), -1);
    }
    EventLog::setDefaultBaseDirectory(QString());
    QVERIFY(QDir::setCurrent(QCoreApplication::applicationDirPath()));
}

// The program's end takes its standing alarms and losses off the desktop, not what has gone.
void TestDesktopNotifier::endWithdrawsWhatStands()
{
    // Outlives the notifier, whose destructor sends the withdrawals at the end of the block.
    std::vector<uint> standing;
    {
        DesktopNotifier notifier;
        notifier.alarm(Chassis, 4, QStringLiteral("Vomar-X"), QStringLiteral("Не отвечает"));
        notifier.alarm(Chassis, 5, QStringLiteral("Vomar-X"), QStringLiteral("Не отвечает"));
        QTRY_COMPARE(service->calls.size(), size_t(2));
        settle(notifier); // its loss notice stands too
        notifier.returned(Chassis, 5, QStringLiteral("Vomar-X"));
        notifier.returned(Chassis, 7, QStringLiteral("Vomar-R"));
        QTRY_COMPARE(service->calls.size(), size_t(4));
        QCOMPARE(service->calls[2].replaces, service->calls[1].id);
        // The alarms got 101 and 102 and the marker of settle() 103, which is no longer in calls
        // and so is worked out from the 102 before it. Slot 5's return took over 102 and slot 7's
        // is 104; neither is withdrawn, which leaves 101 and 103.
        standing = {service->calls[0].id, service->calls[1].id + 1};
    }
    QTRY_COMPARE(service->closed.size(), size_t(2));
    std::sort(service->closed.begin(), service->closed.end());
    QCOMPARE(service->closed, standing);
}

void TestDesktopNotifier::nothingWhenTurnedOff()
{
    DesktopNotifier notifier;
    notifier.setEnabled(false);
    notifier.alarm(Chassis, 4, QStringLiteral("Vomar-X"), QStringLiteral("Не отвечает"));
    notifier.returned(Chassis, 4, QStringLiteral("Vomar-X"));
    notifier.chassisLost(Chassis);
    // settle() switches the notifier on again and sends its marker: a notice sent while it was off
    // would arrive first and break the count.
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
    notifier.chassisLost(Chassis);
    // A call on the same connection after it: its answer comes after the failure's, which is
    // then waiting in the event queue.
    const QDBusMessage id = QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
        "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetId"));
    QCOMPARE(id.type(), QDBusMessage::ReplyMessage);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    registerService(); // for cleanup
    // The handler is given back before the last checks, because a failing QCOMPARE leaves the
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
    QVERIFY(DesktopNotifier::enabledIn(file));
    {
        // QSettings has written the file by the time its destructor is done, so the block must
        // close before the file is read again.
        QSettings settings(file, QSettings::IniFormat);
        settings.setValue(DesktopNotifier::EnabledKey, false);
    }
    QVERIFY(!DesktopNotifier::enabledIn(file));
}

QTEST_MAIN(TestDesktopNotifier)
#include "tst_desktopnotifier.moc"
