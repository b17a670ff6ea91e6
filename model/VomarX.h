/*
 * Declares a module whose two standards are enumerations known to Qt's meta-object system, which
 * lets Set restore them by key name or number.
 */
#pragma once

#include "Module.h"

// The TV demodulator with selectable video and sound standards and a level in dBuV.
class VomarX : public Module
{
    Q_OBJECT
public:
    // The numbers are the bit values stored in moduleOptions, and the key names are accepted from
    // backups, so changing either changes how existing data is read.
    enum VideoStandart { DK = 0, BG = 1 };
    Q_ENUM(VideoStandart)
    enum SoundStandart { NICAM = 0, A2 = 1 };
    Q_ENUM(SoundStandart)

    VomarX(int slot, DeviceState &state, std::shared_ptr<Interfaces::ChannelTable> table);

    int thresholdLevelDb(int index) const override;
    void accept(Interfaces::ModuleVisitor &visitor) override;
    int scaleLevelOf(quint8 raw) const override;
    int signalLevelOf(quint8 raw) const override;
    int thresholdLevelOf(quint8 raw) const override;
    quint8 thresholdRawOf(int index) const override;
    bool isValidFrequency(quint32 kHz) const override;

    VideoStandart videoStandart() const;
    void setVideoStandart(VideoStandart standart);
    SoundStandart soundStandart() const;
    void setSoundStandart(SoundStandart standart);

Q_SIGNALS:
    // The parameter type is written with its class because Qt's string-based connections compare
    // type names as spelled.
    void videoStandartChanged(VomarX::VideoStandart standart);
    void soundStandartChanged(VomarX::SoundStandart standart);
};
