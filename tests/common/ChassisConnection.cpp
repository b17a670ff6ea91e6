/*
 * Runs a device search over one fixed port on a new invoker, and polls until the search reports a
 * find or the timeout passes.
 */
#include "ChassisConnection.h"

#include "PortCatalog.h"
#include "SearchDevice.h"
#include "TransactionInvoker.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QThread>

std::shared_ptr<TransactionInvoker> connectToChassis(const QString &path, int timeoutMs)
{
    auto invoker = std::make_shared<TransactionInvoker>();
    auto *search = new SearchDevice(PortCatalog::fixed({path}));
    QObject receiver; // lives in this thread, so the report arrives queued
    bool found = false;
    QObject::connect(search, &SearchDevice::found, &receiver, [&found] { found = true; });
    invoker->enqueue(search);
    const QDeadlineTimer deadline(timeoutMs);
    // The queued report is delivered only while this thread processes events; sleeping alone would
    // run into the timeout.
    while (!found && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return found ? invoker : nullptr;
}
