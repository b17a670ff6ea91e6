#include "BlockedCloseWatch.h"
#include "ProgramTestMain.h"

#include <QtGui/QCloseEvent>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QWidget>
#include <xcb/xcb.h>

namespace {

// A top-level window that counts the close events it gets.
class Window : public QWidget
{
public:
    int closes = 0;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        ++closes;
        event->ignore();
    }
};

// The X server as a window manager speaks to a window: a connection of the test's own.
class WindowManager
{
public:
    WindowManager()
        : connection(xcb_connect(nullptr, nullptr))
    { }
    ~WindowManager() { xcb_disconnect(connection); }
    bool isConnected() const { return !xcb_connection_has_error(connection); }
    xcb_atom_t atom(const char *name) const
    {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, quint16(qstrlen(name)), name), nullptr);
        const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return found;
    }
    // WM_PROTOCOLS with `protocol`, as the window's close button makes a manager send it.
    void ask(const QWidget &window, const char *protocol) const
    {
        xcb_client_message_event_t event {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = xcb_window_t(window.winId());
        event.type = atom("WM_PROTOCOLS");
        event.data.data32[0] = atom(protocol);
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(connection, 0, event.window, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char *>(&event));
        xcb_flush(connection);
    }

private:
    xcb_connection_t *connection;
};

} // namespace

// On an X server: the close button of a window that a modal dialog blocks reaches the program.
class TestBlockedClose : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void closeOfABlockedWindowIsNoticed_data();
    void closeOfABlockedWindowIsNoticed();
};

void TestBlockedClose::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
}

void TestBlockedClose::closeOfABlockedWindowIsNoticed_data()
{
    QTest::addColumn<bool>("blocked");
    QTest::addColumn<QByteArray>("protocol");
    QTest::addColumn<int>("refusals");
    QTest::addColumn<int>("closes");
    // Qt drops the close of a blocked window: only the watch hears it.
    QTest::newRow("blocked, close") << true << QByteArray("WM_DELETE_WINDOW") << 1 << 0;
    QTest::newRow("blocked, another protocol") << true << QByteArray("WM_TAKE_FOCUS") << 0 << 0;
    // A window free to close gets its close event, and the watch stays silent.
    QTest::newRow("free, close") << false << QByteArray("WM_DELETE_WINDOW") << 0 << 1;
}

void TestBlockedClose::closeOfABlockedWindowIsNoticed()
{
    QFETCH(bool, blocked);
    QFETCH(QByteArray, protocol);
    QFETCH(int, refusals);
    QFETCH(int, closes);
    WindowManager manager;
    QVERIFY(manager.isConnected());
    Window window;
    window.resize(400, 300);
    int refused = 0;
    new BlockedCloseWatch(&window, [&refused] { ++refused; });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QDialog dialog(&window);
    dialog.setModal(true);
    if (blocked) {
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    }

    manager.ask(window, protocol.constData());
    // Then a close the test knows arrives: everything sent before it has been handled.
    Window marker;
    marker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&marker));
    dialog.hide();
    manager.ask(marker, "WM_DELETE_WINDOW");
    QTRY_COMPARE(marker.closes, 1);
    QCoreApplication::processEvents();
    QCOMPARE(refused, refusals);
    QCOMPARE(window.closes, closes);
    QVERIFY(window.isVisible());
}

TARSEL_PROGRAM_TEST_MAIN(TestBlockedClose)
#include "tst_blockedclose.moc"
