#pragma once

#include "interfaces/SetThresholdLevels.h"
#include "interfaces/TransactionFabric.h"

namespace TarselX {

// Writes the sixteen threshold levels. The chassis' one-byte reply is not looked at.
class SetThresholdLevels : public Interfaces::SetThresholdLevels
{
    Q_OBJECT
public:
    using Levels = Interfaces::TransactionFabric::ThresholdLevels;

    explicit SetThresholdLevels(const Levels &levels, QObject *parent = nullptr);

    void run(Port *port, CancelFlag cancelled) override;

private:
    const Levels levels;
};

} // namespace TarselX
