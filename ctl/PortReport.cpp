#include "PortReport.h"

#include "Console.h"
#include "PortExclusion.h"

#include <QtCore/QFileInfo>

void PortReport::add(const PortProblem &problem)
{
    entries.append({problem.port, reason(problem)});
}

void PortReport::addSilent(const QString &port)
{
    entries.append({port, tr("нет ответа от устройства")});
}

QStringList PortReport::lines() const
{
    QStringList result;
    for (const Entry &entry : entries)
        result << QStringLiteral("%1: %2").arg(PortExclusion::locationOf(entry.port), entry.reason);
    return result;
}

void PortReport::print(Console &console) const
{
    for (const QString &line : lines())
        console.error(line);
}

QString PortReport::reason(const PortProblem &problem)
{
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
    case PortProblem::OtherError:
        break;
    }
#ifndef Q_OS_WIN
    // A file or a device that is not a terminal opens but takes no line settings.
    const QFileInfo device(PortExclusion::locationOf(problem.port));
    if (device.exists() && !device.fileName().startsWith(QLatin1String("tty"))
        && !device.canonicalFilePath().startsWith(QLatin1String("/dev/")))
        return tr("не последовательный порт (%1)").arg(problem.errorText);
#endif
    return problem.errorText;
}
