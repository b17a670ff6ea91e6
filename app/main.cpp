#include "MainWindow.h"
#include "PortCatalog.h"
#include "Simulation.h"
#include "StartUp.h"

#include <QtCore/QCommandLineParser>
#include <QtWidgets/QApplication>
#include <cstdio>
#include <memory>

int main(int argc, char *argv[])
{
    StartUp::beforeApplication();
    QApplication app(argc, argv);
    StartUp::setIdentity();

    // Our own options; without any the program scans the system's serial ports only.
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Control of Tarsel and Tarsel-X chassis"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption portOption(
        QStringLiteral("port"),
        QStringLiteral("Also scan this serial device path after the system's ports (repeatable)."),
        QStringLiteral("path"));
    const QCommandLineOption simulateOption(
        QStringLiteral("simulate"),
        QStringLiteral("Start simulated chassis inside the program and scan their ports, "
                       "e.g. tarselx,tarsel."),
        QStringLiteral("models"));
    parser.addOption(portOption);
    parser.addOption(simulateOption);
    parser.process(app);

    QStringList extraPorts = parser.values(portOption);
    std::unique_ptr<Simulation> simulation;
    if (parser.isSet(simulateOption)) {
        QString error;
        simulation = Simulation::start(
            parser.value(simulateOption).split(QLatin1Char(','), Qt::SkipEmptyParts), &error);
        if (!simulation) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 2;
        }
        extraPorts += simulation->portPaths();
    }

    auto window = std::make_unique<MainWindow>(PortCatalog::system(extraPorts));
    window->show();
    const int exitCode = app.exec();
    window.reset();
    return exitCode;
}
