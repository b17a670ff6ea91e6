#include "ChassisProbe.h"

#include "DeviceSearch.h"
#include "PortCatalog.h"
#include "TransactionFabrics.h"
#include "TransactionInvoker.h"
#include "interfaces/TransactionFabric.h"

#include <QtCore/QEventLoop>
#include <optional>

std::vector<FoundChassis> ChassisProbe::probe(const QStringList &ports)
{
    const std::vector<FoundPort> answered = DeviceSearch::searchOnce(PortCatalog::fixed(ports));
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
        auto *read = transactionFabricFor(model)->createGetAllDeviceInfo();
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
    return found;
}
