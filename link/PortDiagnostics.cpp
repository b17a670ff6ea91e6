#include "PortDiagnostics.h"

#include "PortAddress.h"
#include "PortExclusion.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <cerrno>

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
    return QStringLiteral("%1: %2").arg(PortExclusion::locationOf(problem.port), reason(problem));
}

// A port of a serial device server: the reasons that come from the server and the network name
// them. Every other reason (excluded, resting, quiet, waiting for firmware) reads as for a local
// port; an empty text means there is no network reason.
QString PortDiagnostics::networkReason(const PortProblem &problem)
{
    switch (problem.kind) {
    case PortProblem::Busy:
        return tr("занят другим подключением к серверу (%1)").arg(problem.errorText);
    case PortProblem::Unresolved:
        return tr("имя узла не найдено (%1)").arg(problem.errorText);
    case PortProblem::Unreachable:
        return tr("нет соединения с сервером (%1)").arg(problem.errorText);
    case PortProblem::Hostile:
        return tr("сервер отключён: %1").arg(problem.errorText);
    default:
        return QString();
    }
}

QString PortDiagnostics::reason(const PortProblem &problem)
{
    const bool network = PortAddress::isNetwork(problem.port);
    if (network) {
        const QString text = networkReason(problem);
        if (!text.isEmpty())
            return text;
    }
    switch (problem.kind) {
    case PortProblem::Excluded:
        return tr("исключён из поиска");
#ifdef Q_OS_WIN
    case PortProblem::NoAccess:
    case PortProblem::Busy:
    case PortProblem::Missing:
        return problem.errorText;
#else
    case PortProblem::NoAccess:
#ifdef Q_OS_LINUX
        return tr("нет доступа — добавьте пользователя в группу dialout");
#else
        return tr("нет доступа");
#endif
    case PortProblem::Busy:
        return tr("занят другой программой");
    case PortProblem::Missing:
        return tr("устройство не найдено");
#endif
    case PortProblem::Resting:
        return tr("отвечает, но не передает конфигурацию");
    case PortProblem::WaitingForFirmware:
        return tr("ожидает прошивку — tarselctl update-firmware --recover");
    case PortProblem::Console:
        return tr("консоль ядра — не опрашивается");
    case PortProblem::HeldByProgram:
        return problem.holder.isEmpty() ? tr("занят другой программой")
                                        : tr("занят другой программой (%1)").arg(problem.holder);
    case PortProblem::Quiet:
        return tr("нет ответа — опрашивается реже");
    case PortProblem::Unresolved:
    case PortProblem::Unreachable:
    case PortProblem::LineNotSet:
    case PortProblem::Hostile:
    case PortProblem::OtherError:
        break;
    }
#ifndef Q_OS_WIN
    // A device that is not a terminal (/dev/null) refuses the terminal settings; a plain file
    // is no device at all. A server's port is neither: the server's or the system's words stand.
    const QFileInfo device(PortExclusion::locationOf(problem.port));
    if (!network
        && (problem.errorText == qt_error_string(ENOTTY)
            || (device.exists() && !device.canonicalFilePath().startsWith(QLatin1String("/dev/")))))
        return tr("не последовательный порт (%1)").arg(problem.errorText);
#endif
    return problem.errorText;
}
