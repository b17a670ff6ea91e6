#pragma once

#include "SearchDevice.h"

#include <memory>

namespace Interfaces {
class TransactionFabric;
}

// The exchanges of each chassis model, one shared fabric per model.
std::shared_ptr<Interfaces::TransactionFabric> transactionFabricFor(SearchDevice::DeviceType model);
