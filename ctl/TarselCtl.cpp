/*
 * Takes the program from its argument list to its exit code. run() parses the arguments, settles
 * which ports exist (system, settings file, command line, simulation) and which are excluded, then
 * guards a port named as the target before a command may open it. monitor and check branch off
 * early, since one needs the whole catalog and the other answers with its own status line and
 * codes; the remaining commands go through runCommand(). Results go to standard output and
 * problems to standard error, except those of check.
 */
#include "TarselCtl.h"

#include "BackupCommand.h"
#include "CheckCommand.h"
#include "CommandLine.h"
#include "Console.h"
#include "ExitCode.h"
#include "InfoCommand.h"
#include "ListCommand.h"
#include "MonitorCommand.h"
#include "NamedPortGuard.h"
#include "PortCatalog.h"
#include "PortDiagnostics.h"
#include "PortExclusion.h"
#include "RemotePorts.h"
#include "Session.h"
#include "SetCommand.h"
#include "Simulation.h"
#include "UpdateFirmwareCommand.h"
#include "WatchCommand.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>

namespace {

// Free functions have no tr() of their own, so the translation context is spelled out; it has to
// match the one in the translation files.
QString tr(const char *text)
{
    return QCoreApplication::translate("TarselCtl", text);
}

// The window's list of ports never to open, from the settings file (settings.ini in the working
// directory, or --settings), and the ports excluded on the command line.
PortExclusion excludedPorts(const Invocation &invocation)
{
    return PortExclusion::fromSettings(invocation.settingsFile, invocation.excludedPorts);
}

ExitCode watch(Console &console, const Invocation &invocation, const QStringList &catalog)
{
    auto session = Session::open(invocation.arguments.at(0), catalog, console);
    // Session::open() has already written the reason to standard error, so only the code is left
    // to give.
    if (!session)
        return ExitCode::NotFound;
    // The command works on the session, which is declared first and so outlives it.
    WatchCommand command(console, *session, invocation.json);
    return command.run();
}

ExitCode runCommand(Console &console, const Invocation &invocation, const QStringList &catalog)
{
    const QString &command = invocation.command;
    if (command == QLatin1String("list"))
        return ListCommand::run(console, catalog, invocation.json);
    if (command == QLatin1String("info"))
        return InfoCommand::run(console, invocation.arguments.at(0), catalog, invocation.json);
    if (command == QLatin1String("watch"))
        return watch(console, invocation, catalog);
    if (command == QLatin1String("set"))
        return SetCommand::run(console, invocation, catalog);
    if (command == QLatin1String("backup"))
        return BackupCommand::backup(console, invocation, catalog);
    if (command == QLatin1String("restore"))
        return BackupCommand::restore(console, invocation, catalog);
    if (command == QLatin1String("update-firmware"))
        return UpdateFirmwareCommand::run(console, invocation, catalog);
    // run() handles monitor and check itself, so neither gets here. A command added to the parser
    // but not to this chain ends here with exit code 2.
    return ExitCode::BadUsage;
}

} // namespace

namespace TarselCtl {

int run(const QStringList &arguments)
{
    Console console;
    CommandLine commandLine;
    switch (commandLine.parse(arguments)) {
    case CommandLine::Help:
        console.print(commandLine.helpTopic().isEmpty()
                          ? CommandLine::helpText()
                          : CommandLine::helpText(commandLine.helpTopic()));
        // Help that could not be written counts as a failure too: exit code 1 instead of 0.
        return exitStatus(console.outputFailed() ? ExitCode::Failure : ExitCode::Success);
    case CommandLine::Version:
        console.print(QStringLiteral("tarselctl %1").arg(QCoreApplication::applicationVersion()));
        return exitStatus(console.outputFailed() ? ExitCode::Failure : ExitCode::Success);
    case CommandLine::Error:
        // A monitoring system reads a plugin's usage problem from its status line and code.
        if (arguments.mid(1).contains(QLatin1String("check"))) {
            // Parsing failed, so the command may not be known; the word "check" anywhere after the
            // program name decides. The line goes to standard output, and the code is the plugin's
            // own, not an ExitCode.
            console.print(CheckCommand::unknownLine(commandLine.errorText()));
            return CheckCommand::Unknown;
        }
        console.error(commandLine.errorText());
        console.error(tr("Справка: tarselctl --help"));
        return exitStatus(ExitCode::BadUsage);
    case CommandLine::Run:
        break;
    }
    const Invocation &invocation = commandLine.invocation();

    // A settings file named but missing would silently drop its ports: check would page for a
    // chassis the monitor holds behind one of them.
    if (invocation.settingsNamed && !QFileInfo(invocation.settingsFile).isFile()) {
        const QString text = tr("Файл настроек %1 не найден").arg(invocation.settingsFile);
        if (invocation.command == QLatin1String("check")) {
            console.print(CheckCommand::unknownLine(text));
            return CheckCommand::Unknown;
        }
        console.error(text);
        return exitStatus(ExitCode::BadUsage);
    }
    // The order is settings file, command line, then the simulation's ports appended below.
    QStringList extraPorts
        = RemotePorts::fromSettings(invocation.settingsFile) + invocation.extraPorts;
    // Declared at this level so that the simulation lives until run() returns: the catalog built
    // below lists its ports, and the commands open them.
    std::unique_ptr<Simulation> simulation;
    if (!invocation.simulatedModels.isEmpty()) {
        QString error;
        simulation = Simulation::start(invocation.simulatedModels, &error);
        if (!simulation) {
            console.error(error);
            // Where simulation is available, a failed start is put down to the models asked for
            // (2); where it is not, no arguments would help (1).
            return exitStatus(Simulation::isAvailable() ? ExitCode::BadUsage : ExitCode::Failure);
        }
        extraPorts += simulation->portPaths();
    }
    const auto catalog
        = invocation.systemPorts ? PortCatalog::system(extraPorts) : PortCatalog::fixed(extraPorts);
    const PortExclusion exclusion = excludedPorts(invocation);
    // The monitor searches in repeated passes, so it takes the catalog and the exclusion
    // themselves instead of the list filtered once below.
    if (invocation.command == QLatin1String("monitor"))
        return exitStatus(MonitorCommand::run(console, invocation, catalog, exclusion));
    // The ports a search may try: with A, B and C in the catalog and B excluded, a serial number
    // is looked for on A and C only. A port named as the target does not come from this list,
    // hence the separate checks below.
    QStringList ports;
    for (const QString &port : catalog->ports())
        if (!exclusion.excludes(port))
            ports << port;
    if (invocation.command == QLatin1String("check")) {
        const QString &target = invocation.arguments.at(0);
        // A serial number is not a port name, so the exclusion is not asked about it; the filtered
        // list already covers that search.
        if (!Session::isSerialNumberText(target) && exclusion.excludes(target)) {
            console.print(CheckCommand::unknownLine(tr("Порт %1 исключен из поиска").arg(target)));
            return CheckCommand::Unknown;
        }
        // Nothing is known of a chassis behind a port that may not be opened: no page.
        if (const auto problem = NamedPortGuard::problem(target)) {
            console.print(CheckCommand::unknownLine(PortDiagnostics::line(*problem)));
            return CheckCommand::Unknown;
        }
        return CheckCommand::run(console, invocation, ports);
    }
    if (invocation.command != QLatin1String("list")) {
        // at(0) needs an argument to be there: a command that takes no target has to be exempted
        // above, as list is.
        const QString &target = invocation.arguments.at(0);
        if (!Session::isSerialNumberText(target) && exclusion.excludes(target)) {
            console.error(tr("Порт %1 исключен из поиска").arg(target));
            return exitStatus(ExitCode::BadUsage);
        }
        // Every command that names a port, the recovery too, which opens it without a search.
        if (const auto problem = NamedPortGuard::problem(target)) {
            console.error(PortDiagnostics::line(*problem));
            // An excluded port is a contradiction in the request (2); a port that is held or
            // serves as the console means no chassis could be reached (3).
            return exitStatus(ExitCode::NotFound);
        }
    }
    ExitCode code = runCommand(console, invocation, ports);
    // A result nobody received is no success: a script would take the empty output for the answer.
    if (console.outputFailed() && code == ExitCode::Success) {
        // Only a success is overridden: a command that ended with NotFound still returns 3 when
        // its output failed as well, so the more telling code survives.
        console.error(tr("Не удалось вывести результат"));
        code = ExitCode::Failure;
    }
    return exitStatus(code);
}

} // namespace TarselCtl
