#pragma once

#include <QtCore/QObject>
#include <QtCore/QVector>

class QFont;
class QTableView;
class QWidget;

// Keeps the configuration table readable in the width the page gets (about 500 pixels in the
// default 1280 x 600 window beside the overviews): every header and every status is shown whole,
// wrapped at word boundaries, each column at least as wide as its longest word and the status
// column wide enough for every status in two lines; level names keep to one line and are elided
// only when the other columns leave no room (their tooltip holds the whole text); each row is as
// tall as its own texts and the width left over is shared out. Only when the columns do not
// fit does the table's font step down from the form's size, to 8 pt at least. Widths are measured
// over the whole vocabulary of statuses and level names, so the columns stay put while a chassis
// is polled.
class ConfigTableLayout : public QObject
{
    Q_OBJECT
public:
    // Installs a wrapping header on `table`, whose model must be a ConfigViewModel; owned by it.
    explicit ConfigTableLayout(QTableView *table);

    void update();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Measure
    {
        QVector<int> floor; // widest word of each column
        QVector<int> minimum; // the same with every status in at most two lines
        QVector<int> whole; // every cell text on one line (a status in two)
        QVector<int> preferred; // the header on one line as well
    };

    // The column's texts now, and with `withVocabulary` every text a poll can bring.
    QStringList cellTexts(int column, bool withVocabulary) const;
    Measure measure(const QFont &font) const;
    int wrappedHeight(const QFont &font, const QString &text, int width) const;
    void scheduleUpdate();
    // The row numbers keep the width they need at the form's size. A column that narrowed with
    // the font would give the cells the room the larger font needs, and near such a width the
    // layout would switch between the two sizes for ever.
    void fixRowNumbersWidth();

    QTableView *table;
    QWidget *viewport;
    const int formPointSize;
    bool updatePending = false;
    bool rowNumbersFixed = false;
};
