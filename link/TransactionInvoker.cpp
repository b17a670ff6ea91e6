#include "TransactionInvoker.h"

#include "CancelledException.h"
#include "Port.h"
#include "interfaces/Transaction.h"

#include <QtCore/QThread>

TransactionInvoker::TransactionInvoker()
    : cancelled(std::make_shared<std::atomic_bool>(false))
    , worker(QThread::create([this] { work(); }))
{
    worker->start();
}

TransactionInvoker::~TransactionInvoker()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    *cancelled = true;
    wakeUp.notify_all();
    {
        // QThread::wait() hands over through Qt's own lock, which a thread checker cannot see;
        // this hand-over through the queue's mutex it can.
        std::unique_lock<std::mutex> lock(mutex);
        wakeUp.wait(lock, [this] { return finished; });
    }
    worker->wait();
    std::lock_guard<std::mutex> lock(mutex);
    queue.clear();
}

void TransactionInvoker::enqueue(Interfaces::Transaction *transaction)
{
    if (!transaction)
        return;
    {
        std::lock_guard<std::mutex> lock(mutex);
        transaction->moveToThread(worker.get());
        queue.emplace_back(transaction);
    }
    wakeUp.notify_all();
}

std::unique_ptr<Interfaces::Transaction> TransactionInvoker::take()
{
    if (stopping)
        return nullptr;
    std::unique_lock<std::mutex> lock(mutex);
    wakeUp.wait(lock, [this] { return stopping || !queue.empty(); });
    if (stopping)
        return nullptr;
    auto next = std::move(queue.front());
    queue.pop_front();
    return next;
}

void TransactionInvoker::work()
{
    {
        // The port lives and dies on the worker thread; the device search opens it.
        Port port;
        while (auto transaction = take()) {
            try {
                transaction->run(&port, cancelled);
            } catch (const CancelledException &) { }
            // Deleted here, on the worker thread: queued signal deliveries carry copies of their
            // arguments, so receivers do not need the transaction any more.
        }
    }
    // Notified under the lock: the destructor may go on to destroy the condition as soon as it
    // sees the flag.
    std::lock_guard<std::mutex> lock(mutex);
    finished = true;
    wakeUp.notify_all();
}
