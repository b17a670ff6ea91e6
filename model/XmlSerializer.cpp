/*
 * Writes a chassis' settings as XML and restores them. Writing sends the Get visitor through the
 * modules and turns each parameter into one element. Restoring works in two stages: the whole
 * document is first read into one parameter map per slot, and only then does the Set visitor carry
 * the maps to the modules. A file refused in the first stage therefore leaves the device
 * untouched, while problems with single values in the second stage appear only in the report.
 */
#include "XmlSerializer.h"

#include "Device.h"
#include "Get.h"
#include "Module.h"
#include "Set.h"

#include <QtCore/QXmlStreamReader>
#include <QtCore/QXmlStreamWriter>
#include <array>

namespace {

// In lower case, since restore lowers an element's name before comparing it with these.
const QString ConfigElement = QStringLiteral("config");
const QString ModuleElement = QStringLiteral("module");

} // namespace

QString XmlSerializer::filter() const
{
    return QStringLiteral("XML (*.") + suffix() + QLatin1Char(')');
}

QString XmlSerializer::suffix() const
{
    return QStringLiteral("xml");
}

bool XmlSerializer::write(QIODevice &file, const Device &device) const
{
    QXmlStreamWriter writer(&file);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(4);
    writer.writeStartDocument();
    writer.writeStartElement(ConfigElement);
    Get get;
    for (int slot = 0; slot < device.moduleCount(); ++slot) {
        Module *module = device.module(slot);
        // A stub has no settings to save. On restore its slot gets an empty map, which Set passes
        // over silently if the slot holds a stub then too.
        if (module->isStub())
            continue;
        writer.writeStartElement(ModuleElement);
        writer.writeAttribute(QStringLiteral("id"), QString::number(slot));
        writer.writeAttribute(QStringLiteral("type"),
                              QString::fromLatin1(module->metaObject()->className()));
        // Get is shared by all modules, so the previous module's parameters have to go first.
        get.clear();
        module->accept(get);
        const Get::Parameters &parameters = get.parameters();
        for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
            writer.writeTextElement(it.key(), it.value().toString());
        writer.writeEndElement();
    }
    // The document ends with the closing tag of "config".
    writer.writeEndElement();
    return !writer.hasError();
}

bool XmlSerializer::restore(QIODevice &file, Device &device, QString &result) const
{
    // In pieces: a backup of a few kilobytes needs no buffer of the largest size.
    QByteArray data;
    char piece[4096];
    qint64 count = 0;
    // Reading stops as soon as the limit is passed, so the data exceeds it by one piece of 4096
    // bytes at most. A read error ends the loop just like the end of the file, and what was read
    // so far is then parsed.
    while (data.size() <= MaxFileSize && (count = file.read(piece, sizeof piece)) > 0)
        data.append(piece, int(count));
    if (data.size() > MaxFileSize) {
        result = tr("Файл не является файлом резервной копии настроек");
        return false;
    }

    Set set;
    // The heading must be the first line: RestoreTrial drops the first line of the report unseen.
    set.addLine(tr("Отчет о восстановлении настроек:"));
    std::array<Set::Parameters, DeviceConfig::SlotCount> slotParameters;
    bool configSeen = false;

    QXmlStreamReader reader(data);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QString name = reader.name().toString().toLower();
        if (name == ConfigElement) {
            configSeen = true;
            continue;
        }
        if (name != ModuleElement)
            continue;
        const QXmlStreamAttributes attributes = reader.attributes();
        bool ok = false;
        const int id = attributes.value(QLatin1String("id")).toInt(&ok, 10);
        // The id becomes an array index below, so anything outside 0 to SlotCount - 1 has to be
        // turned away here. Only this element is lost; the rest of the file is still read.
        if (!ok || id < 0 || id >= DeviceConfig::SlotCount) {
            set.addLine(tr("Ошибка: неверный атрибут id (строка файла %1). Пропуск элемента.")
                            .arg(reader.lineNumber()));
            reader.skipCurrentElement();
            continue;
        }
        // Two elements with the same id share one map: a later value replaces an earlier one of
        // the same name, and the other values stay.
        Set::Parameters &parameters = slotParameters[id];
        parameters.insert(QStringLiteral("type"),
                          attributes.value(QLatin1String("type")).toString());
        while (!reader.atEnd()) {
            const QXmlStreamReader::TokenType token = reader.readNext();
            if (token == QXmlStreamReader::EndElement && reader.name() == ModuleElement)
                break;
            if (token == QXmlStreamReader::StartElement) {
                // Set looks names up in lower case, so the keys are stored that way.
                const QString key = reader.name().toString().toLower();
                // This reads on to the parameter's closing tag. An element nested inside a
                // parameter is an error for the reader, which ends both loops and refuses the
                // file.
                parameters.insert(key, reader.readElementText());
            }
        }
    }

    // The loops also end on an error, so this has to be asked before anything is applied. A file
    // cut off in the middle is caught here as well, even if all its complete modules were read.
    if (reader.hasError()) {
        result = tr("Ошибка разметки XML-файла: %1 (строка файла %2)")
                     .arg(reader.errorString())
                     .arg(reader.lineNumber());
        return false;
    }
    // Well-formed XML of some other kind gets this far and is told apart by the absent "config"
    // element.
    if (!configSeen) {
        result = tr("Файл не является файлом резервной копии настроек");
        return false;
    }
    // Every module is visited, including those absent from the file: their empty map makes Set
    // report that the settings were left as they are.
    for (int slot = 0; slot < device.moduleCount(); ++slot) {
        set.setParameters(slotParameters[slot]);
        device.module(slot)->accept(set);
    }
    result = set.report();
    // True means that the file was accepted, not that each value was; refused values are found in
    // the report alone.
    return true;
}
