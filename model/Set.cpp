/*
 * Checks the saved values of one slot at a time and passes the good ones to the module's setters.
 * For each slot the caller sets the parameters first and then lets the module accept this visitor,
 * which leads to the visit for its concrete type. That visit compares the type, applies the type's
 * own parameters and ends in the visit for Module, which handles the diagnostic flag and writes
 * the closing line. The report grows over all slots, and its length is what tells whether the
 * current module took everything.
 */
#include "Set.h"

#include "EmptyModule.h"
#include "SettingsChanges.h"
#include "UnknownModule.h"
#include "Vomar.h"
#include "VomarR.h"
#include "VomarX.h"

#include <QtCore/QMetaEnum>
#include <cmath>

// Adding a line has a side effect: between the type check and the closing line, any growth of the
// report marks the module as not fully restored.
void Set::addLine(const QString &line)
{
    text += line;
    text += QLatin1Char('\n');
}

void Set::visit(UnknownModule &module)
{
    checkStubType(module, QStringLiteral("UnknownModule"));
}

void Set::visit(EmptyModule &module)
{
    checkStubType(module, QStringLiteral("EmptyModule"));
}

void Set::visit(VomarR &module)
{
    if (!typeMatches(module, QStringLiteral("VomarR")))
        return;
    // Two bands with their limits included: 74 and 76 are accepted, 75 is refused.
    applyFrequency(module, [](double v) { return (v >= 62 && v <= 74) || (v >= 76 && v <= 108); });
    applyInt(
        module, QStringLiteral("ThresholdLevel"), [](int i) { return i >= 0 && i <= 9; },
        [&module](int i) { module.setThresholdLevel(i); });
    applyInt(
        module, QStringLiteral("Volume"),
        [](int v) { return v >= VomarR::MinVolume && v <= VomarR::MaxVolume; },
        [&module](int v) { module.setVolume(v); });
    // The cast selects the overload for Module. Without it the call would pick this same method
    // again and never end.
    visit(static_cast<Module &>(module));
}

void Set::visit(VomarX &module)
{
    if (!typeMatches(module, QStringLiteral("VomarX")))
        return;
    // The limits are compared in kHz before rounding, so 47.9996 MHz gives 47999.6 and is refused,
    // although it would round to 48000.
    applyFrequency(module, [](double v) { return 1000 * v >= 48000 && 1000 * v <= 862000; });
    applyInt(
        module, QStringLiteral("ThresholdLevel"), [](int i) { return i >= 0 && i <= 9; },
        [&module](int i) { module.setThresholdLevel(i); });
    applyEnum<VomarX::SoundStandart>(
        module, QStringLiteral("SoundStandart"),
        [&module](VomarX::SoundStandart s) { module.setSoundStandart(s); });
    applyEnum<VomarX::VideoStandart>(
        module, QStringLiteral("VideoStandart"),
        [&module](VomarX::VideoStandart v) { module.setVideoStandart(v); });
    visit(static_cast<Module &>(module));
}

void Set::visit(Vomar &module)
{
    if (!typeMatches(module, QStringLiteral("Vomar")))
        return;
    applyFrequency(module, [](double v) { return 1000 * v >= 48000 && 1000 * v <= 862000; });
    // The module itself lists its levels, so for a Vomar 5 is accepted and 4 is reported as
    // invalid.
    applyInt(
        module, QStringLiteral("ThresholdLevel"),
        [&module](int i) { return module.thresholdLevelChoices().contains(i); },
        [&module](int i) { module.setThresholdLevel(i); });
    visit(static_cast<Module &>(module));
}

void Set::visit(Module &module)
{
    QString value;
    // Any text but an empty one, "0" or "false" in any case switches the diagnostic on, so this
    // parameter is not reported as invalid for its wording. A missing one is reported and leaves
    // the module's flag alone.
    if (textOf(module, QStringLiteral("Diagnostic"), &value)) {
        const bool off = value.isEmpty() || value == QLatin1String("0")
            || value.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0;
        module.setDiagnostic(!off);
    }
    // A module that kept a value of its own is not restored, whatever else it took.
    const bool whole = moduleStart < 0 || text.size() == moduleStart;
    // Reset only after the comparison above has used it. If the report was 40 characters long at
    // the type check and still is, the module is complete; at 95 something was reported in
    // between.
    moduleStart = -1;
    addLine((whole ? tr("Модуль %1: восстановление завершено")
                   : tr("Модуль %1: восстановлен не полностью"))
                .arg(module.slot()));
}

// On a match it also notes the report's length, so it must run before the first parameter is
// applied. Otherwise it writes the reason itself, and the caller only has to return.
bool Set::typeMatches(const Module &module, const QString &className)
{
    if (values.value(QStringLiteral("type")).toString() == className) {
        moduleStart = int(text.size());
        return true;
    }
    // A backup of fewer modules than the chassis holds leaves the others as they are.
    if (values.isEmpty()) {
        addLine(tr("Модуль %1: нет в файле, настройки модуля не изменены").arg(module.slot()));
        return false;
    }
    addLine(tr("Модуль %1: типы модулей не совпадают").arg(module.slot()));
    return false;
}

// There are no parameters to apply to a stub, so the result of the comparison does not matter;
// only the mismatch line it may write does.
void Set::checkStubType(const Module &module, const QString &className)
{
    // A slot that is empty in the chassis and in the file has nothing to report.
    if (!values.isEmpty())
        typeMatches(module, className);
}

bool Set::textOf(const Module &module, const QString &name, QString *text)
{
    // The map's keys have to be in lower case already; only the name asked for is lowered here.
    const auto found = values.constFind(name.toLower());
    if (found == values.constEnd()) {
        addLine(tr("Модуль %1: параметр \"%2\" не найден.")
                    .arg(module.slot())
                    .arg(SettingsChanges::parameterName(name)));
        return false;
    }
    if (!found->canConvert<QString>()) {
        reportInvalid(module, name);
        return false;
    }
    *text = found->toString();
    return true;
}

// The module keeps its current value of the parameter, and the added line makes its closing line
// say so.
void Set::reportInvalid(const Module &module, const QString &name)
{
    addLine(tr("Модуль %1: неверное значение параметра \"%2\".")
                .arg(module.slot())
                .arg(SettingsChanges::parameterName(name)));
}

// The file holds MHz and the module takes whole kHz: "191.25" becomes 191250. A value must pass
// the caller's range and then the module's own check, whose refusal is reported like any other
// invalid value. The text needs a decimal point whatever the system's locale, so "87,5" is
// invalid.
void Set::applyFrequency(Module &module, const std::function<bool(double mhz)> &accepted)
{
    const QString name = QStringLiteral("Frequency");
    QString value;
    if (!textOf(module, name, &value))
        return;
    bool ok = false;
    const double mhz = value.toDouble(&ok);
    // The range check also keeps "nan", "inf" and huge numbers away from the rounding.
    if (!ok || !std::isfinite(mhz) || !accepted(mhz)
        || !module.setFrequency(quint32(std::lround(1000 * mhz))))
        reportInvalid(module, name);
}

// The setter runs only for a number that passed the check. With a range of 0 to 9, "7" is applied,
// while "12" and "7.0" are reported and change nothing.
void Set::applyInt(const Module &module, const QString &name,
                   const std::function<bool(int)> &accepted, const std::function<void(int)> &apply)
{
    QString value;
    if (!textOf(module, name, &value))
        return;
    bool ok = false;
    const int number = value.toInt(&ok);
    // Text that is not a number is an invalid value, never a silent 0.
    if (!ok || !accepted(number)) {
        reportInvalid(module, name);
        return;
    }
    apply(number);
}

template<typename Enum>
void Set::applyEnum(const Module &module, const QString &name,
                    const std::function<void(Enum)> &apply)
{
    QString value;
    if (!textOf(module, name, &value))
        return;
    // By key name or by number; a key or number the enumeration does not have is invalid.
    const QMetaEnum meta = QMetaEnum::fromType<Enum>();
    // The key is tried first; the second conversion overwrites the flag, so it ends up true if
    // either reading worked.
    bool ok = false;
    int number = meta.keyToValue(value.toUtf8().constData(), &ok);
    if (!ok)
        number = value.toInt(&ok);
    // A number can parse and still name no key, in which case valueToKey gives null. This keeps
    // the cast below from making a value outside the enumeration.
    if (!ok || !meta.valueToKey(number)) {
        reportInvalid(module, name);
        return;
    }
    apply(Enum(number));
}
