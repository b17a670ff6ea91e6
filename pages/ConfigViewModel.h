#pragma once

#include <QtCore/QAbstractTableModel>
#include <array>

class Device;
class Module;

// The sixteen slots of a chassis as a read-only table, read live from the Device and refreshed
// cell by cell from its modules' signals.
class ConfigViewModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column {
        TypeColumn,
        StatusColumn,
        FrequencyColumn,
        ChannelColumn,
        DiagnosticColumn,
        ScaleLevelColumn,
        SignalLevelColumn,
    };

    ConfigViewModel(Device *device, QObject *parent);

    void setLevelColumnShown(bool shown);
    // Follows the module now in its slot; connected to the device's moduleReplaced.
    void watchModule(Module *module);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QVariant displayText(const Module *module, int column) const;
    void refresh(int row, int firstColumn, int lastColumn, const QVector<int> &roles);

    Device *device;
    bool levelColumnShown = true;
    // The device reports every module again on each configuration; keep one set of connections
    // per row so a kept module is not followed twice.
    std::array<QList<QMetaObject::Connection>, 16> watches;
};
