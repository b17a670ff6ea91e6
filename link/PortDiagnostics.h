#pragma once

#include "PortProblem.h"

#include <QtCore/QStringList>

// Why a port could not be used, in the operator's words: the lines the searching page shows under
// its text, one per port a search pass could not use, and tarselctl's report of the ports it tried.
class PortDiagnostics
{
public:
    // Ports held by the program's own tabs are left out: they are busy because they serve a
    // chassis.
    static QStringList lines(const PortProblems &problems, const QStringList &ownPorts);
    // "port: reason", the port as the operator would type it.
    static QString line(const PortProblem &problem);
    static QString reason(const PortProblem &problem);

private:
    static QString networkReason(const PortProblem &problem);
};
