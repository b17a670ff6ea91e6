#pragma once

#include "interfaces/SettingsSerializer.h"

#include <QtCore/QCoreApplication>

// The backup of a Tarsel-X: a "config" element with one "module" element per slot holding a
// module, its settings as child elements in name order. The control module is not part of it.
class XmlSerializer : public Interfaces::SettingsSerializer
{
    Q_DECLARE_TR_FUNCTIONS(XmlSerializer)
public:
    // A backup of sixteen modules is a few kilobytes; a larger file is refused unread, which keeps
    // the reading bounded whatever the file holds.
    static constexpr qint64 MaxFileSize = 1024 * 1024;

    QString filter() const override;
    QString suffix() const override;
    bool write(QIODevice &file, const Device &device) const override;
    bool restore(QIODevice &file, Device &device, QString &result) const override;
};
