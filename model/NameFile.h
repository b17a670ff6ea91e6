#pragma once

#include <QtCore/QHash>
#include <QtCore/QString>

class QIODevice;

// The format of the chassis names file ("devices.xml"): a "devices" element with one "device"
// element per name, its attributes "type" (model name) and "serial" (serial number text).
namespace NameFile {

// model name -> serial number text -> chassis name
using Table = QHash<QString, QHash<QString, QString>>;

// Opens and closes the device. Every complete "device" element anywhere in the document counts;
// what follows a syntax error is lost.
Table read(QIODevice *device);

// Writes the document to a device open for writing; false when the writer reports an error.
bool write(QIODevice *device, const Table &table);

// Replaces the file only once the new one is complete. A file that cannot be written changes
// nothing; false then.
bool save(const QString &fileName, const Table &table);

} // namespace NameFile
