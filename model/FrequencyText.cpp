#include "FrequencyText.h"

#include <QtCore/QString>

QString backupFrequencyText(quint32 kHz)
{
    // Digits from the integer, never through a double.
    const QString fraction = QStringLiteral("%1").arg(kHz % 1000, 3, 10, QLatin1Char('0'));
    return QString::number(kHz / 1000) + QLatin1Char('.')
        + (kHz % 10 == 0 ? fraction.left(2) : fraction);
}
