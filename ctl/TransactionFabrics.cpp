/*
 * Picks the transaction fabric by chassis model; a model other than TarselX gets the Tarsel one.
 */
#include "TransactionFabrics.h"

#include "tarsel/TransactionFabric.h"
#include "tarselx/TransactionFabric.h"

std::shared_ptr<Interfaces::TransactionFabric> transactionFabricFor(SearchDevice::DeviceType model)
{
    // Created on the first call, then shared by later ones.
    static const auto tarsel = std::make_shared<Tarsel::TransactionFabric>();
    static const auto tarselX = std::make_shared<TarselX::TransactionFabric>();
    if (model == SearchDevice::TarselX)
        return tarselX;
    return tarsel;
}
