#pragma once

#include <QtCore/QEventLoop>

// Waits in a local event loop for one transaction's outcome, which arrives as a queued call from
// the invoker's worker. The caller connects the transaction's success to succeed() (after taking
// its response) and its failure to fail(), enqueues it, then calls wait().
class TransactionWait : public QObject
{
public:
    void succeed();
    void fail();
    // True when the transaction succeeded.
    bool wait();

private:
    QEventLoop loop;
    bool succeeded = false;
    bool done = false;
};
