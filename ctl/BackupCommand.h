#pragma once

#include "ExitCode.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>

class Console;
struct Invocation;

// tarselctl backup PORT FILE and restore PORT FILE [--dry-run]: the model's backup formats (XML
// for a Tarsel-X, CSV for a Tarsel) through the window's serializers. A restore applies the file,
// stores the configuration in the chassis and prints the report; a dry run prints the report and,
// slot by slot, what would change, and sends nothing.
class BackupCommand
{
    Q_DECLARE_TR_FUNCTIONS(BackupCommand)
public:
    static ExitCode backup(Console &console, const Invocation &invocation,
                           const QStringList &catalog);
    static ExitCode restore(Console &console, const Invocation &invocation,
                            const QStringList &catalog);
};
