#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

class QThread;

namespace Interfaces {
class Transaction;
}

// Runs the transactions of one chassis one after another on a worker thread that owns the
// chassis' serial port. Destroying the invoker stops the worker after the running transaction,
// discards the queued ones unrun and closes the port.
class TransactionInvoker
{
public:
    TransactionInvoker();
    ~TransactionInvoker();

    TransactionInvoker(const TransactionInvoker &) = delete;
    TransactionInvoker &operator=(const TransactionInvoker &) = delete;

    // Takes ownership; a null transaction is ignored. Connect to its signals before enqueueing.
    void enqueue(Interfaces::Transaction *transaction);

private:
    void work();
    std::unique_ptr<Interfaces::Transaction> take();

    std::atomic_bool stopping {false};
    bool finished = false; // the worker is done with everything it touched; under mutex
    std::mutex mutex;
    std::condition_variable wakeUp;
    std::deque<std::unique_ptr<Interfaces::Transaction>> queue;
    std::shared_ptr<std::atomic_bool> cancelled;
    std::unique_ptr<QThread> worker;
};
