#include "NameRepository.h"

#include "NameFile.h"

#include <QtCore/QFile>
#include <QtCore/QSet>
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
    // The numbering starts at 1 in every run, while the names given in earlier runs stay: a
    // number whose name any chassis holds already is skipped, so that no two chassis are named
    // alike by the program.
    QSet<QString> taken;
    for (const auto &modelNames : qAsConst(table)) {
        for (const QString &name : modelNames)
            taken.insert(name);
    }
    QString generated;
    do
        generated = tr("Новое устройство #%1").arg(nextNumber++);
    while (taken.contains(generated));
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
    pendingSave = std::async(std::launch::async, saveNames, file->fileName(), table);
    dirty = false;
}
