#pragma once

#include <QtCore/QMetaType>
#include <QtCore/QString>

// Files that are not regular files, made in a test's temporary folder (never under /dev): a named
// pipe, a character device node (the null device's numbers; making one needs the right to), and
// symbolic links to each.
enum class SpecialFile { Fifo, DeviceNode, LinkToFifo, LinkToDeviceNode };
Q_DECLARE_METATYPE(SpecialFile)

// Makes one at path; false, with the system's reason in why, when the system refuses.
bool makeSpecialFile(SpecialFile kind, const QString &path, QString *why);
// True while path is still the kind of file makeSpecialFile made there.
bool isSpecialFile(SpecialFile kind, const QString &path);
