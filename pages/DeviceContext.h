#pragma once

#include "SearchDevice.h"

#include <QtCore/QString>
#include <memory>
#include <unordered_map>

class NameRepository;
class TransactionInvoker;

namespace Interfaces {
class ModuleFabric;
class ModuleViewFabric;
class SettingsSerializer;
class TransactionFabric;
} // namespace Interfaces

// The services a chassis' page is built from. A copy shares what it points to: the main window
// keeps one per chassis model and hands each found chassis a copy carrying that chassis' invoker.
struct DeviceContext
{
    std::shared_ptr<TransactionInvoker> invoker;
    // The backup file format of the chassis model.
    std::shared_ptr<Interfaces::SettingsSerializer> serializer;
    std::shared_ptr<Interfaces::ModuleFabric> moduleFabric;
    std::shared_ptr<Interfaces::ModuleViewFabric> moduleViewFabric;
    std::shared_ptr<Interfaces::TransactionFabric> transactionFabric;
    std::shared_ptr<NameRepository> nameRepository;
    SearchDevice::DeviceType deviceType = SearchDevice::Tarsel;
    // The chassis' port as the search listed it ("/dev/ttyUSB0", "rfc2217://host:4001"); empty in
    // the per-model contexts.
    QString port;
    // The window's settings ("settings.ini" in the working folder): the page keeps the folder of
    // the last backup file there.
    QString settingsFile = QStringLiteral("settings.ini");

    // A context for each chassis model, without an invoker: both share one module fabric, one
    // module view fabric and the name store `names`; each has its model's exchanges and backup
    // format.
    static std::unordered_map<SearchDevice::DeviceType, DeviceContext>
    forEachModel(std::shared_ptr<NameRepository> names);
};
