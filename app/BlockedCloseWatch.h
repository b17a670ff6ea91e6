#pragma once

#include <QtCore/QAbstractNativeEventFilter>
#include <QtCore/QObject>
#include <functional>

class QWidget;

// A click on a window's close button while a modal dialog blocks the window (the progress dialog
// of a firmware update) never becomes a close event: Qt drops it before the window sees it. This
// watch notices the window system's close request itself and calls `refused` on the next turn of
// the event loop, so the window can say why it stays. It is the window's child.
class BlockedCloseWatch : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    BlockedCloseWatch(QWidget *window, std::function<void()> refused);
    ~BlockedCloseWatch() override;

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;
#else
    bool nativeEventFilter(const QByteArray &eventType, void *message, long *result) override;
#endif

    // Whether a native event asks the window with the given id to close (platform files).
    static bool isCloseRequest(const QByteArray &eventType, void *message, quintptr window);

private:
    void check(const QByteArray &eventType, void *message);

    QWidget *window;
    std::function<void()> refused;
};
