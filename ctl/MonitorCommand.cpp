#include "MonitorCommand.h"

#include "ChassisMetrics.h"
#include "CommandLine.h"
#include "Console.h"
#include "EventLog.h"
#include "MetricsHttpServer.h"
#include "MetricsTextfile.h"
#include "MonitoredChassis.h"
#include "PortCatalog.h"
#include "PortDiagnostics.h"
#include "TerminationSignal.h"
#include "TransactionInvoker.h"

#include <QtCore/QDir>

namespace {

// node_exporter reads the file at its own scrape; once a second keeps it as fresh as the polls.
constexpr int TextfileIntervalMs = 1000;

} // namespace

MonitorCommand::MonitorCommand(Console &console, std::shared_ptr<const PortCatalog> catalog,
                               PortExclusion exclusion)
    : console(console)
    , catalog(std::move(catalog))
    , exclusion(std::move(exclusion))
    , metrics(std::make_unique<ChassisMetrics>())
{
    static const int registered = qRegisterMetaType<PortProblems>("PortProblems");
    Q_UNUSED(registered)
    textfileTimer.setInterval(TextfileIntervalMs);
    connect(&textfileTimer, &QTimer::timeout, this, &MonitorCommand::writeTextfile);
}

MonitorCommand::~MonitorCommand()
{
    // Nothing may scrape a half-dismantled monitor; then the workers end with their chassis.
    httpServer.reset();
    searchInvoker.reset();
    qDeleteAll(chassis);
    chassis.clear();
}

ExitCode MonitorCommand::run(Console &console, const Invocation &invocation,
                             std::shared_ptr<const PortCatalog> catalog,
                             const PortExclusion &exclusion)
{
    MonitorCommand monitor(console, std::move(catalog), exclusion);
    return monitor.exec(invocation);
}

ExitCode MonitorCommand::exec(const Invocation &invocation)
{
    if (!invocation.logDirectory.isEmpty()) {
        if (!QDir().mkpath(invocation.logDirectory)) {
            console.error(tr("Не удалось создать папку %1").arg(invocation.logDirectory));
            return ExitCode::FileRejected;
        }
        EventLog::setDefaultBaseDirectory(QDir(invocation.logDirectory).absolutePath());
    }
    if (!invocation.metricsListen.isEmpty()) {
        httpServer = std::make_unique<MetricsHttpServer>(*metrics);
        if (!httpServer->start(invocation.metricsListen)) {
            console.error(httpServer->errorString());
            return ExitCode::Failure;
        }
        event(tr("Метрики: http://%1/metrics").arg(invocation.metricsListen));
    }
    if (!invocation.metricsTextfile.isEmpty()) {
        textfile = std::make_unique<MetricsTextfile>(*metrics, invocation.metricsTextfile);
        if (!textfile->write()) {
            console.error(tr("Не удалось записать файл метрик %1: %2")
                              .arg(invocation.metricsTextfile, textfile->errorString()));
            return ExitCode::FileRejected;
        }
        textfileTimer.start();
    }
    TerminationSignal termination;
    connect(&termination, &TerminationSignal::received, this, &MonitorCommand::stop);
    event(tr("Мониторинг запущен"));
    startSearch();
    const ExitCode code = ExitCode(loop.exec());
    if (textfile)
        writeTextfile();
    return code;
}

void MonitorCommand::startSearch()
{
    searchInvoker.reset();
    searchInvoker = std::make_unique<TransactionInvoker>();
    auto *search = new SearchDevice(catalog, exclusion);
    connect(search, &SearchDevice::foundOn, this,
            [this](const QString &port) { foundPort = port; });
    connect(search, &SearchDevice::found, this, &MonitorCommand::onFound);
    connect(search, &SearchDevice::passFinished, this, &MonitorCommand::reportPortProblems);
    searchInvoker->enqueue(search);
}

void MonitorCommand::onFound(SearchDevice::DeviceType type)
{
    // The invoker that found the chassis, with its open port, serves it from now on; the next
    // search runs on a new one, however many chassis there are.
    auto *found = new MonitoredChassis(
        std::move(searchInvoker), type, foundPort, *metrics,
        [this](const QString &line) { event(line); }, this);
    chassis << found;
    connect(found, &MonitoredChassis::lost, this, [this, found] { onLost(found); });
    found->start();
    startSearch();
}

void MonitorCommand::onLost(MonitoredChassis *lostChassis)
{
    chassis.removeOne(lostChassis);
    // Its port closes with its invoker, and the search opens it again from the next pass.
    lostChassis->deleteLater();
}

void MonitorCommand::reportPortProblems(const PortProblems &problems)
{
    QStringList ownPorts;
    for (const MonitoredChassis *served : qAsConst(chassis))
        ownPorts << served->port();
    const QStringList lines = PortDiagnostics::lines(problems, ownPorts);
    // A pass a second would repeat the same lines; only a change is news.
    for (const QString &line : lines)
        if (!lastProblemLines.contains(line))
            event(line);
    lastProblemLines = lines;
}

void MonitorCommand::writeTextfile()
{
    const bool written = textfile->write();
    if (written == !textfileFailed)
        return;
    textfileFailed = !written;
    event(written ? tr("Файл метрик %1 снова записывается").arg(textfile->path())
                  : tr("Не удалось записать файл метрик %1: %2")
                        .arg(textfile->path(), textfile->errorString()));
}

void MonitorCommand::event(const QString &line)
{
    console.error(line);
}

void MonitorCommand::stop(int signalNumber)
{
    event(tr("Получен сигнал %1, мониторинг остановлен").arg(signalNumber));
    loop.exit(exitStatus(ExitCode::Success));
}
