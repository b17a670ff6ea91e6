#pragma once

#include "ChannelTable.h"

#include <memory>

// The fixed table of 99 TV channels shared by the TV demodulators. A frequency between channels is
// named after the nearer one with "+" (above it) or "-" (below it).
class TvChannelTable : public Interfaces::ChannelTable
{
public:
    // The program's one table, created on first request; safe to call from any thread.
    static std::shared_ptr<Interfaces::ChannelTable> instance();

    QStringList channels() const override;
    QString channelName(quint32 kHz) const override;
    quint32 channelFrequency(QString name) const override;
};
