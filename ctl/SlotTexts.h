#pragma once

#include <QtCore/QString>

class Module;

// A slot's cells in the words of the window's configuration table.
namespace SlotTexts {

QString slotLabel(int slot); // 0..9, then 10/A to 15/F
QString type(const Module &module);
QString state(const Module &module);
// The remaining cells are empty for a slot without settings (empty or unknown module).
QString frequency(const Module &module); // MHz with two decimals
QString channel(const Module &module);
QString diagnostic(const Module &module);
QString levelEstimate(const Module &module);
QString level(const Module &module); // dBuV, "-" for a module without one

// Column headers, line breaks taken out.
QString typeHeader();
QString stateHeader();
QString frequencyHeader();
QString channelHeader();
QString diagnosticHeader();
QString levelEstimateHeader();
QString levelHeader();

} // namespace SlotTexts
