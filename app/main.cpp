#include "MainWindow.h"

#include <QtWidgets/QApplication>
#include <memory>

int main(int argc, char *argv[])
{
    // Before anything can log, so every diagnostic line carries its time and type.
    qSetMessagePattern(QStringLiteral("[%{time}] %{type}: %{message}"));
    // Must be set before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    QApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral("3.1.4"));
    QGuiApplication::setApplicationDisplayName(QObject::tr("Демодуляторы Tarsel и Tarsel-X"));
    QCoreApplication::setApplicationName(QObject::tr("Демодуляторы Tarsel и Tarsel-X"));

    auto window = std::make_unique<MainWindow>();
    window->show();
    const int exitCode = app.exec();
    window.reset();
    return exitCode;
}
