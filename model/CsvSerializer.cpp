/*
 * Turns a device's slot settings and control module into lines of text and back. A line carries no
 * slot number, so its position alone ties it to a slot. Reading has two stages: restore() first
 * parses the whole backup into local values, and any failure there returns false with the device
 * untouched. Only then does it change the modules and the control module, gathering a report in
 * which a refused frequency is noted without stopping the rest.
 */
#include "CsvSerializer.h"

#include "Device.h"
#include "FrequencyText.h"
#include "Module.h"

#include <QtCore/QStringList>
#include <QtCore/QTextStream>
#include <array>
#include <cmath>

namespace {

struct SlotLine
{
    double mhz = 0;
    bool diagnostic = false;
};

constexpr int ControlModuleLine = DeviceConfig::SlotCount + 1;

} // namespace

QString CsvSerializer::filter() const
{
    return QStringLiteral("CSV (*.") + suffix() + QLatin1Char(')');
}

QString CsvSerializer::suffix() const
{
    return QStringLiteral("csv");
}

bool CsvSerializer::write(QIODevice &file, const Device &device) const
{
    QTextStream out(&file);
    const DeviceConfig &config = device.config();
    // The flag is stored inverted: a slot with diagnosticOff() set is written as 0, otherwise as
    // 1.
    for (const SlotConfig &slot : config.slots)
        out << backupFrequencyText(slot.frequency()) << ';' << (slot.diagnosticOff() ? 0 : 1)
            << ";\n";
    out << device.controlModule() << ";;\n";
    // The stream buffers its text, so a failed write to the device may show in the status only
    // after the flush.
    out.flush();
    return out.status() == QTextStream::Ok;
}

bool CsvSerializer::restore(QIODevice &file, Device &device, QString &result) const
{
    QTextStream in(&file);
    std::array<SlotLine, DeviceConfig::SlotCount> lines;
    for (int n = 1; n <= DeviceConfig::SlotCount; ++n) {
        // A short file is cut off or no backup at all: naming the control module's line would
        // point at a line it does not have.
        if (in.atEnd()) {
            result = tr("файл неполон: в нем %1 из %2 строк").arg(n - 1).arg(ControlModuleLine);
            return false;
        }
        // One character beyond the limit is asked for, so that an overlong line shows by its size:
        // 4096 characters pass, 4097 are refused below.
        const QString line = in.readLine(MaxLineLength + 1);
        const QStringList fields = line.split(QLatin1Char(';'));
        if (line.size() > MaxLineLength || fields.size() < 2) {
            result = tr("нарушена разметка файла (строка %1)").arg(n);
            return false;
        }
        bool ok = false;
        lines[n - 1].mhz = fields[0].toDouble(&ok);
        if (!ok) {
            result = tr("неверное значение частоты (1-ый столбец, %1 строка)").arg(n);
            return false;
        }
        const int diagnostic = fields[1].toInt(&ok, 10);
        if (!ok) {
            result = tr("неверное значение диагностики (2-ой столбец, %1 строка)").arg(n);
            return false;
        }
        lines[n - 1].diagnostic = diagnostic != 0;
    }

    // A missing line 17 reads as an empty one.
    const QString last = in.readLine(MaxLineLength + 1);
    const QStringList fields = last.split(QLatin1Char(';'));
    if (fields.isEmpty()) {
        result = tr("не найдено значение контрольного канала (строка %1)").arg(ControlModuleLine);
        return false;
    }
    bool ok = false;
    const int controlModule = fields[0].toInt(&ok, 10);
    // An empty line splits into one empty field, which toInt() rejects, so a missing line is
    // reported here.
    if (last.size() > MaxLineLength || !ok || controlModule < 0
        || controlModule >= DeviceConfig::SlotCount) {
        result = tr("неверное значение контрольного канала (строка %1)").arg(ControlModuleLine);
        return false;
    }

    QString report = tr("Отчет о восстановлении настроек:") + QLatin1Char('\n');
    for (int slot = 0; slot < device.moduleCount(); ++slot) {
        Module *module = device.module(slot);
        if (module->isStub())
            continue;
        // "nan", "inf" and numbers beyond any frequency must not reach the rounding.
        const double kHz = 1000 * lines[slot].mhz;
        // The order matters: the range checks come first, so lround() and the cast see only finite
        // values from 0 to FrequencyMask. For example, 98.7 MHz becomes 98700 kHz, which
        // setFrequency() may still refuse.
        const bool refused = !std::isfinite(kHz) || kHz < 0 || kHz > SlotConfig::FrequencyMask
            || !module->setFrequency(quint32(std::lround(kHz)));
        if (refused)
            report += tr("Модуль %1: неверное значение частоты").arg(slot) + QLatin1Char('\n');
        module->setDiagnostic(lines[slot].diagnostic);
        // A module that kept a value of its own is not restored, whatever else it took.
        report += (refused ? tr("Модуль %1: восстановлен не полностью")
                           : tr("Модуль %1: восстановление завершено"))
                      .arg(slot)
            + QLatin1Char('\n');
    }
    device.setControlModule(controlModule);
    result = report;
    return true;
}
