#pragma once

#include "interfaces/SettingsSerializer.h"

#include <QtCore/QCoreApplication>

// The backup of a Tarsel: seventeen semicolon-separated lines, one per slot with the frequency in
// megahertz and the diagnostic flag, then the control module.
class CsvSerializer : public Interfaces::SettingsSerializer
{
    Q_DECLARE_TR_FUNCTIONS(CsvSerializer)
public:
    // Lines of a backup are a dozen characters; a longer line is refused, which keeps the reading
    // bounded whatever the file holds.
    static constexpr int MaxLineLength = 4096;

    QString filter() const override;
    QString suffix() const override;
    bool write(QIODevice &file, const Device &device) const override;
    bool restore(QIODevice &file, Device &device, QString &result) const override;
};
