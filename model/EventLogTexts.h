#pragma once

#include <QtCore/QString>

class QRegularExpression;

// The event log's lines that the alarm history reads back, written and recognised from here alone:
// a rewording changes both sides at once. The files keep these texts in every language of the
// program, since the history of earlier files must still be read.
namespace EventLogTexts {

QString chassisLost();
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

} // namespace EventLogTexts
