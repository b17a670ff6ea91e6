/*
 * Builds the Russian lines of the event log and recognises some of them when a log is read back.
 * The module line formats serve both directions: moduleState() fills StateFormat, and
 * moduleStatePattern() turns the same constant into a regular expression. Texts for the log bypass
 * the translator, while the shown... functions use the same source text as a translation key, so
 * editing such a literal also means updating its translations.
 */
#include "EventLogTexts.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QRegularExpression>

namespace {

const QString StartText = QStringLiteral("Начало работы с устройством");
const QString ModelText = QStringLiteral("Модель устройства: ");
const QString StateFormat = QStringLiteral("Модуль в слоте %1 (%2): %3");
const QString ChangeFormat = QStringLiteral("Состояние модуля в слоте %1 (%2) изменилось: %3");

// Hands out the untranslated literal, which latched() writes as it is and shownLatched() uses as a
// lookup key. QT_TRANSLATE_NOOP merely marks the text for the translation tools.
const char *latchedSource(EventLogTexts::Latched kind)
{
    switch (kind) {
    case EventLogTexts::Latched::NotResponding:
        return QT_TRANSLATE_NOOP("EventLog", "Модуль в слоте %1 (%2): не отвечал");
    case EventLogTexts::Latched::LowSignal:
        return QT_TRANSLATE_NOOP("EventLog",
                                 "Модуль в слоте %1 (%2): наблюдался низкий уровень сигнала");
    case EventLogTexts::Latched::PllFailure:
        return QT_TRANSLATE_NOOP("EventLog", "Модуль в слоте %1 (%2): была обнаружена авария ФАПЧ");
    }
    return "";
}

const char *const LostText = QT_TRANSLATE_NOOP("EventLog", "Связь с устройством потеряна");

// The name UnknownModule gives itself, translated in its own context.
const char *const UnknownType = QT_TRANSLATE_NOOP("UnknownModule", "Неизвестный");

// The pattern of a module line's format: the slot, the type and the state are captured, the rest
// is matched as it stands.
QRegularExpression patternOf(const QString &format)
{
    // Escaping comes first and also puts a backslash before the percent sign, so the placeholders
    // are searched for in their escaped form: "(%2)" becomes "\(\%2\)" and then "\((.*)\)".
    // Escaping last would turn the capture groups into plain text.
    QString pattern = QRegularExpression::escape(format);
    pattern.replace(QStringLiteral("\\%1"), QStringLiteral("(\\d{1,2})"));
    // The type may be empty and is matched greedily, up to the last "): " that still leaves a
    // state. In "(A): B): C" the type is "A): B" and the state "C". The groups are numbered by
    // their place in the format, so moving a placeholder there renumbers the captures.
    pattern.replace(QStringLiteral("\\%2"), QStringLiteral("(.*)"));
    pattern.replace(QStringLiteral("\\%3"), QStringLiteral("(.+)"));
    return QRegularExpression(QLatin1Char('^') + pattern + QLatin1Char('$'));
}

} // namespace

namespace EventLogTexts {

QString chassisLost()
{
    return QString::fromUtf8(LostText);
}

QString shownChassisLost()
{
    return QCoreApplication::translate("EventLog", LostText);
}

QString chassisBack()
{
    return QStringLiteral("Связь с устройством восстановлена");
}

QString start(const QString &chassisName)
{
    return StartText + QStringLiteral(" \"") + chassisName + QLatin1Char('"');
}

bool isStart(const QString &message)
{
    return message.startsWith(StartText);
}

QString model(const QString &modelName)
{
    return ModelText + modelName;
}

bool isModel(const QString &message, QString *modelName)
{
    // On a mismatch *modelName keeps its old value. On a match it is written without a check, so
    // the pointer must be valid; a line that ends after the prefix gives an empty name.
    if (!message.startsWith(ModelText))
        return false;
    *modelName = message.mid(ModelText.size());
    return true;
}

QString statesHeading()
{
    return QStringLiteral("Текущее состояние модулей:");
}

QString moduleState(int slot, const QString &type, const QString &state)
{
    // The three texts go into one arg() call, which replaces all placeholders in a single pass.
    // With chained calls, a type containing "%3" would have the state put into it.
    return StateFormat.arg(QString::number(slot), type, state);
}

QString moduleChanged(int slot, const QString &type, const QString &state)
{
    return ChangeFormat.arg(QString::number(slot), type, state);
}

const QRegularExpression &moduleStatePattern()
{
    // Compiled once, on the first call, so the returned reference stays valid for later callers.
    static const QRegularExpression pattern = patternOf(StateFormat);
    return pattern;
}

const QRegularExpression &moduleChangedPattern()
{
    static const QRegularExpression pattern = patternOf(ChangeFormat);
    return pattern;
}

QString serialNumber(const QString &serialText)
{
    return QStringLiteral("Серийный номер: ") + serialText;
}

QString firmwareVersion(const QString &versionText)
{
    return QStringLiteral("Версия прошивки: ") + versionText;
}

QString continues(const QString &chassisName)
{
    return QStringLiteral("Журнал устройства \"%1\" продолжается").arg(chassisName);
}

QString latchedHeading()
{
    return QStringLiteral("Со времени последнего подключения произошли следующие ошибки:");
}

QString noneLatched()
{
    return QStringLiteral("Со времени последнего подключения ошибок не обнаружено");
}

QString latched(Latched kind, int slot, const QString &type)
{
    return QString::fromUtf8(latchedSource(kind)).arg(QString::number(slot), type);
}

QString shownLatched(Latched kind, int slot, const QString &type)
{
    // Translation has to precede arg(), because the key is the text with its placeholders still in
    // it.
    return QCoreApplication::translate("EventLog", latchedSource(kind))
        .arg(QString::number(slot), type);
}

QString moduleType(const QString &shownType, bool unknownModule)
{
    return unknownModule ? QString::fromUtf8(UnknownType) : shownType;
}

QString shownModuleType(const QString &logType)
{
    // Reverses moduleType(): the fixed name of an unknown type is translated, and any other type,
    // such as "Vomar", is returned as read.
    return logType == QString::fromUtf8(UnknownType)
        ? QCoreApplication::translate("UnknownModule", UnknownType)
        : logType;
}

} // namespace EventLogTexts
