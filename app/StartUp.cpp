#include "StartUp.h"

#include <QtCore/QObject>
#include <QtGui/QGuiApplication>

namespace StartUp {

void beforeApplication()
{
    // Before anything can log, so every diagnostic line carries its time and type.
    qSetMessagePattern(QStringLiteral("[%{time}] %{type}: %{message}"));
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
}

void setIdentity()
{
    QCoreApplication::setApplicationVersion(QStringLiteral("3.1.4"));
    QGuiApplication::setApplicationDisplayName(QObject::tr("Демодуляторы Tarsel и Tarsel-X"));
    QCoreApplication::setApplicationName(QObject::tr("Демодуляторы Tarsel и Tarsel-X"));
}

} // namespace StartUp
