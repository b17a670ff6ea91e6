#pragma once

#include "PortProblem.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>
#include <QtCore/QVector>

class Console;

// Why each port tried gave no chassis, in the order the ports were tried: no access, busy,
// missing, not a serial port, or silent (opened, but nothing answered like a chassis). Whatever
// searches the ports feeds it; the command prints it on standard error when it finds nothing.
class PortReport
{
    Q_DECLARE_TR_FUNCTIONS(PortReport)
public:
    // A port that could not be opened.
    void add(const PortProblem &problem);
    // A port that opened but where no chassis answered.
    void addSilent(const QString &port);

    bool isEmpty() const { return entries.isEmpty(); }
    // The lines of ports that could not be looked at: no access, or held by another program (a
    // running monitor holds its chassis' ports). A chassis may stand behind them.
    QStringList unopenedLines() const;
    QStringList lines() const;
    // The lines of ports where a boot loader waits for firmware: worth saying also when other
    // ports gave chassis.
    QStringList waitingForFirmwareLines() const;
    void print(Console &console) const;

private:
    struct Entry
    {
        QString port;
        QString reason;
        bool waitingForFirmware = false;
        bool unopened = false;
    };
    QVector<Entry> entries;
};
