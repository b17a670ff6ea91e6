/*
 * Answers each channel query with an empty result through one shared instance.
 */
#include "NullChannelTable.h"

std::shared_ptr<Interfaces::ChannelTable> NullChannelTable::instance()
{
    // The language runs this initialisation once, even when threads arrive together.
    static const std::shared_ptr<Interfaces::ChannelTable> table
        = std::make_shared<NullChannelTable>();
    return table;
}

QStringList NullChannelTable::channels() const
{
    return {};
}

QString NullChannelTable::channelName(quint32) const
{
    return {};
}

quint32 NullChannelTable::channelFrequency(QString) const
{
    return 0;
}
