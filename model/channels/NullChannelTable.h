#pragma once

#include "ChannelTable.h"

#include <memory>

// The table of modules without channels: no names, and every name means 0 kHz.
class NullChannelTable : public Interfaces::ChannelTable
{
public:
    // The program's one table, created on first request; safe to call from any thread.
    static std::shared_ptr<Interfaces::ChannelTable> instance();

    QStringList channels() const override;
    QString channelName(quint32 kHz) const override;
    quint32 channelFrequency(QString name) const override;
};
