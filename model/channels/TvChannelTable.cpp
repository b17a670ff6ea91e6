/*
 * Converts between frequencies and TV channel names by position: entry i of Frequencies and entry
 * i of Names describe the same channel. Both must keep the same length and order, and Frequencies
 * must ascend for the binary search in channelName.
 */
#include "TvChannelTable.h"

#include "WrongChannelName.h"

#include <algorithm>
#include <array>
#include <limits>

namespace {

constexpr int ChannelCount = 99;
constexpr int RegularFrom = 5; // from here on channels are 8 MHz apart

constexpr std::array<quint32, ChannelCount> makeFrequencies()
{
    std::array<quint32, ChannelCount> table {49750, 59250, 77250, 85250, 93250};
    for (int i = RegularFrom; i < ChannelCount; ++i)
        table[i] = 111250 + 8000 * quint32(i - RegularFrom);
    return table;
}

constexpr std::array<quint32, ChannelCount> Frequencies = makeFrequencies();

QStringList makeNames()
{
    // The groups add up to ChannelCount: 5 + 8 + 7 + 30 + 49 = 99.
    QStringList names;
    names.reserve(ChannelCount);
    for (int i = 1; i <= 5; ++i)
        names << QString::number(i);
    for (int i = 1; i <= 8; ++i)
        names << QStringLiteral("S%1").arg(i);
    for (int i = 6; i <= 12; ++i)
        names << QString::number(i);
    // There are no channels S9 and S10.
    for (int i = 11; i <= 40; ++i)
        names << QStringLiteral("S%1").arg(i);
    for (int i = 21; i <= 69; ++i)
        names << QString::number(i);
    return names;
}

// Built when the program starts, before any thread can ask for it.
const QStringList Names = makeNames();

} // namespace

std::shared_ptr<Interfaces::ChannelTable> TvChannelTable::instance()
{
    static const std::shared_ptr<Interfaces::ChannelTable> table
        = std::make_shared<TvChannelTable>();
    return table;
}

QStringList TvChannelTable::channels() const
{
    return Names;
}

QString TvChannelTable::channelName(quint32 kHz) const
{
    constexpr quint32 None = std::numeric_limits<quint32>::max();
    const auto found = std::lower_bound(Frequencies.begin(), Frequencies.end(), kHz);
    const int k = int(found - Frequencies.begin());
    // A missing neighbour counts as infinitely far, so 0 kHz gives "1-". For 50000 kHz, k is 1,
    // below is 250 and above 9250, which gives "1+"; 54500 kHz is half-way and gives "2-".
    const quint32 below = k == 0 ? None : kHz - Frequencies[k - 1];
    const quint32 above = k == ChannelCount ? None : Frequencies[k] - kHz;
    // Half-way between two channels belongs to the upper one.
    if (below < above)
        return Names.at(k - 1) + QLatin1Char('+');
    if (above != 0)
        return Names.at(k) + QLatin1Char('-');
    return Names.at(k);
}

quint32 TvChannelTable::channelFrequency(QString name) const
{
    // Only exact names match: "1+", as channelName may return it, throws.
    const int index = Names.indexOf(name);
    if (index < 0)
        throw WrongChannelName();
    return Frequencies[index];
}
