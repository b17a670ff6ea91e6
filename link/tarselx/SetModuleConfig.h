#pragma once

#include "SlotConfig.h"
#include "interfaces/SetModuleConfig.h"

namespace TarselX {

// Writes one slot's configuration. The chassis answers with a status byte: 0 taken, 1 or 2 the
// values were refused; any other status is reported as unexpected.
class SetModuleConfig : public Interfaces::SetModuleConfig
{
    Q_OBJECT
public:
    SetModuleConfig(quint8 slot, const SlotConfig &config, QObject *parent = nullptr);

    void run(Port *port, CancelFlag cancelled) override;

private:
    // The slot number, then the slot's five bytes as they travel.
#pragma pack(push, 1)
    struct Payload
    {
        quint8 slot;
        SlotConfig config;
    };
#pragma pack(pop)
    static_assert(sizeof(Payload) == 6, "the request carries 6 bytes");

    const Payload payload;
};

} // namespace TarselX
