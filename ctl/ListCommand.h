#pragma once

#include "ExitCode.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>

class Console;

// tarselctl list: every chassis on the ports, probed in parallel.
class ListCommand
{
    Q_DECLARE_TR_FUNCTIONS(ListCommand)
public:
    static ExitCode run(Console &console, const QStringList &catalog, bool json);
};
