#include "ConfigTableLayout.h"
#include "ConfigViewModel.h"
#include "Device.h"
#include "Module.h"
#include "ModuleFabric.h"
#include "ModuleType.h"

#include <QtTest/QtTest>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTableView>
#include <memory>

namespace {

// A Vomar-X in every slot, and in slot 9 one that does not respond.
DeviceConfig fullConfig()
{
    DeviceConfig config;
    for (auto &slot : config.slots) {
        slot.setModuleType(quint8(ModuleType::VomarX));
        slot.setFrequency(862000);
        slot.setModulePresent(true);
    }
    config.slots[9].setNotResponding(true);
    return config;
}

// Counts the resizes of a widget.
class ResizeCounter : public QObject
{
public:
    explicit ResizeCounter(QWidget *watched) { watched->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            ++count;
        return false;
    }
};

QStringList words(const QString &text)
{
    return QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')).split(QLatin1Char(' '));
}

} // namespace

// The table as the settings page builds it, in the width the page gets: every header word and
// every status word must fit its column, with no horizontal scrolling.
class TestConfigTableLayout : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everythingFits_data();
    void everythingFits();
    void rowsShrinkBackToOneLine();
    void eachRowTakesItsOwnHeight_data();
    void eachRowTakesItsOwnHeight();
    void settlesAtEveryWidth_data();
    void settlesAtEveryWidth();
};

void TestConfigTableLayout::everythingFits_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("keepsFormFont");
    // About 550 pixels are left for the table in the 1280 x 600 window beside the overviews.
    QTest::newRow("Tarsel-X at the default window size")
        << int(SearchDevice::TarselX) << 555 << false;
    QTest::newRow("Tarsel at the default window size") << int(SearchDevice::Tarsel) << 555 << false;
    QTest::newRow("Tarsel-X in a roomy window") << int(SearchDevice::TarselX) << 1100 << true;
}

void TestConfigTableLayout::everythingFits()
{
    QFETCH(int, model);
    QFETCH(int, width);
    QFETCH(bool, keepsFormFont);
    Device device(std::make_shared<ModuleFabric>(), SearchDevice::DeviceType(model));
    QTableView table;
    QFont form = table.font();
    form.setPointSize(12);
    table.setFont(form);
    auto *tableModel = new ConfigViewModel(&device, &table);
    connect(&device, &Device::moduleReplaced, tableModel, &ConfigViewModel::watchModule);
    table.setModel(tableModel);
    new ConfigTableLayout(&table);
    table.verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    tableModel->setLevelColumnShown(model == SearchDevice::TarselX);
    device.setConfig(fullConfig());
    table.resize(width, 400);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));

    QHeaderView *header = table.horizontalHeader();
    QTRY_VERIFY(header->length() > 0 && header->length() <= table.viewport()->width());
    QVERIFY(!table.horizontalScrollBar()->isVisible());
    QCOMPARE(table.font().pointSize() == 12, keepsFormFont);
    QVERIFY(table.font().pointSize() >= 8);

    const QFontMetrics headerMetrics(header->font());
    QFont bold = table.font();
    bold.setBold(true);
    const QFontMetrics statusMetrics(bold);
    for (int column = 0; column < tableModel->columnCount(); ++column) {
        const QString title = tableModel->headerData(column, Qt::Horizontal).toString();
        for (const QString &word : words(title))
            QVERIFY2(headerMetrics.horizontalAdvance(word) <= header->sectionSize(column) - 8,
                     qPrintable(word));
        // The whole title fits the header's height once wrapped.
        const QRect wrapped = headerMetrics.boundingRect(
            QRect(0, 0, header->sectionSize(column) - 8, 1000), Qt::TextWordWrap, title);
        QVERIFY2(wrapped.height() <= header->height(), qPrintable(title));
    }
    const int statusWidth = header->sectionSize(ConfigViewModel::StatusColumn) - 7;
    for (int row = 0; row < 16; ++row) {
        const QString status
            = tableModel->index(row, ConfigViewModel::StatusColumn).data().toString();
        const QRect wrapped
            = statusMetrics.boundingRect(QRect(0, 0, statusWidth, 1000), Qt::TextWordWrap, status);
        QVERIFY2(wrapped.width() <= statusWidth, qPrintable(status));
        QVERIFY2(wrapped.height() <= table.rowHeight(row), qPrintable(status));
    }
    QCOMPARE(tableModel->index(9, ConfigViewModel::StatusColumn).data().toString(),
             QStringLiteral("Не отвечает"));
}

// A status that wraps makes every row taller while it lasts; once it is gone the rows are one line
// again and as many of them are shown as the height allows. Level names never wrap.
void TestConfigTableLayout::rowsShrinkBackToOneLine()
{
    Device device(std::make_shared<ModuleFabric>(), SearchDevice::TarselX);
    QTableView table;
    QFont form = table.font();
    form.setPointSize(12);
    table.setFont(form);
    auto *tableModel = new ConfigViewModel(&device, &table);
    connect(&device, &Device::moduleReplaced, tableModel, &ConfigViewModel::watchModule);
    table.setModel(tableModel);
    new ConfigTableLayout(&table);
    table.verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    device.setConfig(fullConfig());
    device.setErrors(0, 0, 0);
    table.resize(555, 330);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    QTRY_VERIFY(table.horizontalHeader()->length() > 0);

    // Rows are one line of text high (less than two).
    QTest::qWait(50);
    QFont bold = table.font();
    bold.setBold(true);
    const int line = QFontMetrics(bold).lineSpacing();
    const int before = table.rowHeight(0);
    QVERIFY2(before < 2 * line + 6, qPrintable(QString::number(before)));

    device.setErrors(0x0001, 0, 0); // "Низкий уровень сигнала" needs more than one line
    QTRY_VERIFY(table.rowHeight(0) > before);
    device.setErrors(0, 0, 0);
    QTRY_COMPARE(table.rowHeight(0), before);
    QVERIFY(qAbs(table.rowHeight(15) - before) <= 1);

    // Level names are drawn on one line, elided: a cell never asks for a second.
    QStyleOptionViewItem option;
    option.initFrom(&table);
    option.font = bold;
    option.features |= QStyleOptionViewItem::WrapText;
    option.rect = QRect(0, 0, 40, 200);
    const QModelIndex level = tableModel->index(0, ConfigViewModel::ScaleLevelColumn);
    QAbstractItemDelegate *delegate
        = table.itemDelegateForColumn(ConfigViewModel::ScaleLevelColumn);
    QVERIFY(delegate);
    QVERIFY(delegate->sizeHint(option, level).height() < 2 * QFontMetrics(bold).lineSpacing());
}

void TestConfigTableLayout::eachRowTakesItsOwnHeight_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("narrow: a status in two lines") << 430;
    QTest::newRow("the page's width beside one overview") << 555;
}

// Every state at once, in widths where the longest status wraps: it makes its own row taller,
// never the others.
void TestConfigTableLayout::eachRowTakesItsOwnHeight()
{
    QFETCH(int, width);
    Device device(std::make_shared<ModuleFabric>(), SearchDevice::TarselX);
    QTableView table;
    QFont form = table.font();
    form.setPointSize(12);
    table.setFont(form);
    auto *tableModel = new ConfigViewModel(&device, &table);
    connect(&device, &Device::moduleReplaced, tableModel, &ConfigViewModel::watchModule);
    table.setModel(tableModel);
    new ConfigTableLayout(&table);
    DeviceConfig config = fullConfig();
    config.slots[3].setSlotFailure(true);
    config.slots[4].setModuleReplaced(true);
    config.slots[6] = SlotConfig();
    device.setConfig(config);
    device.setErrors(0x0001, 0, 0x0004); // slot 0 low signal, slot 2 PLL failure
    table.resize(width, 400);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    QTRY_VERIFY(table.horizontalHeader()->length() > 0);
    QTest::qWait(50);

    QFont bold = table.font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    const int statusWidth
        = table.horizontalHeader()->sectionSize(ConfigViewModel::StatusColumn) - 7;
    int twoLineRows = 0;
    for (int row = 0; row < 16; ++row) {
        const QString status
            = tableModel->index(row, ConfigViewModel::StatusColumn).data().toString();
        const int lines
            = metrics.boundingRect(QRect(0, 0, statusWidth, 1000), Qt::TextWordWrap, status)
                  .height()
            / metrics.lineSpacing();
        QVERIFY2(lines * metrics.lineSpacing() <= table.rowHeight(row), qPrintable(status));
        if (lines == 1)
            QVERIFY2(table.rowHeight(row) < 2 * metrics.lineSpacing(),
                     qPrintable(QStringLiteral("row %1 (%2): %3 px")
                                    .arg(row)
                                    .arg(status)
                                    .arg(table.rowHeight(row))));
        else
            ++twoLineRows;
    }
    // The longest status wraps, which is what is tested.
    QVERIFY(twoLineRows > 0);
}

void TestConfigTableLayout::settlesAtEveryWidth_data()
{
    QTest::addColumn<int>("model");
    QTest::newRow("Tarsel-X") << int(SearchDevice::TarselX);
    QTest::newRow("Tarsel") << int(SearchDevice::Tarsel);
}

// Near a width where the font steps down, a smaller font narrows the row numbers' column and so
// gives the cells the room the larger font needs: the layout must settle there all the same, not
// switch between the two sizes for ever.
void TestConfigTableLayout::settlesAtEveryWidth()
{
    QFETCH(int, model);
    Device device(std::make_shared<ModuleFabric>(), SearchDevice::DeviceType(model));
    QTableView table;
    QFont form = table.font();
    form.setPointSize(12);
    table.setFont(form);
    auto *tableModel = new ConfigViewModel(&device, &table);
    connect(&device, &Device::moduleReplaced, tableModel, &ConfigViewModel::watchModule);
    table.setModel(tableModel);
    new ConfigTableLayout(&table);
    tableModel->setLevelColumnShown(model == SearchDevice::TarselX);
    device.setConfig(fullConfig());
    table.resize(400, 300);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    const ResizeCounter resizes(table.viewport());
    QStringList unsettled;
    for (int width = 400; width <= 1100; width += 1) {
        table.resize(width, 300);
        for (int turn = 0; turn < 10; ++turn)
            QCoreApplication::processEvents();
        const int before = resizes.count;
        for (int turn = 0; turn < 10; ++turn)
            QCoreApplication::processEvents();
        if (resizes.count != before)
            unsettled << QString::number(width);
    }
    QVERIFY2(unsettled.isEmpty(), qPrintable(unsettled.join(QLatin1Char(' '))));
}

QTEST_MAIN(TestConfigTableLayout)
#include "tst_configtablelayout.moc"
