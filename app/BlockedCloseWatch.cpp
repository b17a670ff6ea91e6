#include "BlockedCloseWatch.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QWindow>
#include <QtWidgets/QWidget>

BlockedCloseWatch::BlockedCloseWatch(QWidget *window, std::function<void()> refused)
    : QObject(window)
    , window(window)
    , refused(std::move(refused))
{
    QCoreApplication::instance()->installNativeEventFilter(this);
}

BlockedCloseWatch::~BlockedCloseWatch()
{
    QCoreApplication::instance()->removeNativeEventFilter(this);
}

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
bool BlockedCloseWatch::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
#else
bool BlockedCloseWatch::nativeEventFilter(const QByteArray &eventType, void *message, long *)
#endif
{
    check(eventType, message);
    // The event goes on as it would: an unblocked window gets its close event as ever.
    return false;
}

void BlockedCloseWatch::check(const QByteArray &eventType, void *message)
{
    QWindow *handle = window->windowHandle();
    QWindow *modal = QGuiApplication::modalWindow();
    if (!handle || !modal || modal == handle
        || !isCloseRequest(eventType, message, quintptr(window->winId())))
        return;
    // Not from inside the window system's event: the answer may open a message box.
    QTimer::singleShot(0, this, [this] { refused(); });
}
