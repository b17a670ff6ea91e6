/*
 * Turns a chassis' event logs into table rows. A thread started by load fills a separate reader;
 * when it finishes, adopt moves that reader in and replays the entries addEntry held back, and
 * from then on entries go straight to apply. The thread writes only to that separate reader, so
 * the model needs no lock. Records are kept oldest first while rows run newest first, so recordAt
 * and apply mirror their indices through the shown count.
 */
#include "AlarmHistoryModel.h"

#include "EventLogTexts.h"
#include "ModuleStatus.h"

#include <QtCore/QFileInfo>
#include <QtCore/QThread>
#include <QtGui/QBrush>
#include <QtGui/QColor>
#include <QtGui/QFont>

namespace {

QString stamp(const QDateTime &time)
{
    return time.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

// An alarm's state as the log wrote it, in the program's language.
QString shownState(const QString &logged)
{
    if (logged == EventLogTexts::chassisLost())
        return EventLogTexts::shownChassisLost();
    return shownStatusName(logged);
}

} // namespace

AlarmHistoryModel::AlarmHistoryModel(QObject *parent)
    : QAbstractTableModel(parent)
{ }

// The reading thread is bounded in what it reads; it is waited for rather than left running.
AlarmHistoryModel::~AlarmHistoryModel()
{
    // The thread is a child of the model, and destroying a QThread that is still running is fatal
    // in Qt.
    if (loader)
        loader->wait();
}

void AlarmHistoryModel::load(const QString &directory, const QString &serial,
                             const QString &openFile, qint64 byteBound)
{
    if (loader)
        return;
    // Written on the GUI thread and flushed after every entry: this is exactly what is in the file
    // now, and every later entry arrives through addEntry.
    const qint64 openSize = openFile.isEmpty() ? 0 : QFileInfo(openFile).size();
    loading = std::make_shared<AlarmHistoryReader>();
    // The worker's lambda copies this local pointer, so it shares ownership of the reader and
    // touches no member of the model.
    auto result = loading;
    loader = QThread::create([=] {
        *result = AlarmHistoryReader::fromFiles(directory, serial, openFile, openSize, byteBound);
    });
    loader->setParent(this);
    connect(loader, &QThread::finished, this, [this] {
        loader->deleteLater();
        // Cleared before adopt, so that slots run by its reset and loaded signals already find
        // isLoading() false. The lambda runs on the model's own thread, after the worker has
        // finished writing.
        loader = nullptr;
        adopt(std::move(*loading));
        loading.reset();
    });
    loader->start(QThread::LowPriority);
}

void AlarmHistoryModel::adopt(AlarmHistoryReader loadedReader)
{
    beginResetModel();
    reader = std::move(loadedReader);
    shown = reader.records().size();
    endResetModel();
    // Replayed in order of arrival, after the reset has ended, because each entry announces its
    // own row changes.
    const auto pending = std::exchange(waiting, {});
    for (const auto &entry : pending)
        apply(entry.first, entry.second);
    Q_EMIT loaded();
}

void AlarmHistoryModel::setRecordBound(int bound)
{
    // At least 1, so that trimming leaves the newest record in place. A lowered bound takes effect
    // when the next entry is applied.
    recordBound = std::max(1, bound);
}

void AlarmHistoryModel::addEntry(const QDateTime &when, const QString &message)
{
    if (loader)
        waiting.push_back({when, message});
    else
        apply(when, message);
}

void AlarmHistoryModel::apply(const QDateTime &when, const QString &message)
{
    // A new record is row 0; rows of records that ended are refreshed.
    const AlarmHistoryReader::Change change = reader.add(when, message);
    if (change.added >= 0) {
        beginInsertRows(QModelIndex(), 0, 0);
        shown = reader.records().size();
        endInsertRows();
    }
    for (int index : change.ended) {
        // Index 0 is the oldest record: with 5 shown, index 4 is row 0 and index 1 is row 3. This
        // has to come after the insertion, which raises the count, and before the trimming, which
        // shifts the indices.
        const int row = shown - 1 - index;
        Q_EMIT dataChanged(this->index(row, 0), this->index(row, ColumnCount - 1));
    }
    const int excess = shown - recordBound;
    if (excess > 0) {
        // The oldest records are the bottom rows: with 1003 shown and a bound of 1000, rows 1000
        // to 1002 go.
        beginRemoveRows(QModelIndex(), shown - excess, shown - 1);
        reader.dropOldest(excess);
        shown = reader.records().size();
        endRemoveRows();
    }
}

const AlarmRecord &AlarmHistoryModel::recordAt(int row) const
{
    return reader.records()[shown - 1 - row];
}

int AlarmHistoryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : shown;
}

int AlarmHistoryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant AlarmHistoryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const AlarmRecord &record = recordAt(index.row());
    switch (role) {
    // The three custom roles ignore the column, which lets the filter ask column 0 for them.
    case ActiveRole:
        return record.isActive();
    case RaisedRole:
        return record.raised;
    case EndedRole:
        return record.ended;
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case Qt::ForegroundRole:
        // The state is red while the alarm lasts and blue once it has ended; the last column is
        // coloured only while the alarm lasts.
        if (index.column() == StateColumn || (index.column() == EndedColumn && record.isActive()))
            return QBrush(
                QColor(record.isActive() ? QStringLiteral("#CC0000") : QStringLiteral("#3A6AB4")));
        return {};
    case Qt::FontRole:
        if (record.isActive()) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        break;
    default:
        return {};
    }
    switch (index.column()) {
    case RaisedColumn:
        return stamp(record.raised);
    case SlotColumn:
        // An alarm of the chassis itself: it stopped answering.
        return record.slot == AlarmRecord::ChassisSlot ? tr("шасси") : QString::number(record.slot);
    // The log keeps its texts in one language; the table shows them in the program's.
    case TypeColumn:
        return EventLogTexts::shownModuleType(record.type);
    case StateColumn:
        return shownState(record.state);
    case EndedColumn:
        if (record.isActive())
            return tr("продолжается");
        // A bare time when no other state took over; otherwise the state that replaced this one is
        // named after the time.
        if (record.endedBy.isEmpty())
            return stamp(record.ended);
        return tr("%1, сменилась: %2").arg(stamp(record.ended), shownState(record.endedBy));
    default:
        return {};
    }
}

QVariant AlarmHistoryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case RaisedColumn:
        return tr("Время");
    case SlotColumn:
        return tr("Слот");
    case TypeColumn:
        return tr("Тип модуля");
    case StateColumn:
        return tr("Событие");
    case EndedColumn:
        return tr("Возврат к норме");
    default:
        return {};
    }
}
