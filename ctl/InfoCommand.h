#pragma once

#include "ExitCode.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>

class Console;
class Session;

// tarselctl info: the chassis' identity and its sixteen slots, read whole.
class InfoCommand
{
    Q_DECLARE_TR_FUNCTIONS(InfoCommand)
public:
    static ExitCode run(Console &console, const QString &target, const QStringList &catalog,
                        bool json);

    static void printText(Console &console, Session &session);
    static void printJson(Console &console, Session &session);
};
