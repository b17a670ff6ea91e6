#pragma once

class Device;
class QIODevice;
class QString;

namespace Interfaces {

// Writes a chassis' module settings to a backup file and restores them from one. One format per
// chassis model; a serializer holds no state and is shared by every page of its model.
class SettingsSerializer
{
public:
    virtual ~SettingsSerializer() = default;
    // The file dialog filter of the format.
    virtual QString filter() const = 0;
    // The file name suffix of the format, without the dot ("xml").
    virtual QString suffix() const = 0;
    // Writes the backup to an open, writable device; false when the device did not take it all.
    virtual bool write(QIODevice &file, const Device &device) const = 0;
    // Reads a backup from an open, readable device and applies it to the device model. True with
    // the restore report in result; false, with the device untouched, when the file is rejected,
    // with the reason in result.
    virtual bool restore(QIODevice &file, Device &device, QString &result) const = 0;
};

} // namespace Interfaces
