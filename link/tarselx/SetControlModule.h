#pragma once

#include "interfaces/SetControlModule.h"

namespace TarselX {

// Selects the control module. The chassis' one-byte reply is not looked at.
class SetControlModule : public Interfaces::SetControlModule
{
    Q_OBJECT
public:
    explicit SetControlModule(quint8 slot, QObject *parent = nullptr);

    void run(Port *port, CancelFlag cancelled) override;

private:
    const quint8 slot;
};

} // namespace TarselX
