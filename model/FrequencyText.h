#pragma once

#include <QtGlobal>

class QString;

// A frequency in kHz as the backup files write it: megahertz with two decimals, and a third only
// for a frequency off the 10 kHz grid (175255 kHz is "175.255", 175250 kHz "175.25"), so that a
// restore gives back exactly the frequency that was saved.
QString backupFrequencyText(quint32 kHz);
