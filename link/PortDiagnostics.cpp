#include "PortDiagnostics.h"

#include "PortExclusion.h"

#include <QtCore/QCoreApplication>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("PortDiagnostics", text);
}

} // namespace

QStringList PortDiagnostics::lines(const PortProblems &problems, const QStringList &ownPorts)
{
    QStringList lines;
    for (const PortProblem &problem : problems) {
        if (!ownPorts.contains(problem.port))
            lines << line(problem);
    }
    return lines;
}

QString PortDiagnostics::line(const PortProblem &problem)
{
    // The device path the operator would type, /dev/ttyUSB0 rather than ttyUSB0.
    const QString port = PortExclusion::locationOf(problem.port);
    QString reason;
    switch (problem.kind) {
    case PortProblem::Excluded:
        reason = tr("исключён из поиска");
        break;
#ifdef Q_OS_WIN
    case PortProblem::NoAccess:
    case PortProblem::Busy:
    case PortProblem::Missing:
        reason = problem.errorText;
        break;
#else
    case PortProblem::NoAccess:
#ifdef Q_OS_LINUX
        reason = tr("нет доступа — добавьте пользователя в группу dialout");
#else
        reason = tr("нет доступа");
#endif
        break;
    case PortProblem::Busy:
        reason = tr("занят другой программой");
        break;
    case PortProblem::Missing:
        reason = tr("устройство не найдено");
        break;
#endif
    case PortProblem::OtherError:
        reason = problem.errorText;
        break;
    case PortProblem::Resting:
        reason = tr("отвечает, но не передает конфигурацию");
        break;
    }
    return QStringLiteral("%1: %2").arg(port, reason);
}
