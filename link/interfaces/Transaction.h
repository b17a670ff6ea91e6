#pragma once

#include <QtCore/QObject>
#include <atomic>
#include <memory>

class Port;

namespace Interfaces {

// One fixed sequence of exchanges with a chassis. Runs on the invoker's worker thread and reports
// its outcome only through signals.
class Transaction : public QObject
{
    Q_OBJECT
public:
    using CancelFlag = std::shared_ptr<std::atomic_bool>;

    explicit Transaction(QObject *parent = nullptr);

    // port: the worker's port, not owned. cancelled: set when the invoker is being destroyed.
    virtual void run(Port *port, CancelFlag cancelled) = 0;

Q_SIGNALS:
    void failure();
};

} // namespace Interfaces
