#pragma once

#include "PortCatalog.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QVector>
#include <functional>
#include <mutex>

// A port catalog the test changes while the search runs: a chassis plugged in on a new path.
class ChangingCatalog : public PortCatalog
{
public:
    explicit ChangingCatalog(const QStringList &paths);
    QStringList ports() const override;
    void add(const QString &path);

private:
    mutable std::mutex mutex;
    QStringList paths;
};

// CPU time of the whole process (every thread, also those that ended) against the wall clock,
// from construction on. A thread that spins takes every slice the machine gives it; a process
// that only waits takes a few per cent of one core at most.
class CpuWindow
{
public:
    CpuWindow();
    qint64 cpuMs() const;
    qint64 wallMs() const { return wall.elapsed(); }
    // CPU time as a share of one core.
    double share() const;
    QString describe() const;

private:
    qint64 cpuStartNs;
    QElapsedTimer wall;
};

// Installed on a settings page: counts the outcomes of exchanges the page receives (the
// transactions' signals arrive as queued calls in the page's thread) and notes how many requests
// the chassis had received by each of them.
class OutcomeClock : public QObject
{
public:
    explicit OutcomeClock(std::function<int()> requestCount);
    int count() const { return requests.size(); }
    int requestsAt(int outcome) const { return requests.at(outcome); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<int()> requestCount;
    QVector<int> requests;
};

// The lines of all event log files under `directory`/logs, file by file in name order.
QStringList logLines(const QString &directory);
// model name -> serial text -> name, as "devices.xml" in `directory` stores them.
QHash<QString, QHash<QString, QString>> storedNames(const QString &directory);
