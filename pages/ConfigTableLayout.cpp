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

// The narrowest width that holds `text` in at most two lines broken at a space.
int twoLineWidth(const QFontMetrics &metrics, const QString &text)
{
    int best = metrics.horizontalAdvance(text);
    for (int at = text.indexOf(QLatin1Char(' ')); at >= 0;
         at = text.indexOf(QLatin1Char(' '), at + 1))
        best = std::min(best,
                        std::max(metrics.horizontalAdvance(text.left(at)),
                                 metrics.horizontalAdvance(text.mid(at + 1))));
    // Word wrapping as drawn measures a line with its own rounding: widen until it agrees.
    // Two lines as drawn (a font's leading can be negative: not twice the line spacing).
    const int twoLines
        = metrics.boundingRect(QRect(0, 0, 100000, 100000), 0, QStringLiteral("X\nX")).height();
    const int full = metrics.horizontalAdvance(text);
    while (best < full
           && metrics.boundingRect(QRect(0, 0, best, 100000), Qt::TextWordWrap, text).height()
               > twoLines)
        ++best;
    return best;
}

// Raises `widths` toward `targets` with up to `extra` pixels, each column in proportion to what it
// lacks; returns what is left.
int spread(QVector<int> &widths, const QVector<int> &targets, int extra)
{
    int wanted = 0;
    for (int column = 0; column < widths.size(); ++column)
        wanted += std::max(0, targets[column] - widths[column]);
    if (wanted == 0 || extra <= 0)
        return extra;
    if (wanted <= extra) {
        for (int column = 0; column < widths.size(); ++column)
            widths[column] = std::max(widths[column], targets[column]);
        return extra - wanted;
    }
    int given = 0;
    for (int column = 0; column < widths.size(); ++column) {
        const int share = extra * std::max(0, targets[column] - widths[column]) / wanted;
        widths[column] += share;
        given += share;
    }
    return extra - given;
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
        int floor = minimum;
        int preferred = widestLine(plainMetrics, header) + HeaderPadding;
        const QFontMetrics &metrics = isBold(column) ? boldMetrics : plainMetrics;
        const QStringList texts = cellTexts(column, true);
        int whole = minimum;
        for (const QString &text : texts) {
            // A status may take two lines, a level name is elided only when nothing else is
            // left, every other text keeps its words whole.
            if (column != ConfigViewModel::ScaleLevelColumn)
                floor = std::max(floor, widestWord(metrics, text) + CellPadding);
            if (column == ConfigViewModel::StatusColumn)
                minimum = std::max(minimum, twoLineWidth(metrics, text) + CellPadding);
            else if (column != ConfigViewModel::ScaleLevelColumn)
                minimum = std::max(minimum, widestWord(metrics, text) + CellPadding);
            const int oneLine = metrics.horizontalAdvance(text) + CellPadding;
            if (column != ConfigViewModel::StatusColumn)
                whole = std::max(whole, oneLine);
            preferred = std::max(preferred, oneLine);
        }
        measure.floor << floor;
        measure.minimum << minimum;
        measure.whole << std::max(whole, minimum);
        measure.preferred << std::max(preferred, whole);
    }
    return measure;
}

void ConfigTableLayout::fixRowNumbersWidth()
{
    const QAbstractItemModel *model = table->model();
    if (rowNumbersFixed || model->rowCount() == 0)
        return;
    // Measured at the form's size, whatever the font is now.
    QHeaderView *rows = table->verticalHeader();
    QFont formFont = rows->font();
    formFont.setPointSize(formPointSize);
    const QFontMetrics now(rows->font());
    const QFontMetrics form(formFont);
    int widestNow = 0;
    int widestForm = 0;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QString label = model->headerData(row, Qt::Vertical).toString();
        widestNow = std::max(widestNow, now.horizontalAdvance(label));
        widestForm = std::max(widestForm, form.horizontalAdvance(label));
    }
    rows->setFixedWidth(rows->sizeHint().width() - widestNow + widestForm);
    rowNumbersFixed = true;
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
    if (columns == 0)
        return;
    fixRowNumbersWidth();
    const int available = table->viewport()->width();
    if (available <= 0)
        return;

    // The largest size at which every text is shown whole; failing that, the largest at which
    // every word fits and only level names are elided.
    QFont font = table->font();
    Measure measured;
    int chosen = 0;
    for (int size = formPointSize; size >= SmallestPointSize && chosen == 0; --size) {
        font.setPointSize(size);
        if (sum(measure(font).whole) <= available)
            chosen = size;
    }
    for (int size = formPointSize; size >= SmallestPointSize && chosen == 0; --size) {
        font.setPointSize(size);
        if (sum(measure(font).minimum) <= available)
            chosen = size;
    }
    font.setPointSize(chosen == 0 ? SmallestPointSize : chosen);
    measured = measure(font);
    // Narrower still: a status may take more lines, its words stay whole.
    if (chosen == 0)
        measured.minimum = measured.floor;
    if (table->font() != font) {
        table->setFont(font);
        table->horizontalHeader()->setFont(font);
        table->verticalHeader()->setFont(font);
    }

    // Every column first gets its widest word (two lines for a status), then what it needs to show
    // its texts whole (level names unelided), then its header on one line; what is left after that
    // is shared in proportion.
    QVector<int> widths = measured.minimum;
    int extra = available - sum(widths);
    extra = spread(widths, measured.whole, extra);
    extra = spread(widths, measured.preferred, extra);
    if (extra > 0) {
        const int total = sum(widths);
        int given = 0;
        for (int column = 0; column < columns; ++column) {
            const int share = extra * widths[column] / total;
            widths[column] += share;
            given += share;
        }
        widths.last() += extra - given;
    }

    QFont bold = font;
    bold.setBold(true);
    int headerHeight = 0;
    for (int column = 0; column < columns; ++column) {
        table->horizontalHeader()->resizeSection(column, widths[column]);
        headerHeight
            = std::max(headerHeight,
                       wrappedHeight(font, model->headerData(column, Qt::Horizontal).toString(),
                                     widths[column] - HeaderMargins));
    }
    table->horizontalHeader()->setMinimumHeight(headerHeight + HeaderHeightPadding);

    // Each row is as tall as its own texts need: a status in two lines makes its row taller, not
    // every row (one tall row made all sixteen tall and left room for six of them).
    QHeaderView *rows = table->verticalHeader();
    const int oneLine = QFontMetrics(bold).lineSpacing();
    rows->setMinimumSectionSize(oneLine + RowPadding);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    for (int row = 0; row < model->rowCount(); ++row) {
        int height = oneLine;
        for (int column = 0; column < columns; ++column) {
            if (column == ConfigViewModel::ScaleLevelColumn)
                continue; // one line, elided when it must be
            const QString text = model->index(row, column).data().toString();
            if (text.isEmpty())
                continue;
            height = std::max(
                height,
                wrappedHeight(isBold(column) ? bold : font, text, widths[column] - CellMargins));
        }
        rows->resizeSection(row, height + RowPadding);
    }
}
