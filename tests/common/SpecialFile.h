#pragma once

#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtTest/QTest>

// Files that are not regular files, made in a test's temporary folder (never under /dev): a named
// pipe, a character device node (the null device's numbers; making one needs the right to), and
// symbolic links to each.
enum class SpecialFile { Fifo, DeviceNode, LinkToFifo, LinkToDeviceNode };
Q_DECLARE_METATYPE(SpecialFile)

// Makes one at path; false, with the system's reason in why, when the system refuses.
bool makeSpecialFile(SpecialFile kind, const QString &path, QString *why);
// True while path is still the kind of file makeSpecialFile made there.
bool isSpecialFile(SpecialFile kind, const QString &path);

// The column "kind" and one row per kind, for a data-driven test.
inline void addSpecialFileRows()
{
    QTest::addColumn<SpecialFile>("kind");
    QTest::newRow("named pipe") << SpecialFile::Fifo;
    QTest::newRow("device node") << SpecialFile::DeviceNode;
    QTest::newRow("link to a named pipe") << SpecialFile::LinkToFifo;
    QTest::newRow("link to a device node") << SpecialFile::LinkToDeviceNode;
}
