#pragma once

#include "ChassisSetup.h"

#include <QtCore/QList>
#include <QtCore/QString>

namespace Sim {

// The simulator's configuration file, an INI-like text (see samples/demo.ini):
//
//   # comment            ; comment
//   [chassis]            starts a chassis (demo population unless `population = blank`)
//   population = demo    demo | blank (all slots empty, living off)
//   model = tarselx      tarsel | tarselx
//   serial = 1001        firmware = 1.2.0.3      control = 4
//   living = on          seed = 7                pacing = off | line
//   boot-blocks = 16     boot-block-size = 264   boot-version = 1.3.0.0
//   boot-time = 1000     loader-wait = 500
//   [slot 3]             configures slot 3 of the chassis above
//   type = vomar-x       empty | vomar | vomar-x | vomar-r | 0-15
//   frequency = 175250   kHz
//   level = 70           threshold = 60          diagnostic = on | off
//   video = dk | bg      sound = nicam | a2      volume = 0-15
//   rds = on | off       stereo = on | off
//   not-responding, pll-failure, slot-failure, replaced = on | off
//
// Values are checked when read: an unknown key, a value out of range or a line that is not
// "key = value" or "[section]" fails with a message naming the file and the line.
class SetupFile
{
public:
    // Reads every chassis of the file; on failure returns false and sets *error to
    // "<file>:<line>: <reason>".
    static bool load(const QString &path, QList<ChassisSetup> *setups, QString *error);
    // The same for text already in memory; `name` stands for the file in messages.
    static bool parse(const QString &text, const QString &name, QList<ChassisSetup> *setups,
                      QString *error);

    // "1.2.0.3" (four parts 0-15) or "0x1203" to the 16-bit firmware version; false otherwise.
    static bool parseVersion(const QString &text, quint16 *version);
    static QString versionText(quint16 version);
};

} // namespace Sim
