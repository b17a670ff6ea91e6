#pragma once

#include "PortProblem.h"

#include <QtCore/QStringList>

// The lines the searching page shows under its text: one per port that a search pass could not
// use, in the operator's words.
class PortDiagnostics
{
public:
    // Ports held by the program's own tabs are left out: they are busy because they serve a
    // chassis.
    static QStringList lines(const PortProblems &problems, const QStringList &ownPorts);
    static QString line(const PortProblem &problem);
};
