#pragma once

#include "AlarmHistoryReader.h"

#include <QtCore/QAbstractTableModel>
#include <QtCore/QVector>
#include <memory>

class QThread;

// A chassis' alarms, newest first: read from its daily event logs on a thread of its own, then
// following the log's entries as they are written. Entries that come while the files are read
// wait and are applied after them, so nothing is counted twice or lost.
class AlarmHistoryModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { RaisedColumn, SlotColumn, TypeColumn, StateColumn, EndedColumn, ColumnCount };
    enum Role {
        ActiveRole = Qt::UserRole, // bool
        RaisedRole, // QDateTime
        EndedRole, // QDateTime, invalid while active
    };

    explicit AlarmHistoryModel(QObject *parent = nullptr);
    ~AlarmHistoryModel() override;

    // Reads the files in the background (see AlarmHistoryReader::fromFiles); `openFile` is the
    // file the event log writes to now, read as far as it is written at this call.
    void load(const QString &directory, const QString &serial, const QString &openFile,
              qint64 byteBound = AlarmHistoryReader::DefaultByteBound);
    bool isLoading() const { return loader != nullptr; }
    // Connected to EventLog::written.
    void addEntry(const QDateTime &when, const QString &message);
    void setRecordBound(int bound);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    void loaded();

private:
    void adopt(AlarmHistoryReader loadedReader);
    void apply(const QDateTime &when, const QString &message);
    const AlarmRecord &recordAt(int row) const;

    AlarmHistoryReader reader;
    QThread *loader = nullptr;
    std::shared_ptr<AlarmHistoryReader> loading;
    QVector<QPair<QDateTime, QString>> waiting;
    // The records the views know of: a record the reader has just added is announced before it
    // is counted, so rows map to records through this count.
    int shown = 0;
    int recordBound = AlarmHistoryReader::DefaultRecordBound;
};
