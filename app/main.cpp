#include "CommandLine.h"
#include "MainWindow.h"
#include "PortCatalog.h"
#include "SearchSetup.h"
#include "Simulation.h"
#include "StartUp.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QApplication>
#include <cstdio>
#include <memory>

namespace {

void print(std::FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

} // namespace

int main(int argc, char *argv[])
{
    StartUp::beforeApplication();

    // Help, version and mistakes need no display: they are answered before the GUI exists.
    CommandLine options;
    {
        QCoreApplication commandLineOnly(argc, argv);
        StartUp::setIdentity();
        switch (options.parse(QCoreApplication::arguments())) {
        case CommandLine::ShowHelp:
            print(stdout, options.helpText());
            return 0;
        case CommandLine::ShowVersion:
            print(stdout, options.versionText());
            return 0;
        case CommandLine::Mistake:
            print(stderr, options.errorText());
            return 1;
        case CommandLine::Run:
            break;
        }
    }

    StartUp::avoidUnusedOpenGl(argc, argv);
    QApplication app(argc, argv);
    StartUp::setIdentity();

    std::unique_ptr<Simulation> simulation;
    QStringList simulatedPorts;
    if (!options.simulatedModels.isEmpty()) {
        QString error;
        simulation = Simulation::start(options.simulatedModels, &error);
        if (!simulation) {
            print(stderr, error + QLatin1Char('\n'));
            return 2;
        }
        simulatedPorts = simulation->portPaths();
    }

    auto window = std::make_unique<MainWindow>(SearchSetup::from(
        options, simulatedPorts, MainWindow::SettingsFile, PortCatalog::system()));
    window->show();
    const int exitCode = app.exec();
    window.reset();
    return exitCode;
}
