#pragma once

#include "ExitCode.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>

class Console;
class Module;
struct Invocation;

// tarselctl set PORT SLOT NAME=VALUE... [--store]: changes one slot's settings with the checks of
// the module's settings page. A Tarsel-X takes the change at once and --store also stores the
// configuration; a Tarsel takes module settings only with the stored configuration, so it needs
// --store.
class SetCommand
{
    Q_DECLARE_TR_FUNCTIONS(SetCommand)
public:
    struct Changes
    {
        bool config = false;
        bool threshold = false;
        QStringList notes; // what was taken otherwise than written (a rounded frequency)
    };

    static ExitCode run(Console &console, const Invocation &invocation, const QStringList &catalog);

    // Applies one NAME=VALUE to the module model; false with the reason when the module's page
    // would not take it.
    static bool apply(Module &module, const QString &assignment, bool tarselX, Changes &changes,
                      QString *error);
};
