#pragma once

#include "Module.h"

// The FM radio demodulator with volume, RDS and stereo indication and a level in dBuV.
class VomarR : public Module
{
    Q_OBJECT
public:
    VomarR(int slot, DeviceState &state, std::shared_ptr<Interfaces::ChannelTable> table);

    int thresholdLevelDb(int index) const override;
    void accept(Interfaces::ModuleVisitor &visitor) override;
    int scaleLevelOf(quint8 raw) const override;
    int signalLevelOf(quint8 raw) const override;
    int thresholdLevelOf(quint8 raw) const override;
    quint8 thresholdRawOf(int index) const override;
    bool isValidFrequency(quint32 kHz) const override;
    void setRdsStereo(bool rds, bool stereo) override;

    // The volumes an operator may choose; a stored 0 is kept until one is chosen.
    static constexpr int MinVolume = 1;
    static constexpr int MaxVolume = 15;

    int volume() const; // 0..15
    void setVolume(int volume);
    bool rds() const;
    bool stereo() const;

Q_SIGNALS:
    void rdsChanged(bool rds);
    void stereoChanged(bool stereo);
    void volumeChanged(int volume);
};
