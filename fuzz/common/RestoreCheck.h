#pragma once

#include "SearchDevice.h"

#include <QtCore/QByteArray>

namespace Interfaces {
class SettingsSerializer;
}

// Restores a backup file onto a fresh demo device of the model, opened in text mode as the
// settings page opens it, and aborts where the outcome breaks the serializer's promise: a
// rejection has a message and leaves the device unchanged; an acceptance has a report that starts
// with its heading and ends its last line; what the program then writes of the device is accepted
// by another demo device and written back the same.
void checkRestore(const Interfaces::SettingsSerializer &serializer, SearchDevice::DeviceType model,
                  const QByteArray &file);
