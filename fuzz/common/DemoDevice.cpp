/*
 * Builds devices filled from a simulated demo chassis and flattens a device's state into bytes
 * that can be compared. The simulator's configuration is read once per model and kept; a call to
 * demoDevice() applies that reading to a new Device, so changes made to one device don't reach the
 * next.
 */
#include "DemoDevice.h"

#include "ChassisEngine.h"
#include "ChassisSetup.h"
#include "Device.h"
#include "Get.h"
#include "Module.h"
#include "ModuleFabric.h"
#include "tarsel/ConfigLayout.h"

#include <QtCore/QVariant>
#include <cstring>

namespace {

struct Reading
{
    DeviceConfig config;
    // Stays zero for a Tarsel, as only the Tarsel-X branch fills it.
    quint8 thresholds[DeviceConfig::SlotCount] = {};
};

Reading readDemo(SearchDevice::DeviceType model)
{
    const Sim::Model simModel
        = model == SearchDevice::TarselX ? Sim::Model::TarselX : Sim::Model::Tarsel;
    const Sim::ChassisEngine engine(Sim::ChassisSetup::demo(simModel),
                                    Sim::ChassisEngine::Clock::now());
    const QByteArray bytes = engine.configBytes();
    Reading reading;
    if (model == SearchDevice::TarselX) {
        // The Tarsel-X bytes are copied straight into DeviceConfig, so the engine must supply at
        // least that many, in the same layout. The Tarsel has a layout of its own and is decoded
        // below.
        std::memcpy(&reading.config, bytes.constData(), sizeof reading.config);
        for (int slot = 0; slot < DeviceConfig::SlotCount; ++slot)
            reading.thresholds[slot] = engine.threshold(slot);
    } else {
        Tarsel::ConfigLayout::Bytes layout;
        std::memcpy(layout.data(), bytes.constData(), layout.size());
        reading.config = Tarsel::ConfigLayout::decode(layout);
    }
    return reading;
}

} // namespace

std::unique_ptr<Device> demoDevice(SearchDevice::DeviceType model)
{
    // The chassis is read once per model; every input gets a fresh device from that reading.
    static const Reading tarsel = readDemo(SearchDevice::Tarsel);
    static const Reading tarselX = readDemo(SearchDevice::TarselX);
    const Reading &reading = model == SearchDevice::TarselX ? tarselX : tarsel;
    // Each call makes its own module fabric too, so devices share only the constant reading.
    auto device = std::make_unique<Device>(std::make_shared<ModuleFabric>(), model);
    device->setConfig(reading.config);
    device->setThresholdLevels(reading.thresholds);
    return device;
}

// Joins the raw configuration, the threshold levels and one text line per module with its class
// name and parameters. The text part shows what the module objects hold, which the raw bytes alone
// would not.
QByteArray snapshotOf(const Device &device)
{
    QByteArray bytes(reinterpret_cast<const char *>(&device.config()), sizeof(DeviceConfig));
    const LevelBytes thresholds = device.thresholdLevels();
    bytes.append(reinterpret_cast<const char *>(thresholds.data()), int(thresholds.size()));
    Get get;
    for (int slot = 0; slot < device.moduleCount(); ++slot) {
        const Module *module = device.module(slot);
        bytes += '\n' + QByteArray(module->metaObject()->className());
        // The visitor is reused, so it is emptied first to keep the previous module's parameters
        // out of this line.
        get.clear();
        device.module(slot)->accept(get);
        const Get::Parameters &parameters = get.parameters();
        for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
            bytes += ' ' + it.key().toUtf8() + '=' + it.value().toString().toUtf8();
    }
    return bytes;
}
