#include "EventLogTexts.h"

#include <QtCore/QRegularExpression>

namespace {

const QString StartText = QStringLiteral("Начало работы с устройством");
const QString ModelText = QStringLiteral("Модель устройства: ");
const QString StateFormat = QStringLiteral("Модуль в слоте %1 (%2): %3");
const QString ChangeFormat = QStringLiteral("Состояние модуля в слоте %1 (%2) изменилось: %3");

// The pattern of a module line's format: the slot, the type and the state are captured, the rest
// is matched as it stands.
QRegularExpression patternOf(const QString &format)
{
    QString pattern = QRegularExpression::escape(format);
    pattern.replace(QStringLiteral("\\%1"), QStringLiteral("(\\d{1,2})"));
    pattern.replace(QStringLiteral("\\%2"), QStringLiteral("(.*)"));
    pattern.replace(QStringLiteral("\\%3"), QStringLiteral("(.+)"));
    return QRegularExpression(QLatin1Char('^') + pattern + QLatin1Char('$'));
}

} // namespace

namespace EventLogTexts {

QString chassisLost()
{
    return QStringLiteral("Связь с устройством потеряна");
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
    return StateFormat.arg(QString::number(slot), type, state);
}

QString moduleChanged(int slot, const QString &type, const QString &state)
{
    return ChangeFormat.arg(QString::number(slot), type, state);
}

const QRegularExpression &moduleStatePattern()
{
    static const QRegularExpression pattern = patternOf(StateFormat);
    return pattern;
}

const QRegularExpression &moduleChangedPattern()
{
    static const QRegularExpression pattern = patternOf(ChangeFormat);
    return pattern;
}

} // namespace EventLogTexts
