#pragma once

#include "SearchDevice.h"

#include <QtCore/QByteArray>
#include <memory>

class Device;

// The device model as the program reads it from the simulator's demo chassis of that model (its
// configuration and, on a Tarsel-X, its thresholds), built without a pseudo-terminal.
std::unique_ptr<Device> demoDevice(SearchDevice::DeviceType model);

// Everything a restore may change: the configuration record with the control module, the
// thresholds, and every module's class and parameters.
QByteArray snapshotOf(const Device &device);
