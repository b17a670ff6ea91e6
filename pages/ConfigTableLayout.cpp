#include "ConfigTableLayout.h"

#include "ConfigViewModel.h"
#include "ModuleStatus.h"
#include "SingleLineDelegate.h"
#include "WrappingHeaderView.h"

#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QTableView>
#include <algorithm>
#include <limits>
#include <numeric>

namespace {

// A pixel or two wider, Windows' own UI font is 9 pt; this machine's fonts run wider.
constexpr int SmallestPointSize = 8;
// Room around a text: the delegate's and the header's own margins and the grid line, which the
// texts are wrapped within, and two pixels of air that keep a word from touching them.
constexpr int CellMargins = 7;
constexpr int HeaderMargins = 8;
constexpr int CellPadding = CellMargins + 2;
constexpr int HeaderPadding = HeaderMargins + 2;
constexpr int RowPadding = 6;
constexpr int HeaderHeightPadding = 8;

bool isBold(int column)
{
    return column == ConfigViewModel::StatusColumn || column >= ConfigViewModel::ScaleLevelColumn;
}

int widestWord(const QFontMetrics &metrics, const QString &text)
{
    int widest = 0;
    const QStringList words = QString(text)
                                  .replace(QLatin1Char('\n'), QLatin1Char(' '))
                                  .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &word : words)
        widest = std::max(widest, metrics.horizontalAdvance(word));
    return widest;
}

int widestLine(const QFontMetrics &metrics, const QString &text)
{
    int widest = 0;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

int sum(const QVector<int> &values)
{
    return std::accumulate(values.cbegin(), values.cend(), 0);
}

} // namespace

ConfigTableLayout::ConfigTableLayout(QTableView *table)
    : QObject(table)
    , table(table)
    , viewport(table->viewport())
    , formPointSize(table->font().pointSize())
{
    table->setHorizontalHeader(new WrappingHeaderView(Qt::Horizontal, table));
    table->setVerticalHeader(new WrappingHeaderView(Qt::Vertical, table));
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->horizontalHeader()->setStretchLastSection(false);
    // Level names, the longest texts, keep to one line and are elided (the cell's tooltip holds
    // the whole text): wrapped at their spaces, a narrow column broke them into three elided
    // lines, and rows of that height left room for a quarter of the slots.
    table->setItemDelegateForColumn(ConfigViewModel::ScaleLevelColumn,
                                    new SingleLineDelegate(table));
    viewport->installEventFilter(this);

    QAbstractItemModel *model = table->model();
    connect(model, &QAbstractItemModel::columnsInserted, this, &ConfigTableLayout::scheduleUpdate);
    connect(model, &QAbstractItemModel::columnsRemoved, this, &ConfigTableLayout::scheduleUpdate);
    connect(model, &QAbstractItemModel::modelReset, this, &ConfigTableLayout::scheduleUpdate);
    // Level texts, which change with nearly every poll, are measured over their vocabulary;
    // the others change with the configuration or a module's state.
    connect(model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &topLeft) {
        if (topLeft.column() < ConfigViewModel::ScaleLevelColumn)
            scheduleUpdate();
    });
    scheduleUpdate();
}

bool ConfigTableLayout::eventFilter(QObject *watched, QEvent *event)
{
    // Compared by address only: the viewport's last events come while the table is destroyed.
    if (watched == viewport && event->type() == QEvent::Resize)
        scheduleUpdate();
    return QObject::eventFilter(watched, event);
}

void ConfigTableLayout::scheduleUpdate()
{
    if (updatePending)
        return;
    updatePending = true;
    QTimer::singleShot(0, this, [this] {
        updatePending = false;
        update();
    });
}

QStringList ConfigTableLayout::cellTexts(int column, bool withVocabulary) const
{
    QStringList texts;
    const QAbstractItemModel *model = table->model();
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, column).data().toString();
    if (!withVocabulary)
        return texts;
    if (column == ConfigViewModel::StatusColumn) {
        texts << statusName(ModuleStatus());
        for (ModuleStatusFlag flag :
             {ModuleStatusFlag::LowSignal, ModuleStatusFlag::Replaced, ModuleStatusFlag::PllFailure,
              ModuleStatusFlag::NotResponding, ModuleStatusFlag::SlotFailure})
            texts << statusName(flag);
    } else if (column == ConfigViewModel::ScaleLevelColumn) {
        for (int level = 0; level <= 9; ++level)
            texts << signalLevelName(level);
    }
    return texts;
}

ConfigTableLayout::Measure ConfigTableLayout::measure(const QFont &font) const
{
    QFont bold = font;
    bold.setBold(true);
    const QFontMetrics plainMetrics(font);
    const QFontMetrics boldMetrics(bold);
    const QAbstractItemModel *model = table->model();
    Measure measure;
    for (int column = 0; column < model->columnCount(); ++column) {
        const QString header = model->headerData(column, Qt::Horizontal).toString();
        int minimum = widestWord(plainMetrics, header) + HeaderPadding;
        int preferred = widestLine(plainMetrics, header) + HeaderPadding;
        const QFontMetrics &metrics = isBold(column) ? boldMetrics : plainMetrics;
        const QStringList texts = cellTexts(column, true);
        for (const QString &text : texts) {
            if (column != ConfigViewModel::ScaleLevelColumn)
                minimum = std::max(minimum, widestWord(metrics, text) + CellPadding);
            preferred = std::max(preferred, metrics.horizontalAdvance(text) + CellPadding);
        }
        measure.minimum << minimum;
        measure.preferred << preferred;
    }
    return measure;
}

int ConfigTableLayout::wrappedHeight(const QFont &font, const QString &text, int width) const
{
    return QFontMetrics(font)
        .boundingRect(QRect(0, 0, std::max(width, 1), 100000), WrappingHeaderView::TextFlags, text)
        .height();
}

void ConfigTableLayout::update()
{
    const QAbstractItemModel *model = table->model();
    const int columns = model->columnCount();
    const int available = table->viewport()->width();
    if (columns == 0 || available <= 0)
        return;

    QFont font = table->font();
    Measure measured;
    for (int size = formPointSize; size >= SmallestPointSize; --size) {
        font.setPointSize(size);
        measured = measure(font);
        if (sum(measured.minimum) <= available)
            break;
    }
    if (table->font() != font) {
        table->setFont(font);
        table->horizontalHeader()->setFont(font);
        table->verticalHeader()->setFont(font);
    }

    // Every column gets its widest text on one line when it can, else its widest word and a share
    // of what is left in proportion to how much it would wrap.
    QVector<int> widths = measured.minimum;
    const int preferredTotal = sum(measured.preferred);
    if (preferredTotal <= available) {
        widths = measured.preferred;
        const int extra = available - preferredTotal;
        for (int column = 0; column < columns; ++column)
            widths[column] += extra * measured.preferred[column] / preferredTotal;
    } else if (sum(measured.minimum) < available) {
        const int extra = available - sum(measured.minimum);
        const int wanted = preferredTotal - sum(measured.minimum);
        for (int column = 0; column < columns; ++column)
            widths[column]
                += extra * (measured.preferred[column] - measured.minimum[column]) / wanted;
    }
    if (sum(widths) < available)
        widths.last() += available - sum(widths);

    QFont bold = font;
    bold.setBold(true);
    int headerHeight = 0;
    int rowHeight = QFontMetrics(bold).lineSpacing();
    for (int column = 0; column < columns; ++column) {
        table->horizontalHeader()->resizeSection(column, widths[column]);
        headerHeight
            = std::max(headerHeight,
                       wrappedHeight(font, model->headerData(column, Qt::Horizontal).toString(),
                                     widths[column] - HeaderMargins));
        if (column == ConfigViewModel::ScaleLevelColumn)
            continue; // one line, elided
        const QFont &cellFont = isBold(column) ? bold : font;
        // Rows are as tall as the statuses shown now need; an alarm that needs more lines than
        // "Норма" makes them taller when it comes.
        const QStringList texts = cellTexts(column, false);
        for (const QString &text : texts)
            rowHeight
                = std::max(rowHeight, wrappedHeight(cellFont, text, widths[column] - CellMargins));
    }
    table->horizontalHeader()->setMinimumHeight(headerHeight + HeaderHeightPadding);

    QHeaderView *rows = table->verticalHeader();
    rows->setMinimumSectionSize(rowHeight + RowPadding);
    // Stretched rows grow with a larger minimum but do not shrink by themselves when it falls
    // again: rows made tall once (a status that wrapped while the chassis was read) stayed so,
    // and the table showed a quarter of its slots.
    if (rows->count() > 0 && rows->sectionResizeMode(0) == QHeaderView::Stretch)
        rows->resizeSections(QHeaderView::Stretch);
}
