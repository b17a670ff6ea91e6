/*
 * Writes a small alarm history to log files in a temporary folder, opens the alarm history view on
 * it and compares what the table shows with expected rows. The writer made afresh before each test
 * supplies both the entries and the log object the view reads. The view reads the files while the
 * event loop runs, so the tests wait until loading ends before they check rows. Entries written
 * after that are checked without waiting.
 */
#include "../model/HistoryLogWriter.h"
#include "AlarmHistoryFilter.h"
#include "AlarmHistoryModel.h"
#include "AlarmHistoryView.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QHelpEvent>
#include <QtTest/QtTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTableView>
#include <QtWidgets/QToolTip>

namespace {

QDateTime at(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

// The bit of slot n in an error mask: Slot(2) is 4, Slot(9) is 512. Masks of several slots are
// combined with |.
constexpr quint16 Slot(int n)
{
    return quint16(1u << n);
}

// The rows as the table shows them: time, slot, type, event, return.
QStringList rows(const QTableView *table)
{
    // Read through the table's own model, so the rows come in the order and selection the operator
    // sees.
    QStringList out;
    const QAbstractItemModel *model = table->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model->columnCount(); ++column)
            cells << model->index(row, column).data().toString();
        out << cells.join(QStringLiteral(" | "));
    }
    return out;
}

} // namespace

class TestAlarmHistoryView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void listsAlarmsNewestFirst();
    void filterAndPeriod_data();
    void filterAndPeriod();
    void followsTheLogWhileAndAfterReading();
    void cutCellsHaveTheirTextAsTooltip();
    void chassisNameOnOneLineWhereItFits_data();
    void chassisNameOnOneLineWhereItFits();

private:
    // Two days of alarms; the second run of the program is still running.
    void writeTwoDays();

    // Declared before the writer and so destroyed after it: the log is closed before its folder is
    // removed.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<HistoryLogWriter> writer;
};

void TestAlarmHistoryView::init()
{
    // Qt Test calls this before each test function and each data row, so entries added by one row
    // never reach the next.
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    writer = std::make_unique<HistoryLogWriter>(dir->path());
}

void TestAlarmHistoryView::writeTwoDays()
{
    // Each errors() call gives the whole state at that time, as three masks: low signal, no
    // answer, PLL failure. A bit that is gone ends its alarm: the zeros at 09:30 end slot 2's.
    // Slot 5's bit is set at the end of the first run and again in the second, which makes one
    // lasting alarm, not two.
    HistoryLogWriter &w = *writer;
    w.session(at("01.06.2025 08:00:00"));
    w.errors(at("01.06.2025 09:00:00"), Slot(2), 0, 0);
    w.errors(at("01.06.2025 09:30:00"), 0, 0, 0);
    w.errors(at("01.06.2025 10:00:00"), 0, Slot(5), 0);
    // Drops the first run's log object, so a view has to take its pointer after this method has
    // run.
    w.log.reset();
    w.session(at("08.06.2025 08:00:00"));
    w.errors(at("08.06.2025 08:10:00"), 0, Slot(5), Slot(9));
}

void TestAlarmHistoryView::listsAlarmsNewestFirst()
{
    writeTwoDays();
    AlarmHistoryView view(writer->log.get(), writer->serialText());
    view.resize(900, 400);
    view.show();
    QTRY_VERIFY(!view.model()->isLoading());
    // 0 stands for no time limit. The entries have fixed dates and this test sets no clock, so a
    // limited period would depend on the day it runs.
    view.periodBox()->setCurrentIndex(view.periodBox()->findData(0));
    QCOMPARE(rows(view.table()),
             (QStringList {
                 "08.06.2025 08:10:00 | 9 | Vomar-X | Авария ФАПЧ | продолжается",
                 "01.06.2025 10:00:00 | 5 | Vomar-X | Не отвечает | продолжается",
                 "01.06.2025 09:00:00 | 2 | Vomar-X | Низкий уровень сигнала | 01.06.2025 09:30:00",
             }));
    QCOMPARE(view.table()->model()->headerData(4, Qt::Horizontal).toString(),
             QStringLiteral("Возврат к норме"));
}

void TestAlarmHistoryView::filterAndPeriod_data()
{
    QTest::addColumn<bool>("activeOnly");
    QTest::addColumn<int>("days");
    QTest::addColumn<QStringList>("slots");
    // Slot 2's alarm ended a week ago, slot 5's this morning; slot 9's lasts.
    QTest::newRow("everything") << false << 0 << QStringList {"9", "5", "2"};
    QTest::newRow("только активные") << true << 0 << QStringList {"9"};
    // The period goes by when an alarm lasted, not by when it was raised. With the clock at 12:00
    // on 8 June, slot 5's alarm, raised on 1 June but ended at 09:00 on 8 June, falls in the last
    // day; slot 2's, ended on 1 June, does not.
    QTest::newRow("the last day") << false << 1 << QStringList {"9", "5"};
    QTest::newRow("the last month") << false << 31 << QStringList {"9", "5", "2"};
    QTest::newRow("только активные, the last day") << true << 1 << QStringList {"9"};
}

void TestAlarmHistoryView::filterAndPeriod()
{
    QFETCH(bool, activeOnly);
    QFETCH(int, days);
    QFETCH(QStringList, slots);
    writeTwoDays();
    // Slot 5's bit is missing here, which ends its alarm; slot 9's stays set.
    writer->errors(at("08.06.2025 09:00:00"), 0, 0, Slot(9));
    AlarmHistoryView view(writer->log.get(), writer->serialText());
    view.filter()->setClock([] { return at("08.06.2025 12:00:00"); });
    view.show();
    QTRY_VERIFY(!view.model()->isLoading());
    view.activeOnlyBox()->setChecked(activeOnly);
    view.periodBox()->setCurrentIndex(view.periodBox()->findData(days));
    QStringList shown;
    for (int row = 0; row < view.table()->model()->rowCount(); ++row)
        shown << view.table()->model()->index(row, AlarmHistoryModel::SlotColumn).data().toString();
    QCOMPARE(shown, slots);
}

// Entries written while the files are read are applied once, after them; later ones at once.
void TestAlarmHistoryView::followsTheLogWhileAndAfterReading()
{
    writeTwoDays();
    AlarmHistoryView view(writer->log.get(), writer->serialText());
    view.periodBox()->setCurrentIndex(view.periodBox()->findData(0));
    view.show();
    // Written before the event loop has run the reading to its end. Only slot 2 is new, as slots 5
    // and 9 go on, so three rows become four; an entry lost or applied twice would show here.
    writer->errors(at("08.06.2025 11:00:00"), Slot(2), Slot(5), Slot(9));
    QTRY_VERIFY(!view.model()->isLoading());
    QCOMPARE(view.table()->model()->rowCount(), 4);
    QCOMPARE(view.table()->model()->index(0, AlarmHistoryModel::StateColumn).data().toString(),
             QStringLiteral("Низкий уровень сигнала"));

    writer->errors(at("08.06.2025 11:05:00"), 0, Slot(5), Slot(9));
    QCOMPARE(view.table()->model()->rowCount(), 4);
    QCOMPARE(view.table()->model()->index(0, AlarmHistoryModel::EndedColumn).data().toString(),
             QStringLiteral("08.06.2025 11:05:00"));
    // An alarm that comes back after its end gets a row of its own; the ended one stays as it was.
    writer->errors(at("08.06.2025 11:06:00"), Slot(2), Slot(5), Slot(9));
    QCOMPARE(view.table()->model()->rowCount(), 5);
    QCOMPARE(view.table()->model()->index(0, AlarmHistoryModel::RaisedColumn).data().toString(),
             QStringLiteral("08.06.2025 11:06:00"));

    view.activeOnlyBox()->setChecked(true);
    // Slots 2, 5 and 9 are active; both ended alarms of slot 2 are left out.
    QCOMPARE(view.table()->model()->rowCount(), 3);
}

// In a narrow window the event's and the return's texts are elided; hovering shows them whole.
void TestAlarmHistoryView::cutCellsHaveTheirTextAsTooltip()
{
    writeTwoDays();
    AlarmHistoryView view(writer->log.get(), writer->serialText());
    view.resize(560, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTRY_VERIFY(!view.model()->isLoading());
    view.periodBox()->setCurrentIndex(view.periodBox()->findData(0));
    QTableView *table = view.table();
    // Row 2 is the oldest of the three alarms, slot 2's.
    const QModelIndex cell = table->model()->index(2, AlarmHistoryModel::StateColumn);
    const QString text = cell.data().toString();
    QCOMPARE(text, QStringLiteral("Низкий уровень сигнала"));
    // Narrow enough for the cell to be cut, whatever the system's font.
    const int full = table->fontMetrics().horizontalAdvance(text);
    // The first step keeps 560, the next ones go down by 40 to 240 at the least. Events are
    // processed after each resize so that the cell's rectangle follows the new width.
    for (int width = 560; width >= 240 && table->visualRect(cell).width() >= full; width -= 40) {
        view.resize(width, 300);
        QCoreApplication::processEvents();
    }
    const QRect rect = table->visualRect(cell);
    QVERIFY2(rect.width() < full, qPrintable(QString::number(rect.width())));
    // The position is in the viewport's coordinates, as the view looks up the cell under it; the
    // event therefore goes to the viewport, not to the table.
    QHelpEvent help(QEvent::ToolTip, rect.center(), table->viewport()->mapToGlobal(rect.center()));
    QCoreApplication::sendEvent(table->viewport(), &help);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), text);
}

void TestAlarmHistoryView::chassisNameOnOneLineWhereItFits_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("1280 px") << 1280;
    QTest::newRow("1920 px") << 1920;
}

void TestAlarmHistoryView::chassisNameOnOneLineWhereItFits()
{
    QFETCH(int, width);
    writeTwoDays();
    AlarmHistoryView view(writer->log.get(), writer->serialText());
    const QString title = QStringLiteral("Аппаратная 2, стойка 4 (PSN000012345)");
    view.setChassis(title);
    view.resize(width, 500);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    auto *chassis = view.findChild<QLabel *>(QStringLiteral("alarmHistoryChassis"));
    QVERIFY(chassis);
    QCOMPARE(chassis->text(), title);
    // A wrapped title would take at least two line spacings. The width is checked too, since a
    // title cut off on one line would pass the height check alone.
    QVERIFY2(chassis->height() < 2 * chassis->fontMetrics().lineSpacing(),
             qPrintable(QString::number(chassis->height())));
    QVERIFY(chassis->width() >= chassis->fontMetrics().horizontalAdvance(title));
}

QTEST_MAIN(TestAlarmHistoryView)
#include "tst_alarmhistoryview.moc"
