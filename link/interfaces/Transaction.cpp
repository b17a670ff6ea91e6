/*
 * Only passes the parent on; the exchanges live in subclasses' run().
 */
#include "Transaction.h"

namespace Interfaces {

Transaction::Transaction(QObject *parent)
    : QObject(parent)
{ }

} // namespace Interfaces
