#include "NameRepository.h"

#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <QtCore/QTimer>
#include <QtCore/QXmlStreamReader>
#include <QtCore/QXmlStreamWriter>

namespace {

constexpr int SaveDelayMs = 5000;

// Every "device" element anywhere in the document counts; what follows a syntax error is lost.
NameRepository::NameTable readNames(QIODevice *device)
{
    NameRepository::NameTable table;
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

// The new file replaces the old one only once it is complete, so an interrupted write never costs
// the names already stored. A file that cannot be written changes nothing.
void writeNames(const QString &fileName, const NameRepository::NameTable &table)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return;
    QXmlStreamWriter writer(&file);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("devices"));
    for (auto model = table.cbegin(); model != table.cend(); ++model) {
        for (auto serial = model->cbegin(); serial != model->cend(); ++serial) {
            writer.writeStartElement(QStringLiteral("device"));
            writer.writeAttribute(QStringLiteral("type"), model.key());
            writer.writeAttribute(QStringLiteral("serial"), serial.key());
            writer.writeCharacters(xmlText(serial.value()));
            writer.writeEndElement();
        }
    }
    writer.writeEndElement();
    if (writer.hasError())
        file.cancelWriting();
    file.commit();
}

} // namespace

NameRepository::NameRepository(QFile *file, QObject *parent)
    : QObject(parent)
    , file(file)
    , saveTimer(new QTimer(this))
{
    file->setParent(this);
    saveTimer->setSingleShot(true);
    saveTimer->setInterval(SaveDelayMs);
    connect(saveTimer, &QTimer::timeout, this, &NameRepository::save);
    pendingLoad = std::async(std::launch::async, readNames, file);
}

NameRepository::~NameRepository()
{
    saveTimer->stop();
    if (pendingSave.valid())
        pendingSave.wait();
    if (dirty)
        writeNames(file->fileName(), table);
    if (pendingLoad.valid())
        pendingLoad.wait();
}

QString NameRepository::name(const QString &model, const QString &serial)
{
    ensureLoaded();
    QHash<QString, QString> &names = table[model];
    const auto stored = names.constFind(serial);
    if (stored != names.cend())
        return *stored;
    const QString generated = tr("Новое устройство #%1").arg(nextNumber++);
    names.insert(serial, generated);
    dirty = true;
    return generated;
}

QString NameRepository::storedName(const QString &model, const QString &serial)
{
    ensureLoaded();
    return table.value(model).value(serial);
}

void NameRepository::setName(const QString &model, const QString &serial, const QString &name)
{
    ensureLoaded();
    QHash<QString, QString> &names = table[model];
    const auto stored = names.constFind(serial);
    if (stored != names.cend() && *stored == name)
        return;
    names.insert(serial, name);
    dirty = true;
    saveTimer->start();
}

void NameRepository::ensureLoaded()
{
    if (loaded)
        return;
    table = pendingLoad.get();
    loaded = true;
}

void NameRepository::save()
{
    // The read was awaited by the edit that started the timer; only a previous write can be
    // running.
    if (pendingSave.valid())
        pendingSave.wait();
    pendingSave = std::async(std::launch::async, writeNames, file->fileName(), table);
    dirty = false;
}
