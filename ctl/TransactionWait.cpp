/*
 * Blocks in a local event loop until an outcome is recorded.
 */
#include "TransactionWait.h"

void TransactionWait::succeed()
{
    succeeded = true;
    done = true;
    loop.quit();
}

void TransactionWait::fail()
{
    done = true;
    loop.quit();
}

bool TransactionWait::wait()
{
    // An outcome recorded before this call would otherwise leave the loop waiting forever.
    if (!done)
        loop.exec();
    return succeeded;
}
