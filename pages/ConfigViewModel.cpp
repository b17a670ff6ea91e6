/*
 * Turns the modules of a Device into table cells without keeping copies of their values: data()
 * asks the device for the slot's module on each call and displayText() words the value.
 * watchModule() ties a module's signals to refresh(), which tells the views which cells to read
 * again, so a row follows its module's changes only once that module has been passed there. The
 * last column can be hidden, and columnCount() sets the limit for both data() and the refreshes.
 */
#include "ConfigViewModel.h"

#include "Device.h"
#include "Module.h"
#include "ModuleStatus.h"
#include "SlotState.h"

#include <QtGui/QBrush>
#include <QtGui/QFont>

namespace {

constexpr int RowCount = 16;
const QColor ErrorColour(QStringLiteral("#CC0000"));
const QColor NormalColour(QStringLiteral("#09A504"));
const QColor LevelColour(QStringLiteral("#3A6AB4"));
const QColor EmptyColour(QStringLiteral("#808080"));

// A slot that shows itself empty has no badge.
bool showsEmpty(const Module *module)
{
    return SlotState::showsEmpty(*module);
}

QFont boldFont()
{
    QFont font;
    font.setBold(true);
    return font;
}

} // namespace

ConfigViewModel::ConfigViewModel(Device *device, QObject *parent)
    : QAbstractTableModel(parent)
    , device(device)
{ }

void ConfigViewModel::setLevelColumnShown(bool shown)
{
    // Announcing an insertion or removal that does not happen would leave the views with a wrong
    // column count, so a repeated call stops here.
    if (shown == levelColumnShown)
        return;
    if (shown) {
        // The flag has to change between the begin and end calls, because columnCount() is derived
        // from it and views compare the state before and after. Being the last column, it shifts
        // no other index.
        beginInsertColumns(QModelIndex(), SignalLevelColumn, SignalLevelColumn);
        levelColumnShown = true;
        endInsertColumns();
    } else {
        beginRemoveColumns(QModelIndex(), SignalLevelColumn, SignalLevelColumn);
        levelColumnShown = false;
        endRemoveColumns();
    }
}

int ConfigViewModel::rowCount(const QModelIndex &parent) const
{
    // A table has no child rows, so a valid parent gets 0.
    return parent.isValid() ? 0 : RowCount;
}

int ConfigViewModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    // The enum value doubles as the count of the columns before it: 6 when hidden, 7 when shown.
    return levelColumnShown ? SignalLevelColumn + 1 : SignalLevelColumn;
}

QVariant ConfigViewModel::displayText(const Module *module, int column) const
{
    switch (column) {
    case TypeColumn:
        return module->name();
    case StatusColumn:
        return SlotState::text(*module);
    case FrequencyColumn:
        // The value is held in thousandths of the MHz named in the header: 471250 becomes
        // "471.25".
        return QString::number(module->frequency() / 1000.0, 'f', 2);
    case ChannelColumn:
        return module->channel().isEmpty() ? QStringLiteral("-") : module->channel();
    case DiagnosticColumn:
        return module->diagnostic() ? tr("Вкл") : tr("Выкл");
    case ScaleLevelColumn:
        return signalLevelName(module->scaleLevel());
    case SignalLevelColumn:
        return module->hasSignalLevel() ? QString::number(module->signalLevel())
                                        : QStringLiteral("-");
    }
    return {};
}

QVariant ConfigViewModel::data(const QModelIndex &index, int role) const
{
    // Asking columnCount() rather than a constant makes the hidden level column answer nothing.
    if (!index.isValid() || index.row() >= RowCount || index.column() >= columnCount())
        return {};
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    // A tooltip repeats the cell's text, so a text elided in a narrow column can still be read
    // whole.
    if (role == Qt::ToolTipRole)
        role = Qt::DisplayRole;

    const Module *module = device->module(index.row());
    const int column = index.column();
    if (column == TypeColumn)
        return role == Qt::DisplayRole ? displayText(module, column) : QVariant();
    if (column == StatusColumn) {
        switch (role) {
        case Qt::DisplayRole:
            return displayText(module, column);
        case Qt::FontRole:
            return boldFont();
        case Qt::BackgroundRole:
            if (showsEmpty(module))
                return {};
            return QBrush(module->hasErrors() ? ErrorColour : NormalColour);
        case Qt::ForegroundRole:
            return QBrush(showsEmpty(module) ? EmptyColour : QColor(Qt::white));
        default:
            return {};
        }
    }
    // A stub has only a type and a status, both answered above; its remaining cells stay blank.
    if (module->isStub())
        return {};
    if (role == Qt::DisplayRole)
        return displayText(module, column);
    if (column >= ScaleLevelColumn) {
        if (role == Qt::FontRole)
            return boldFont();
        if (role == Qt::ForegroundRole)
            return QBrush(LevelColour);
    }
    return {};
}

QVariant ConfigViewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Vertical) {
        // From slot 10 on the hexadecimal digit is added: 9 stays "9", 10 becomes "10/A" and 15
        // becomes "15/F".
        if (section < 10)
            return QString::number(section);
        return QStringLiteral("%1/%2").arg(section).arg(QString::number(section, 16).toUpper());
    }
    switch (section) {
    case TypeColumn:
        return tr("Тип");
    case StatusColumn:
        return tr("Состояние");
    case FrequencyColumn:
        return tr("Частота, МГц");
    case ChannelColumn:
        return tr("Канал");
    case DiagnosticColumn:
        return tr("Диагностика");
    case ScaleLevelColumn:
        return tr("Оценка уровня\nсигнала");
    case SignalLevelColumn:
        return tr("Уровень сигнала,\nдБмкВ");
    default:
        return QAbstractTableModel::headerData(section, orientation, role);
    }
}

// One announcement per cell: a view repaints its whole viewport for a range of cells, and the level
// cells of a live chassis change on nearly every poll.
void ConfigViewModel::refresh(int row, int firstColumn, int lastColumn, const QVector<int> &roles)
{
    for (int column = firstColumn; column <= lastColumn; ++column)
        Q_EMIT dataChanged(index(row, column), index(row, column), roles);
}

void ConfigViewModel::watchModule(Module *module)
{
    // The slot number serves as both the table row and the index into `watches`, so it must lie in
    // 0 to 15.
    const int row = module->slot();
    const QVector<int> text {Qt::DisplayRole, Qt::ToolTipRole};
    auto &connections = watches[size_t(row)];
    for (const auto &connection : qAsConst(connections))
        disconnect(connection);
    // Each lambda copies `row` and `text`, which are locals of this call. The last column of the
    // level refresh is computed when the signal arrives, so a column hidden since then is left
    // out.
    connections = {
        connect(module, &Module::channelChanged, this,
                [=] { refresh(row, ChannelColumn, ChannelColumn, text); }),
        connect(module, &Module::frequencyChanged, this,
                [=] { refresh(row, FrequencyColumn, FrequencyColumn, text); }),
        connect(module, &Module::diagnosticChanged, this,
                [=] { refresh(row, DiagnosticColumn, DiagnosticColumn, text); }),
        connect(module, &Module::signalLevelChanged, this,
                [=] { refresh(row, ScaleLevelColumn, columnCount() - 1, text); }),
        connect(module, &Module::errorsChanged, this,
                [=] {
                    refresh(row, StatusColumn, StatusColumn,
                            {Qt::DisplayRole, Qt::ToolTipRole, Qt::BackgroundRole});
                }),
    };
    // The module now in the slot may differ from the previous one in every value, so the whole row
    // is announced. The badge colour needs its own call because `text` does not include the
    // background role.
    refresh(row, TypeColumn, columnCount() - 1, text);
    refresh(row, StatusColumn, StatusColumn, {Qt::BackgroundRole});
}
