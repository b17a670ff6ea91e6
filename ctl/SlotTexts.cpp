/*
 * Turns a slot's module into the cell strings of a table row and supplies the matching column
 * headers. The functions keep no state and don't depend on one another's results. Cells that show
 * settings return an empty string for a stub before they read its values. Fixed words are looked
 * up in a single translation context.
 */
#include "SlotTexts.h"

#include "Module.h"
#include "ModuleStatus.h"
#include "SlotState.h"

#include <QtCore/QCoreApplication>

namespace {

// The window's table texts, in its own translation context.
QString tableText(const char *text)
{
    return QCoreApplication::translate("ConfigViewModel", text);
}

QString header(const char *text)
{
    // The line break goes out after the lookup, because the source text that serves as the
    // translation key still contains it.
    return tableText(text).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

} // namespace

namespace SlotTexts {

QString slotLabel(int slot)
{
    if (slot < 10)
        return QString::number(slot);
    // Slot 12 gives "12/C": the slot in decimal, then in upper-case hexadecimal.
    return QStringLiteral("%1/%2").arg(slot).arg(QString::number(slot, 16).toUpper());
}

QString type(const Module &module)
{
    return module.name();
}

QString state(const Module &module)
{
    return SlotState::text(module);
}

QString frequency(const Module &module)
{
    if (module.isStub())
        return QString();
    // Dividing by 1000.0 keeps the fraction, so 474250 gives "474.25".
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
    // QT_TRANSLATE_NOOP marks the literals for extraction, since tableText() passes on only a
    // variable.
    return module.diagnostic() ? tableText(QT_TRANSLATE_NOOP("ConfigViewModel", "Вкл"))
                               : tableText(QT_TRANSLATE_NOOP("ConfigViewModel", "Выкл"));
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
    // The dash keeps a missing reading apart from a measured 0.
    return module.hasSignalLevel() ? QString::number(module.signalLevel()) : QStringLiteral("-");
}

QString typeHeader()
{
    return header(QT_TRANSLATE_NOOP("ConfigViewModel", "Тип"));
}

QString stateHeader()
{
    return header(QT_TRANSLATE_NOOP("ConfigViewModel", "Состояние"));
}

QString frequencyHeader()
{
    return header(QT_TRANSLATE_NOOP("ConfigViewModel", "Частота, МГц"));
}

QString channelHeader()
{
    return header(QT_TRANSLATE_NOOP("ConfigViewModel", "Канал"));
}

QString diagnosticHeader()
{
    return header(QT_TRANSLATE_NOOP("ConfigViewModel", "Диагностика"));
}

QString levelEstimateHeader()
{
    return header(QT_TRANSLATE_NOOP("ConfigViewModel", "Оценка уровня\nсигнала"));
}

QString levelHeader()
{
    return header(QT_TRANSLATE_NOOP("ConfigViewModel", "Уровень сигнала,\nдБмкВ"));
}

} // namespace SlotTexts
