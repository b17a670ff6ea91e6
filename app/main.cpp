#include "CommandLine.h"
#include "HelpOutput.h"
#include "Language.h"
#include "MainWindow.h"
#include "Simulation.h"
#include "StartUp.h"
#include "TerminationSignal.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QApplication>
#include <cstdio>
#include <memory>

#ifdef Q_OS_WIN
#define NOMINMAX
#include <windows.h>
#endif

namespace {

// A Windows GUI program has no console of its own: help and mistakes go to the console it was
// started from, if any.
void useParentConsole()
{
#ifdef Q_OS_WIN
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        FILE *reopened = nullptr;
        freopen_s(&reopened, "CONOUT$", "w", stdout);
        freopen_s(&reopened, "CONOUT$", "w", stderr);
    }
#endif
}

void print(std::FILE *stream, const QString &text)
{
    HelpOutput::print(stream, text);
}

} // namespace

int main(int argc, char *argv[])
{
    StartUp::beforeApplication();

    // Help, version and mistakes need no display: they are answered before the GUI exists.
    CommandLine options;
    QString language;
    {
        QCoreApplication commandLineOnly(argc, argv);
        // settings.ini, read for the language, is looked for where the program works.
        StartUp::setIdentity();
        StartUp::useWritableWorkingDirectory();
        // Help and mistakes are told in the program's language already.
        language = Language::choose(Language::optionIn(QCoreApplication::arguments()),
                                    MainWindow::SettingsFile);
        Language::install(language, &commandLineOnly);
        StartUp::setIdentity();
        const CommandLine::Outcome outcome = options.parse(QCoreApplication::arguments());
        if (outcome != CommandLine::Run)
            useParentConsole();
        switch (outcome) {
        case CommandLine::ShowHelp:
            print(stdout, options.helpText());
            return 0;
        case CommandLine::ShowVersion:
            print(stdout, options.versionText());
            return 0;
        case CommandLine::Mistake:
            // The usage-error code of tarselctl as well: 2, with 1 for any other failure.
            print(stderr, options.errorText());
            return 2;
        case CommandLine::Run:
            break;
        }
    }

    StartUp::avoidUnusedOpenGl(argc, argv);
    QApplication app(argc, argv);
    Language::install(language, &app);
    StartUp::setIdentity();

    std::unique_ptr<Simulation> simulation;
    QStringList simulatedPorts;
    if (!options.simulatedModels.isEmpty()) {
        QString error;
        simulation = Simulation::start(options.simulatedModels, &error);
        if (!simulation) {
            print(stderr, error + QLatin1Char('\n'));
            return 1;
        }
        simulatedPorts = simulation->portPaths();
    }

    std::unique_ptr<MainWindow> window = StartUp::makeWindow(options, simulatedPorts);
    window->show();
    // A logout, a shutdown or Ctrl-C ends the event loop; the window's destruction logs unsaved
    // edits.
    TerminationSignal termination;
    QObject::connect(&termination, &TerminationSignal::received, &app, &QCoreApplication::quit);
    const int exitCode = app.exec();
    window.reset();
    return exitCode;
}
