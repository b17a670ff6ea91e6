#pragma once

#include <QtCore/QString>
#include <memory>

class TransactionInvoker;

// Finds the chassis on `path` with the program's own device search and hands back the invoker that
// holds its open port, as the main window does for a page. Null when nothing answered in time.
std::shared_ptr<TransactionInvoker> connectToChassis(const QString &path, int timeoutMs = 5000);
