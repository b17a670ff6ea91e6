#pragma once

#include <QtCore/QString>

class QRegularExpression;

// The event log's lines that the alarm history reads back, written and recognised from here alone:
// a rewording changes both sides at once. The files keep these texts in every language of the
// program, since the history of earlier files must still be read.
namespace EventLogTexts {

QString chassisLost();
// chassisLost() in the program's language.
QString shownChassisLost();
QString chassisBack();
// The start of work with a chassis, naming it.
QString start(const QString &chassisName);
bool isStart(const QString &message);
QString model(const QString &modelName);
// Whether `message` is a model() line, and then its model name.
bool isModel(const QString &message, QString *modelName);
// The heading of the modules' states, one moduleState() line per occupied slot after it.
QString statesHeading();
QString moduleState(int slot, const QString &type, const QString &state);
QString moduleChanged(int slot, const QString &type, const QString &state);
// The two module lines, capturing the slot, the module's type and its state.
const QRegularExpression &moduleStatePattern();
const QRegularExpression &moduleChangedPattern();

QString serialNumber(const QString &serialText);
QString firmwareVersion(const QString &versionText);
// The first line of a new day's file of a chassis worked with since the day before.
QString continues(const QString &chassisName);
// The errors the chassis latched since it was last connected: the heading of their list, or the
// line that there were none.
QString latchedHeading();
QString noneLatched();
enum class Latched { NotResponding, LowSignal, PllFailure };
QString latched(Latched kind, int slot, const QString &type);
// A latched() line in the program's language, for a terminal.
QString shownLatched(Latched kind, int slot, const QString &type);
// The type of a module as the log writes it: the name of a module of an unknown type is the same
// in every language.
QString moduleType(const QString &shownType, bool unknownModule);
// A module's type read from a log, in the program's language.
QString shownModuleType(const QString &logType);

} // namespace EventLogTexts
