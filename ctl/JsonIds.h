#pragma once

#include <QtCore/QString>

class Module;

// The stable English identifiers of tarselctl's JSON output, for scripts to compare against; the
// Russian display texts stand beside them under keys ending in "Text".
namespace JsonIds {

// The module's class, as the backup files name it: Vomar, VomarX, VomarR, EmptyModule,
// UnknownModule.
QString type(const Module &module);
// normal, lowSignal, replaced, pllFailure, notResponding, slotFailure: the most serious wins, as
// in the display text.
QString state(const Module &module);
// The level estimate of a scale position 0..9: none, weak, normal, high, tooHigh, overload.
QString level(int scaleLevel);

} // namespace JsonIds
