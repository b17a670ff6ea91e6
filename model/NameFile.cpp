#include "NameFile.h"

#include <QtCore/QIODevice>
#include <QtCore/QSaveFile>
#include <QtCore/QStringList>
#include <QtCore/QXmlStreamReader>
#include <QtCore/QXmlStreamWriter>

namespace {

// A name typed or pasted with control characters would make the whole file unreadable on the next
// start and lose every name stored after it; characters XML 1.0 cannot carry are left out.
QString xmlText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
            continue;
        }
        const ushort u = c.unicode();
        const bool allowed = u == 0x9 || u == 0xA || u == 0xD || (u >= 0x20 && u <= 0xD7FF)
            || (u >= 0xE000 && u <= 0xFFFD);
        if (allowed)
            out += c;
    }
    return out;
}

// A carriage return written as it is comes back as a line feed (XML normalises line ends), so it
// goes out as a character reference and the name reads back exactly as stored.
void writeText(QXmlStreamWriter &writer, const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('\r'));
    for (int i = 0; i < parts.size(); ++i) {
        if (i > 0)
            writer.writeEntityReference(QStringLiteral("#13"));
        if (!parts.at(i).isEmpty())
            writer.writeCharacters(parts.at(i));
    }
}

} // namespace

namespace NameFile {

Table read(QIODevice *device)
{
    Table table;
    if (!device->open(QIODevice::ReadOnly))
        return table;
    QXmlStreamReader reader(device);
    while (!reader.atEnd() && !reader.hasError()) {
        if (reader.readNext() != QXmlStreamReader::StartElement
            || reader.name() != QLatin1String("device"))
            continue;
        const QString serial = reader.attributes().value(QLatin1String("serial")).toString();
        const QString type = reader.attributes().value(QLatin1String("type")).toString();
        const QString name = reader.readElementText();
        if (!serial.isEmpty() && !type.isEmpty() && !name.isEmpty())
            table[type][serial] = name;
    }
    device->close();
    return table;
}

// An entry whose model or serial text holds characters XML cannot carry is left out: no chassis
// has such a key, but a file in an unusual encoding can hand the reader one (a lone surrogate),
// which the writer cannot encode and which would leave a broken document.
bool write(QIODevice *device, const Table &table)
{
    QXmlStreamWriter writer(device);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("devices"));
    for (auto model = table.cbegin(); model != table.cend(); ++model) {
        if (xmlText(model.key()) != model.key())
            continue;
        for (auto serial = model->cbegin(); serial != model->cend(); ++serial) {
            if (xmlText(serial.key()) != serial.key())
                continue;
            writer.writeStartElement(QStringLiteral("device"));
            writer.writeAttribute(QStringLiteral("type"), model.key());
            writer.writeAttribute(QStringLiteral("serial"), serial.key());
            writeText(writer, xmlText(serial.value()));
            writer.writeEndElement();
        }
    }
    writer.writeEndElement();
    return !writer.hasError();
}

bool save(const QString &fileName, const Table &table)
{
    QSaveFile file(fileName);
    // Where the folder does not let a new file be made beside the old one but the file itself may
    // be written, the names are written into it directly rather than lost; everywhere else the new
    // file replaces the old one whole.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (!write(&file, table)) {
        file.cancelWriting();
        file.commit();
        return false;
    }
    return file.commit();
}

} // namespace NameFile
