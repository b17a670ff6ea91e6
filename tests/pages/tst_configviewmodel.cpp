/*
 * Checks the texts, colours, fonts and change signals that ConfigViewModel derives from a Device,
 * without any view. Each test builds its own Table, which joins a device to a model and loads the
 * mixed configuration, so no state passes from one test to the next. Input goes in through the
 * device (setConfig, setErrors, setSignalLevels); results are read back through the model's roles
 * or caught by a QSignalSpy. Expected values are partly literals and partly taken from the
 * device's modules, which ties the cells to the modules they show.
 */
#include "ConfigViewModel.h"
#include "Device.h"
#include "Module.h"
#include "ModuleFabric.h"

#include <QtGui/QBrush>
#include <QtGui/QFont>
#include <QtTest/QtTest>
#include <memory>

namespace {

enum Type : quint8 { Empty = 0, Vomar = 1, VomarX = 2, VomarR = 3, Unknown = 9 };

// Slots 0-3 hold a Vomar at 49.75 MHz, a Vomar-X at 862 MHz, a Vomar-R and a module of unknown
// type; the rest are empty.
DeviceConfig mixedConfig()
{
    // Slots 4 to 15 keep their default state, which the tests expect to be shown as empty.
    DeviceConfig config;
    // The two arrays run in parallel by slot, so a new entry is needed in both, along with a
    // higher loop bound. Frequencies are in kHz: 49750 appears in the table as "49.75" MHz.
    const quint8 types[] = {Vomar, VomarX, VomarR, Unknown};
    const quint32 frequencies[] = {49750, 862000, 100000, 500000};
    for (int slot = 0; slot < 4; ++slot) {
        config.slots[slot].setModuleType(types[slot]);
        config.slots[slot].setFrequency(frequencies[slot]);
        config.slots[slot].setModulePresent(true);
    }
    // Slot 1 alone differs here, so that rows 0 and 1 cover both texts of the diagnostics column.
    config.slots[1].setDiagnosticOff(true);
    return config;
}

// The page wires the model this way: the device's module reports reach watchModule.
struct Table
{
    explicit Table(SearchDevice::DeviceType model)
        : device(std::make_shared<ModuleFabric>(), model)
        , table(&device, nullptr)
    {
        // Connected before setConfig, so that a moduleReplaced sent while the configuration is
        // applied already reaches watchModule.
        QObject::connect(&device, &Device::moduleReplaced, &table, &ConfigViewModel::watchModule);
        table.setLevelColumnShown(model == SearchDevice::TarselX);
        device.setConfig(mixedConfig());
    }
    QString text(int row, int column) const
    {
        // An invalid QVariant turns into an empty string, so an expected "" also matches a cell
        // that has no data.
        return table.data(table.index(row, column)).toString();
    }
    // The device is declared before the model because the model is built with its address; it is
    // also destroyed after it.
    Device device;
    ConfigViewModel table;
};

} // namespace

class TestConfigViewModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QtTest calls a slot ending in _data first, then runs the test of the same name once for each
    // row it added.
    void shape_data();
    void shape();
    void cells_data();
    void cells();
    void everyCellCentredWithTooltipOfItsText();
    void statusBadgeFollowsErrors();
    void statusCellOfEachKindOfSlot_data();
    void statusCellOfEachKindOfSlot();
    void levelCellsFollowLevels();
    void levelColumnSwitchIsAnnounced();
};

void TestConfigViewModel::shape_data()
{
    QTest::addColumn<SearchDevice::DeviceType>("model");
    QTest::addColumn<QStringList>("headers");
    const QStringList six {"Тип",   "Состояние",   "Частота, МГц",
                           "Канал", "Диагностика", "Оценка уровня\nсигнала"};
    QTest::newRow("Tarsel: six columns") << SearchDevice::Tarsel << six;
    // The list is copied before the seventh header is appended, since operator<< changes the list
    // it is applied to.
    QTest::newRow("Tarsel-X: seven columns")
        << SearchDevice::TarselX << (QStringList(six) << "Уровень сигнала,\nдБмкВ");
}

void TestConfigViewModel::shape()
{
    QFETCH(SearchDevice::DeviceType, model);
    QFETCH(QStringList, headers);
    Table t(model);
    QCOMPARE(t.table.rowCount(), 16);
    QCOMPARE(t.table.columnCount(), headers.size());
    // The table is flat: asked about a valid parent, the model must report no children.
    QCOMPARE(t.table.rowCount(t.table.index(0, 0)), 0);
    QCOMPARE(t.table.columnCount(t.table.index(0, 0)), 0);
    QStringList shown;
    for (int column = 0; column < headers.size(); ++column)
        shown << t.table.headerData(column, Qt::Horizontal).toString();
    QCOMPARE(shown, headers);
    QStringList rows;
    for (int row = 0; row < 16; ++row)
        rows << t.table.headerData(row, Qt::Vertical).toString();
    // From slot 10 on, the row header also carries the slot number as a hexadecimal digit: 10/A to
    // 15/F.
    QCOMPARE(rows,
             QStringList({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10/A", "11/B", "12/C",
                          "13/D", "14/E", "15/F"}));
}

void TestConfigViewModel::cells_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("Vomar at 49.75 MHz without a dBuV level")
        << 0 << QStringList {"Vomar", "Норма", "49.75", "*", "Вкл", "*", "-"};
    QTest::newRow("Vomar-X at 862 MHz with diagnostics off")
        << 1 << QStringList {"Vomar-X", "Норма", "862.00", "*", "Выкл", "*", "*"};
    // Slot 3 does have a frequency of 500000 set; the blank cell shows that the model leaves it
    // out for an unknown type.
    QTest::newRow("unknown module shows type and status only")
        << 3 << QStringList {"Неизвестный", "Норма", "", "", "", "", ""};
    QTest::newRow("empty slot shows type and status only")
        << 9 << QStringList {"-", "Пусто", "", "", "", "", ""};
}

// "*" stands for a text taken from the module itself (channel names, level names).
void TestConfigViewModel::cells()
{
    QFETCH(int, row);
    QFETCH(QStringList, texts);
    Table t(SearchDevice::TarselX);
    const Module *module = t.device.module(row);
    for (int column = 0; column < texts.size(); ++column) {
        QString expected = texts.at(column);
        // The rows use "*" at columns 3, 5 and 6, so the last branch serves the signal level. An
        // unnamed channel is expected as "-".
        if (expected == QLatin1String("*")) {
            if (column == ConfigViewModel::ChannelColumn)
                expected = module->channel().isEmpty() ? QStringLiteral("-") : module->channel();
            else if (column == ConfigViewModel::ScaleLevelColumn)
                expected = signalLevelName(module->scaleLevel());
            else
                expected = QString::number(module->signalLevel());
        }
        QCOMPARE(t.text(row, column), expected);
    }
    // Holds for empty slots too: in row 9 the module's own name must be the "-" expected above.
    QCOMPARE(t.text(row, ConfigViewModel::TypeColumn), module->name());
}

void TestConfigViewModel::everyCellCentredWithTooltipOfItsText()
{
    Table t(SearchDevice::TarselX);
    for (int row = 0; row < 16; ++row) {
        for (int column = 0; column < t.table.columnCount(); ++column) {
            const QModelIndex index = t.table.index(row, column);
            QCOMPARE(index.data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
            // Compared as QVariants, so a blank cell must return the same value for both roles.
            QCOMPARE(index.data(Qt::ToolTipRole), index.data(Qt::DisplayRole));
        }
        QCOMPARE(t.table.headerData(row, Qt::Vertical, Qt::TextAlignmentRole).toInt(),
                 int(Qt::AlignCenter));
    }
    // Rows run from 0 to 15, so 16 is the first one out of range.
    QVERIFY(!t.table.index(16, 0).isValid());
    QCOMPARE(t.table.data(QModelIndex()), QVariant());
}

void TestConfigViewModel::statusBadgeFollowsErrors()
{
    Table t(SearchDevice::TarselX);
    const QModelIndex status = t.table.index(1, ConfigViewModel::StatusColumn);
    QCOMPARE(status.data(Qt::BackgroundRole).value<QBrush>().color(), QColor("#09A504"));
    QCOMPARE(status.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::white));
    QVERIFY(status.data(Qt::FontRole).value<QFont>().bold());

    // Created after the configuration is loaded, so it records just the changes that follow.
    QSignalSpy changed(&t.table, &QAbstractItemModel::dataChanged);
    // Bit n of a mask stands for slot n: 0x0002 is bit 1, the slot whose status cell is watched.
    t.device.setErrors(0, 0x0002, 0);
    QCOMPARE(status.data(Qt::BackgroundRole).value<QBrush>().color(), QColor("#CC0000"));
    QCOMPARE(status.data().toString(), statusName(t.device.module(1)->status()));
    QVERIFY(!changed.isEmpty());
    // The status cell must be the last one announced, with the background among its roles;
    // announcing another cell after it would fail here.
    const auto last = changed.last();
    QCOMPARE(last.at(0).toModelIndex(), status);
    QVERIFY(last.at(2).value<QVector<int>>().contains(Qt::BackgroundRole));

    // The error is not latched: clearing the masks brings the first colour back.
    t.device.setErrors(0, 0, 0);
    QCOMPARE(status.data(Qt::BackgroundRole).value<QBrush>().color(), QColor("#09A504"));
}

void TestConfigViewModel::statusCellOfEachKindOfSlot_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("background"); // empty: none
    QTest::addColumn<QString>("foreground");
    // Colours are in lower case because QColor::name() returns them that way.
    QTest::newRow("module") << 1 << "Норма"
                            << "#09a504"
                            << "#ffffff";
    QTest::newRow("unknown module") << 3 << "Норма"
                                    << "#09a504"
                                    << "#ffffff";
    QTest::newRow("empty slot") << 9 << "Пусто"
                                << ""
                                << "#808080";
}

// An empty slot is not shown as a module in order.
void TestConfigViewModel::statusCellOfEachKindOfSlot()
{
    QFETCH(int, row);
    QFETCH(QString, text);
    QFETCH(QString, background);
    QFETCH(QString, foreground);
    Table t(SearchDevice::TarselX);
    const QModelIndex status = t.table.index(row, ConfigViewModel::StatusColumn);
    QCOMPARE(status.data().toString(), text);
    const QVariant brush = status.data(Qt::BackgroundRole);
    // An invalid variant would convert to a default brush, whose colour is black, so a missing
    // background is told apart first.
    QCOMPARE(brush.isValid() ? brush.value<QBrush>().color().name() : QString(), background);
    QCOMPARE(status.data(Qt::ForegroundRole).value<QBrush>().color().name(), foreground);
}

void TestConfigViewModel::levelCellsFollowLevels()
{
    Table t(SearchDevice::TarselX);
    QSignalSpy changed(&t.table, &QAbstractItemModel::dataChanged);
    quint8 levels[16] = {};
    // The cell does not show this raw number: 70 for the Vomar-X in slot 1 is expected as "76",
    // with the name of level 4.
    levels[1] = 70;
    t.device.setSignalLevels(levels);
    QCOMPARE(t.text(1, ConfigViewModel::SignalLevelColumn), QStringLiteral("76"));
    QCOMPARE(t.text(1, ConfigViewModel::ScaleLevelColumn), signalLevelName(4));
    const QModelIndex level = t.table.index(1, ConfigViewModel::SignalLevelColumn);
    QCOMPARE(level.data(Qt::ForegroundRole).value<QBrush>().color(), QColor("#3A6AB4"));
    // Each level cell is announced on its own, so a view repaints just those cells.
    QList<QModelIndex> announced;
    // Equal corners mean that a signal covers one cell. qAsConst keeps the loop from detaching the
    // spy's list.
    for (const auto &signal : qAsConst(changed)) {
        QCOMPARE(signal.at(0).toModelIndex(), signal.at(1).toModelIndex());
        announced << signal.at(0).toModelIndex();
    }
    QVERIFY(announced.contains(t.table.index(1, ConfigViewModel::ScaleLevelColumn)));
    QVERIFY(announced.contains(level));
}

void TestConfigViewModel::levelColumnSwitchIsAnnounced()
{
    Table t(SearchDevice::TarselX);
    QSignalSpy removed(&t.table, &QAbstractItemModel::columnsRemoved);
    QSignalSpy inserted(&t.table, &QAbstractItemModel::columnsInserted);
    // The Tarsel-X table starts with the column shown, so the first call removes it and the
    // repeated one must send nothing.
    t.table.setLevelColumnShown(false);
    t.table.setLevelColumnShown(false);
    QCOMPARE(removed.count(), 1);
    // The arguments are parent, first and last; the removed column is the seventh, index 6.
    QCOMPARE(removed.first().at(1).toInt(), 6);
    QCOMPARE(t.table.columnCount(), 6);
    t.table.setLevelColumnShown(true);
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(t.table.columnCount(), 7);
}

// The test class has Q_OBJECT in a .cpp file, so its moc output has to be included after the class
// definition.
QTEST_MAIN(TestConfigViewModel)
#include "tst_configviewmodel.moc"
