#include "SlotTexts.h"

#include "Module.h"
#include "ModuleStatus.h"

#include <QtCore/QCoreApplication>

namespace {

// The window's table texts, in its own translation context.
QString tableText(const char *text)
{
    return QCoreApplication::translate("ConfigViewModel", text);
}

QString header(const char *text)
{
    return tableText(text).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

} // namespace

namespace SlotTexts {

QString slotLabel(int slot)
{
    if (slot < 10)
        return QString::number(slot);
    return QStringLiteral("%1/%2").arg(slot).arg(QString::number(slot, 16).toUpper());
}

QString type(const Module &module)
{
    return module.name();
}

QString state(const Module &module)
{
    return statusName(module.status());
}

QString frequency(const Module &module)
{
    if (module.isStub())
        return QString();
    return QString::number(module.frequency() / 1000.0, 'f', 2);
}

QString channel(const Module &module)
{
    if (module.isStub())
        return QString();
    return module.channel().isEmpty() ? QStringLiteral("-") : module.channel();
}

QString diagnostic(const Module &module)
{
    if (module.isStub())
        return QString();
    return module.diagnostic() ? tableText("Вкл") : tableText("Выкл");
}

QString levelEstimate(const Module &module)
{
    if (module.isStub())
        return QString();
    return signalLevelName(module.scaleLevel());
}

QString level(const Module &module)
{
    if (module.isStub())
        return QString();
    return module.hasSignalLevel() ? QString::number(module.signalLevel()) : QStringLiteral("-");
}

QString typeHeader()
{
    return header("Тип");
}

QString stateHeader()
{
    return header("Состояние");
}

QString frequencyHeader()
{
    return header("Частота, МГц");
}

QString channelHeader()
{
    return header("Канал");
}

QString diagnosticHeader()
{
    return header("Диагностика");
}

QString levelEstimateHeader()
{
    return header("Оценка уровня\nсигнала");
}

QString levelHeader()
{
    return header("Уровень сигнала,\nдБмкВ");
}

} // namespace SlotTexts
