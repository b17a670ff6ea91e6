/*
 * Collects one entry for each port that gave no chassis and turns the entries into "location:
 * reason" lines in the order they were added. The reason text and both flags are fixed when an
 * entry is added, so the line methods only filter and format.
 */
#include "PortReport.h"

#include "Console.h"
#include "PortDiagnostics.h"
#include "PortExclusion.h"

void PortReport::add(const PortProblem &problem)
{
    // The two flags exclude each other, since a problem has one kind. A kind outside those tested
    // here sets neither and shows up in lines() alone.
    entries.append({problem.port, PortDiagnostics::reason(problem),
                    problem.kind == PortProblem::WaitingForFirmware,
                    problem.kind == PortProblem::NoAccess || problem.kind == PortProblem::Busy
                        || problem.kind == PortProblem::HeldByProgram});
}

void PortReport::addSilent(const QString &port)
{
    // Both flags keep their false default: the port did open, so it belongs in neither filtered
    // list.
    entries.append({port, tr("нет ответа от устройства")});
}

QStringList PortReport::lines() const
{
    QStringList result;
    for (const Entry &entry : entries)
        result << QStringLiteral("%1: %2").arg(PortExclusion::locationOf(entry.port), entry.reason);
    return result;
}

QStringList PortReport::waitingForFirmwareLines() const
{
    QStringList result;
    for (const Entry &entry : entries)
        if (entry.waitingForFirmware)
            result << QStringLiteral("%1: %2").arg(PortExclusion::locationOf(entry.port),
                                                   entry.reason);
    return result;
}

QStringList PortReport::unopenedLines() const
{
    QStringList result;
    for (const Entry &entry : entries)
        if (entry.unopened)
            result << QStringLiteral("%1: %2").arg(PortExclusion::locationOf(entry.port),
                                                   entry.reason);
    return result;
}

void PortReport::print(Console &console) const
{
    for (const QString &line : lines())
        console.error(line);
}
