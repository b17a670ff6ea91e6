/*
 * Opens a session on the target and prints what its device holds, either as label lines followed
 * by a table of slots or as one compact JSON object. Both printers walk the same modules from slot
 * 0 up to moduleCount(), but the text form fits its lines and columns to the chassis model, while
 * the JSON form fits its keys to the class and abilities of each module. They only read the
 * session, so either can be called on one that is already open.
 */
#include "InfoCommand.h"

#include "Console.h"
#include "JsonIds.h"
#include "Module.h"
#include "Session.h"
#include "SlotTexts.h"
#include "TextTable.h"
#include "VomarR.h"
#include "VomarX.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QMetaEnum>

namespace {

// Gives the enumerator's name as declared, which needs the enum registered with Qt's meta-object
// system. A value without an enumerator yields an empty string, because valueToKey() then returns
// null.
template<typename Enum>
QString enumKey(Enum value)
{
    return QString::fromLatin1(QMetaEnum::fromType<Enum>().valueToKey(int(value)));
}

} // namespace

ExitCode InfoCommand::run(Console &console, const QString &target, const QStringList &catalog,
                          bool json)
{
    // The session lives until this function returns; both printers borrow it by reference.
    auto session = Session::open(target, catalog, console);
    if (!session)
        return ExitCode::NotFound;
    if (json)
        printJson(console, *session);
    else
        printText(console, *session);
    return ExitCode::Success;
}

void InfoCommand::printText(Console &console, Session &session)
{
    Device &device = session.device();
    const bool tarselX = device.model() == SearchDevice::TarselX;
    console.print(tr("Порт: %1").arg(session.port()));
    console.print(tr("Модель устройства: %1").arg(device.modelName()));
    // A chassis without a name gets no line at all rather than an empty label.
    if (!device.name().isEmpty())
        console.print(tr("Имя устройства: %1").arg(device.name()));
    console.print(tr("Серийный номер: %1").arg(device.serialNumberText()));
    if (tarselX)
        console.print(tr("Версия ПО: %1").arg(device.firmwareVersionText()));
    console.print(tr("Управляющий модуль: %1").arg(device.controlModule()));
    // The text form shows latched errors for a Tarsel-X only; the JSON form carries the key for
    // either model.
    if (tarselX) {
        console.print(QString());
        for (const QString &line : session.latchedErrors().lines())
            console.print(line);
    }
    console.print(QString());

    // Headers and row cells are matched by position, so a new column must go into both lists at
    // the same place. The level column is appended to both under the same condition: seven
    // columns, or eight on a Tarsel-X.
    QStringList header {tr("Слот"),
                        SlotTexts::typeHeader(),
                        SlotTexts::stateHeader(),
                        SlotTexts::frequencyHeader(),
                        SlotTexts::channelHeader(),
                        SlotTexts::diagnosticHeader(),
                        SlotTexts::levelEstimateHeader()};
    // A Tarsel reports no level in dBuV; its table has no such column, as in the window.
    if (tarselX)
        header << SlotTexts::levelHeader();
    TextTable table(header);
    for (int slot = 0; slot < device.moduleCount(); ++slot) {
        // Dereferenced without a check: each index below moduleCount() must have a module object,
        // an empty slot included.
        const Module &module = *device.module(slot);
        QStringList row {SlotTexts::slotLabel(slot),      SlotTexts::type(module),
                         SlotTexts::state(module),        SlotTexts::frequency(module),
                         SlotTexts::channel(module),      SlotTexts::diagnostic(module),
                         SlotTexts::levelEstimate(module)};
        if (tarselX)
            row << SlotTexts::level(module);
        table.addRow(row);
    }
    for (const QString &line : table.lines())
        console.print(line);
}

void InfoCommand::printJson(Console &console, Session &session)
{
    Device &device = session.device();
    QJsonArray slots;
    for (int slot = 0; slot < device.moduleCount(); ++slot) {
        const Module &module = *device.module(slot);
        // These six keys are present for every slot, whatever it holds.
        QJsonObject entry {
            {QStringLiteral("slot"), slot},
            {QStringLiteral("type"), JsonIds::type(module)},
            {QStringLiteral("typeText"), module.name()},
            {QStringLiteral("state"), JsonIds::state(module)},
            {QStringLiteral("stateText"), SlotTexts::state(module)},
            {QStringLiteral("errors"), module.hasErrors()},
        };
        // A stub has no settings or readings to report, so its entry ends with the common keys.
        // Scripts should test whether a key such as "frequencyKHz" is present instead of expecting
        // a zero.
        if (!module.isStub()) {
            entry.insert(QStringLiteral("frequencyKHz"), qint64(module.frequency()));
            entry.insert(QStringLiteral("channel"), module.channel());
            entry.insert(QStringLiteral("diagnostic"), module.diagnostic());
            entry.insert(QStringLiteral("scaleLevel"), module.scaleLevel());
            // The same reading goes out three ways: a scale level of 5 appears as the number 5, as
            // the identifier "high" and as the display text.
            entry.insert(QStringLiteral("levelEstimate"), JsonIds::level(module.scaleLevel()));
            entry.insert(QStringLiteral("levelEstimateText"), SlotTexts::levelEstimate(module));
            entry.insert(QStringLiteral("threshold"), module.thresholdLevel());
            // Every value `set` can change, under the name `set` takes.
            if (const auto *vomarX = qobject_cast<const VomarX *>(&module)) {
                entry.insert(QStringLiteral("video"), enumKey(vomarX->videoStandart()));
                entry.insert(QStringLiteral("sound"), enumKey(vomarX->soundStandart()));
            }
            // The cast gives null for other classes, so these keys appear for a VomarR alone, just
            // as "video" and "sound" appear for a VomarX.
            if (const auto *vomarR = qobject_cast<const VomarR *>(&module)) {
                entry.insert(QStringLiteral("volume"), vomarR->volume());
                entry.insert(QStringLiteral("rds"), vomarR->rds());
                entry.insert(QStringLiteral("stereo"), vomarR->stereo());
            }
            // Without a measured level the key is left out, so a missing reading cannot be
            // mistaken for a level of 0.
            if (module.hasSignalLevel())
                entry.insert(QStringLiteral("signalLevel"), module.signalLevel());
        }
        slots.append(entry);
    }
    // The identity object is the base; the inserts below would replace a key of the same name in
    // it.
    QJsonObject info = session.identityJson();
    info.insert(QStringLiteral("controlModule"), device.controlModule());
    info.insert(QStringLiteral("slots"), slots);
    info.insert(QStringLiteral("latchedErrors"), session.latchedErrors().json());
    console.printJson(QJsonDocument(info).toJson(QJsonDocument::Compact));
}
