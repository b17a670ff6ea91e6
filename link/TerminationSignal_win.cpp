#include "TerminationSignal.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtCore/QThread>
#include <atomic>
#include <csignal>

#define NOMINMAX
#include <windows.h>

namespace {

std::atomic<TerminationSignal *> instance {nullptr};

// Called by the system on a thread of its own: the number is handed to the event loop.
BOOL WINAPI onConsoleEvent(DWORD event)
{
    TerminationSignal *const receiver = instance.load();
    if (!receiver)
        return FALSE;
    int number = SIGTERM;
    if (event == CTRL_C_EVENT)
        number = SIGINT;
    else if (event == CTRL_BREAK_EVENT)
        number = SIGBREAK;
    QMetaObject::invokeMethod(
        receiver, [receiver, number] { Q_EMIT receiver->received(number); }, Qt::QueuedConnection);
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT)
        return TRUE;
    // The console is closing, or the session ending: the process ends once this returns (and
    // at the latest when the system's few seconds are up), so the shutdown gets that time.
    for (int i = 0; i < 50 && instance.load(); ++i)
        QThread::msleep(100);
    return TRUE;
}

} // namespace

TerminationSignal::TerminationSignal(QObject *parent)
    : QObject(parent)
{
    instance = this;
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

TerminationSignal::~TerminationSignal()
{
    SetConsoleCtrlHandler(onConsoleEvent, FALSE);
    instance = nullptr;
}
