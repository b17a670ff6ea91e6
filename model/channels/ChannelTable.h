#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace Interfaces {

// Converts between a module's tuning frequency (kHz) and a channel name.
class ChannelTable
{
public:
    virtual ~ChannelTable() = default;
    virtual QStringList channels() const = 0;
    virtual QString channelName(quint32 kHz) const = 0;
    // Throws WrongChannelName when the table has no channel of that name.
    virtual quint32 channelFrequency(QString name) const = 0;
};

} // namespace Interfaces
