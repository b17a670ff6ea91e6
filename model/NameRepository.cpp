#include "NameRepository.h"

#include "NameFile.h"

#include <QtCore/QFile>
#include <QtCore/QTimer>

namespace {

constexpr int SaveDelayMs = 5000;

void saveNames(const QString &fileName, const NameRepository::NameTable &table)
{
    NameFile::save(fileName, table);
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
    pendingLoad = std::async(std::launch::async, NameFile::read, file);
}

NameRepository::~NameRepository()
{
    saveTimer->stop();
    if (pendingSave.valid())
        pendingSave.wait();
    if (dirty)
        saveNames(file->fileName(), table);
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
    pendingSave = std::async(std::launch::async, saveNames, file->fileName(), table);
    dirty = false;
}
