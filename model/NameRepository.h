#pragma once

#include "NameFile.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <future>

class QFile;
class QTimer;

// Remembers the names the operator gives to chassis, by model name and serial number text, in an
// XML file. The file is read in the background from construction on and written in the background
// 5 s after the last of a burst of edits; only one file operation runs at a time.
class NameRepository : public QObject
{
    Q_DECLARE_TR_FUNCTIONS(NameRepository)
public:
    // model name -> serial number text -> chassis name
    using NameTable = NameFile::Table;

    // Takes the file ("devices.xml" in the working directory) as its child.
    explicit NameRepository(QFile *file, QObject *parent = nullptr);
    // Writes pending changes before it goes.
    ~NameRepository() override;

    // The stored name, or a newly generated one that is stored from then on.
    QString name(const QString &model, const QString &serial);
    void setName(const QString &model, const QString &serial, const QString &name);

private:
    void ensureLoaded();
    void save();

    QFile *file;
    QTimer *saveTimer;
    NameTable table;
    std::future<NameTable> pendingLoad;
    std::future<void> pendingSave;
    int nextNumber = 1;
    bool loaded = false;
    bool dirty = false;
};
