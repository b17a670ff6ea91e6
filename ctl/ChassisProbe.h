#pragma once

#include "SearchDevice.h"
#include "interfaces/GetAllDeviceInfo.h"

#include <QtCore/QStringList>
#include <memory>
#include <vector>

class PortReport;
class TransactionInvoker;

// A chassis that answered on a port and was read whole. Its invoker holds the open port.
struct FoundChassis
{
    QString port;
    SearchDevice::DeviceType model = SearchDevice::Tarsel;
    Interfaces::GetAllDeviceInfo::Response response;
    std::shared_ptr<TransactionInvoker> invoker;
};

// One pass of the device search over `ports` (all at once, one worker per port), then every chassis
// that answered read whole on its own worker. The whole probe takes about one identification window
// however many ports there are.
class ChassisProbe
{
public:
    // Chassis in the order of `ports`; ports without one are left out. Runs a local event loop
    // until every port has answered or given up.
    // `report`, when given, learns why each of the other ports gave no chassis. `replyWindowMs`:
    // how long a chassis has to answer the identification.
    static std::vector<FoundChassis> probe(const QStringList &ports, PortReport *report = nullptr,
                                           int replyWindowMs = SearchDevice::ReplyWindowMs);
};
