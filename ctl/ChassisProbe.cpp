#include "ChassisProbe.h"

#include "LatchedErrors.h"
#include "PortReport.h"
#include "ProbePort.h"
#include "TransactionFabrics.h"
#include "TransactionInvoker.h"
#include "interfaces/TransactionFabric.h"

#include <QtCore/QEventLoop>
#include <optional>

std::vector<FoundChassis> ChassisProbe::probe(const QStringList &ports, PortReport *report)
{
    std::vector<std::optional<FoundChassis>> results(size_t(ports.size()));
    std::vector<std::optional<PortProblems>> misses(size_t(ports.size()));
    std::vector<std::shared_ptr<TransactionInvoker>> invokers;
    QEventLoop loop;
    int pending = ports.size();
    const auto portDone = [&pending, &loop] {
        if (--pending == 0)
            loop.quit();
    };

    // The reactions reach the invokers through the vector: a copy captured in a connection could be
    // the last share, released on the invoker's own worker when the transaction is deleted there.
    for (int i = 0; i < ports.size(); ++i)
        invokers.push_back(std::make_shared<TransactionInvoker>());
    for (int i = 0; i < ports.size(); ++i) {
        auto *probe = new ProbePort(ports.at(i));
        QObject::connect(probe, &ProbePort::found, &loop, [&, i](SearchDevice::DeviceType model) {
            auto *read = readKeepingLatchedErrors(model);
            QObject::connect(read, &Interfaces::GetAllDeviceInfo::success, &loop,
                             [&, i, model](const Interfaces::GetAllDeviceInfo::Response &response) {
                                 results[size_t(i)] = FoundChassis {ports.at(i), model, response,
                                                                    invokers[size_t(i)]};
                                 portDone();
                             });
            QObject::connect(read, &Interfaces::Transaction::failure, &loop, portDone);
            invokers[size_t(i)]->enqueue(read);
        });
        QObject::connect(probe, &ProbePort::missed, &loop,
                         [&, i](const PortProblems &problems) { misses[size_t(i)] = problems; });
        QObject::connect(probe, &Interfaces::Transaction::failure, &loop, portDone);
        invokers[size_t(i)]->enqueue(probe);
    }
    if (pending > 0)
        loop.exec();

    std::vector<FoundChassis> found;
    for (size_t i = 0; i < results.size(); ++i) {
        if (results[i]) {
            found.push_back(std::move(*results[i]));
        } else if (report) {
            if (misses[i] && !misses[i]->isEmpty())
                report->add(misses[i]->constFirst());
            else
                report->addSilent(ports.at(int(i)));
        }
    }
    return found;
}
