#include "ChassisProbe.h"

#include "DeviceSearch.h"
#include "LatchedErrors.h"
#include "PortCatalog.h"
#include "PortReport.h"
#include "TransactionInvoker.h"
#include "interfaces/GetAllDeviceInfo.h"

#include <QtCore/QEventLoop>
#include <algorithm>
#include <optional>

std::vector<FoundChassis> ChassisProbe::probe(const QStringList &ports, PortReport *report,
                                              int replyWindowMs)
{
    PortProblems problems;
    const std::vector<FoundPort> answered = DeviceSearch::searchOnce(
        PortCatalog::fixed(ports), PortExclusion(), &problems, PortGuard(), replyWindowMs);
    std::vector<std::optional<FoundChassis>> results(answered.size());
    QEventLoop loop;
    size_t pending = answered.size();
    const auto portDone = [&pending, &loop] {
        if (--pending == 0)
            loop.quit();
    };

    // Every chassis is read whole on its own invoker, all at once. The reactions reach the invokers
    // through `answered`: a copy captured in a connection could be the last share, released on the
    // invoker's own worker when the transaction is deleted there.
    for (size_t i = 0; i < answered.size(); ++i) {
        const SearchDevice::DeviceType model = answered[i].type;
        auto *read = readKeepingLatchedErrors(model);
        QObject::connect(
            read, &Interfaces::GetAllDeviceInfo::success, &loop,
            [&, i, model](const Interfaces::GetAllDeviceInfo::Response &response) {
                results[i] = FoundChassis {answered[i].port, model, response, answered[i].invoker};
                portDone();
            });
        QObject::connect(read, &Interfaces::Transaction::failure, &loop, portDone);
        answered[i].invoker->enqueue(read);
    }
    if (pending > 0)
        loop.exec();

    std::vector<FoundChassis> found;
    for (auto &result : results)
        if (result)
            found.push_back(std::move(*result));
    if (report) {
        // In the order of `ports`: why each port without a chassis gave none.
        for (const QString &port : ports) {
            const bool served = std::any_of(found.begin(), found.end(),
                                            [&](const FoundChassis &c) { return c.port == port; });
            if (served)
                continue;
            const auto problem = std::find_if(problems.begin(), problems.end(),
                                              [&](const PortProblem &p) { return p.port == port; });
            if (problem != problems.end())
                report->add(*problem);
            else
                report->addSilent(port);
        }
    }
    return found;
}
