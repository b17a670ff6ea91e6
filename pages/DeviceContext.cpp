/*
 * Builds the context of each chassis model by filling one DeviceContext with the shared services,
 * then swapping in the model's serializer, transaction fabric and type before each copy goes into
 * the map.
 */
#include "DeviceContext.h"

#include "CsvSerializer.h"
#include "ModuleFabric.h"
#include "ModuleViewFabric.h"
#include "XmlSerializer.h"
#include "tarsel/TransactionFabric.h"
#include "tarselx/TransactionFabric.h"

std::unordered_map<SearchDevice::DeviceType, DeviceContext>
DeviceContext::forEachModel(std::shared_ptr<NameRepository> names)
{
    DeviceContext context;
    context.moduleFabric = std::make_shared<ModuleFabric>();
    context.moduleViewFabric = std::make_shared<ModuleViewFabric>();
    context.nameRepository = std::move(names);

    std::unordered_map<SearchDevice::DeviceType, DeviceContext> contexts;
    context.serializer = std::make_shared<XmlSerializer>();
    context.transactionFabric = std::make_shared<TarselX::TransactionFabric>();
    context.deviceType = SearchDevice::TarselX;
    // The map entry holds its own pointers, so the assignments below replace those in `context`
    // and leave this entry with its XML serializer.
    contexts[SearchDevice::TarselX] = context;
    context.serializer = std::make_shared<CsvSerializer>();
    context.transactionFabric = std::make_shared<Tarsel::TransactionFabric>();
    context.deviceType = SearchDevice::Tarsel;
    contexts[SearchDevice::Tarsel] = context;
    return contexts;
}
