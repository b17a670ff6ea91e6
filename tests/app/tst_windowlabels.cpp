#include "ConfigViewModel.h"
#include "EventLog.h"
#include "Language.h"
#include "MainWindow.h"
#include "MiniView.h"
#include "PortCatalog.h"
#include "ProgramTestMain.h"
#include "SettingsView.h"
#include "SimulatedChassis.h"
#include "StartUp.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableView>
#include <memory>
#include <vector>

namespace {

using Chassis = std::unique_ptr<Sim::SimulatedChassis>;

// A chassis with a module in every state a slot can report: low signal, not responding, PLL
// failure, slot failure, replaced, normal; the demo's empty slots stay empty.
Chassis chassisInEveryState(Sim::Model model, quint32 serial)
{
    auto chassis = std::make_unique<Sim::SimulatedChassis>(Sim::ChassisSetup::demo(model));
    chassis->setLiving(false);
    chassis->setSerialNumber(serial);
    chassis->setThreshold(0, 0x7F);
    chassis->setSignalLevel(0, 0);
    chassis->setNotResponding(1, true);
    chassis->setPllFailure(2, true);
    chassis->setSlotFailure(3, true);
    chassis->setModuleReplaced(5, true);
    return chassis;
}

QString describe(const QWidget *widget, const QString &text, const QSize &has, const QSize &needs)
{
    return QStringLiteral("%1 \"%2\": %3x%4, needs %5x%6")
        .arg(widget->objectName(), text)
        .arg(has.width())
        .arg(has.height())
        .arg(needs.width())
        .arg(needs.height());
}

// Every shown text of `root` that is not shown whole: a label or button narrower or lower than
// its text, or reaching out of the window.
QString rectText(const QRect &rect)
{
    return QStringLiteral("%1x%2+%3+%4")
        .arg(rect.width())
        .arg(rect.height())
        .arg(rect.x())
        .arg(rect.y());
}

QStringList clippedTexts(QWidget *root)
{
    QStringList clipped;
    const QRect window = root->window()->rect();
    for (QLabel *label : root->findChildren<QLabel *>()) {
        if (!label->isVisible() || label->text().isEmpty())
            continue;
        const QSize needs = label->wordWrap() ? QSize(0, label->heightForWidth(label->width()))
                                              : label->minimumSizeHint();
        if (label->width() < needs.width() || label->height() < needs.height())
            clipped << describe(label, label->text(), label->size(), needs);
        else if (!window.contains(QRect(label->mapTo(root->window(), QPoint()), label->size())))
            clipped << describe(label, label->text(), label->size(), QSize()) + " out of sight";
    }
    for (QAbstractButton *button : root->findChildren<QAbstractButton *>()) {
        if (!button->isVisible() || button->text().isEmpty())
            continue;
        const QSize needs = button->minimumSizeHint();
        if (button->width() < needs.width() || button->height() < needs.height())
            clipped << describe(button, button->text(), button->size(), needs);
    }
    return clipped;
}

} // namespace

// The window under a real display server, as an operator sees it: at its default (and smallest)
// size and taller, with one and with four chassis whose modules are in every state, no label,
// button or status is cut, and the table gives each row the height of its own texts.
class TestWindowLabels : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void noOpenGlDriverOnX();
    void nothingClipped_data();
    void nothingClipped();
    void alarmOutOfTheTablesSightIsNamed_data();
    void alarmOutOfTheTablesSightIsNamed();
    void longNameBesideTheBadge_data();
    void longNameBesideTheBadge();
};

void TestWindowLabels::initTestCase()
{
    StartUp::setIdentity();
}

// The window never draws with OpenGL: on X it must not load a GL driver, whose allocations would
// stay in the process (and which the program's start-up keeps out).
void TestWindowLabels::noOpenGlDriverOnX()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("only on an X server");
    QTemporaryDir logs;
    QVERIFY(logs.isValid());
    EventLog::setDefaultBaseDirectory(logs.path());
    {
        MainWindow window(PortCatalog::fixed({}));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    EventLog::setDefaultBaseDirectory(QString());
    QFile maps(QStringLiteral("/proc/self/maps"));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    QVERIFY2(!mapped.contains("libGLX_mesa") && !mapped.contains("_dri.so"),
             "a GL driver was loaded");
}

void TestWindowLabels::nothingClipped_data()
{
    QTest::addColumn<QString>("models"); // x: Tarsel-X, t: Tarsel
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("language");
    QTest::newRow("Tarsel-X at 1280 x 600") << "x" << QSize(1280, 600) << "ru";
    QTest::newRow("Tarsel at 1280 x 600") << "t" << QSize(1280, 600) << "ru";
    QTest::newRow("four chassis at 1280 x 600") << "xtxt" << QSize(1280, 600) << "ru";
    QTest::newRow("four chassis at 1280 x 800") << "xtxt" << QSize(1280, 800) << "ru";
    // English words are longer or shorter: the same room holds them.
    QTest::newRow("Tarsel-X at 1280 x 600 in English") << "x" << QSize(1280, 600) << "en";
    QTest::newRow("Tarsel at 1280 x 600 in English") << "t" << QSize(1280, 600) << "en";
    QTest::newRow("four chassis at 1280 x 800 in English") << "xtxt" << QSize(1280, 800) << "en";
}

void TestWindowLabels::nothingClipped()
{
    QFETCH(QString, models);
    QFETCH(QSize, size);
    QFETCH(QString, language);
    QVERIFY(Language::install(language, qApp));
    const auto russianAgain = qScopeGuard([] { Language::install(QStringLiteral("ru"), qApp); });
    QTemporaryDir dir;
    QVERIFY(QDir::setCurrent(dir.path()));
    EventLog::setDefaultBaseDirectory(dir.path());
    std::vector<Chassis> chassis;
    QStringList ports;
    for (int i = 0; i < models.size(); ++i) {
        chassis.push_back(chassisInEveryState(models.at(i) == QLatin1Char('x') ? Sim::Model::TarselX
                                                                               : Sim::Model::Tarsel,
                                              quint32(100 + i)));
        ports << chassis.back()->slavePath();
    }
    {
        MainWindow window(PortCatalog::fixed(ports));
        window.resize(size);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *tabs = window.findChild<QTabWidget *>(QStringLiteral("tabs"));
        QTRY_COMPARE_WITH_TIMEOUT(tabs->count(), models.size(), 4000 * models.size());
        QCOMPARE(window.size(), size);

        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            auto *page = qobject_cast<SettingsView *>(tabs->widget(i));
            auto *table = page->findChild<QTableView *>(QStringLiteral("configTable"));
            QAbstractItemModel *model = table->model();
            // Every state the model reports (a Tarsel has no PLL and no level alarms).
            const bool tarselX = page->device.model() == SearchDevice::TarselX;
            const auto statuses = [model] {
                QSet<QString> shown;
                for (int row = 0; row < 16; ++row)
                    shown << model->index(row, ConfigViewModel::StatusColumn).data().toString();
                return shown;
            };
            QTRY_VERIFY2_WITH_TIMEOUT(statuses().size() >= (tarselX ? 7 : 3),
                                      qPrintable(QStringList(statuses().values()).join(", ")),
                                      5000);
            // An unsaved edit shows its line.
            page->changeControlModule(page->device.controlModule() == 1 ? 2 : 1);
            QTest::qWait(50); // the layout settles in the next turns of the event loop

            // Until the layout has settled (a late badge or status change re-lays the row out).
            QTRY_VERIFY2_WITH_TIMEOUT(clippedTexts(&window).isEmpty(),
                                      qPrintable(clippedTexts(&window).join(QLatin1Char('\n'))),
                                      2000);

            // Every status whole in its cell; each row as tall as its own texts: a one-line row
            // stays one line while another row needs two.
            QFont bold = table->font();
            bold.setBold(true);
            const QFontMetrics metrics(bold);
            const int statusWidth
                = table->horizontalHeader()->sectionSize(ConfigViewModel::StatusColumn) - 7;
            // Line heights as drawn (a font's leading can be negative).
            const auto linesHigh = [&metrics](int lines) {
                return metrics
                    .boundingRect(QRect(0, 0, 100000, 100000), 0,
                                  lines == 1 ? QStringLiteral("X") : QStringLiteral("X\nX"))
                    .height();
            };
            QSet<QString> states;
            int fullyShown = 0;
            for (int row = 0; row < 16; ++row) {
                const QString status
                    = model->index(row, ConfigViewModel::StatusColumn).data().toString();
                states << status;
                const QRect wrapped = metrics.boundingRect(QRect(0, 0, statusWidth, 1000),
                                                           Qt::TextWordWrap, status);
                QVERIFY2(wrapped.width() <= statusWidth
                             && wrapped.height() <= table->rowHeight(row),
                         qPrintable(QStringLiteral("row %1: %2").arg(row).arg(status)));
                QVERIFY2(wrapped.height() <= linesHigh(2), qPrintable(status));
                const bool oneLine = wrapped.height() <= linesHigh(1);
                if (oneLine)
                    QVERIFY2(table->rowHeight(row) < linesHigh(2),
                             qPrintable(QStringLiteral("row %1 (%2) is %3 px")
                                            .arg(row)
                                            .arg(status)
                                            .arg(table->rowHeight(row))));
                const QRect rect = table->visualRect(model->index(row, 0));
                if (table->viewport()->rect().contains(rect))
                    ++fullyShown;
            }
            QCOMPARE(states, statuses());
            // Rows counted: a state in two lines costs its own row, not all sixteen.
            const int expected = size.height() >= 800 ? 12 : 7;
            QStringList rows;
            for (int row = 0; row < 16; ++row)
                rows << QStringLiteral("%1 px").arg(table->rowHeight(row));
            QVERIFY2(fullyShown >= expected,
                     qPrintable(QStringLiteral("%1 rows in %2 px under a header of %3 px: %4")
                                    .arg(fullyShown)
                                    .arg(table->viewport()->height())
                                    .arg(table->horizontalHeader()->height())
                                    .arg(rows.join(QLatin1String(", ")))));

            // The alarm history and a module's page, each in place of the table.
            page->showAlarmHistory();
            QTest::qWait(50);
            // Both name their chassis by name and serial number.
            const QString title = QCoreApplication::translate("ChassisTitle", "«%1» (%2)")
                                      .arg(page->device.name(), page->device.serialNumberText());
            QCOMPARE(page->findChild<QLabel *>(QStringLiteral("alarmHistoryChassis"))->text(),
                     title);
            QTRY_VERIFY2_WITH_TIMEOUT(clippedTexts(&window).isEmpty(),
                                      qPrintable(clippedTexts(&window).join(QLatin1Char('\n'))),
                                      2000);
            auto *stack = page->findChild<QStackedWidget *>(QStringLiteral("stackedWidget"));
            stack->setCurrentIndex(0);
            Q_EMIT table->clicked(model->index(5, 0));
            QTest::qWait(50);
            QCOMPARE(
                stack->currentWidget()->findChild<QLabel *>(QStringLiteral("chassisLbl"))->text(),
                title);
            // Until the layout has settled (a late badge or status change re-lays the row out).
            QTRY_VERIFY2_WITH_TIMEOUT(clippedTexts(&window).isEmpty(),
                                      qPrintable(clippedTexts(&window).join(QLatin1Char('\n'))),
                                      2000);
            if (auto *back
                = stack->currentWidget()->findChild<QPushButton *>(QStringLiteral("backBtn")))
                back->click();
        }
    }
    EventLog::setDefaultBaseDirectory(QString());
    QDir::setCurrent(QCoreApplication::applicationDirPath());
}

void TestWindowLabels::alarmOutOfTheTablesSightIsNamed_data()
{
    QTest::addColumn<QString>("models");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("badge");
    // Later: the slot fails once every tab has been sized for a chassis in order.
    QTest::addColumn<bool>("later");
    QTest::newRow("one Tarsel-X") << "x"
                                  << "ru" << QStringLiteral("Авария: 12") << false;
    QTest::newRow("four chassis") << "xtxt"
                                  << "ru" << QStringLiteral("Авария: 12") << false;
    QTest::newRow("four chassis in English") << "xtxt"
                                             << "en" << QStringLiteral("Alarm: 12") << false;
    QTest::newRow("one Tarsel-X, the alarm later") << "x"
                                                   << "ru" << QStringLiteral("Авария: 12") << true;
    QTest::newRow("four chassis, the alarm later") << "xtxt"
                                                   << "ru" << QStringLiteral("Авария: 12") << true;
    QTest::newRow("four chassis, the alarm later, in English")
        << "xtxt"
        << "en" << QStringLiteral("Alarm: 12") << true;
}

// Slot 12 in PLL failure, every other slot normal, at 1280 x 600: the table shows the first rows
// only, the overview names the slot in its badge, whole and in sight.
void TestWindowLabels::alarmOutOfTheTablesSightIsNamed()
{
    QFETCH(QString, models);
    QFETCH(QString, language);
    QFETCH(QString, badge);
    QFETCH(bool, later);
    QVERIFY(Language::install(language, qApp));
    const auto russianAgain = qScopeGuard([] { Language::install(QStringLiteral("ru"), qApp); });
    QTemporaryDir dir;
    QVERIFY(QDir::setCurrent(dir.path()));
    EventLog::setDefaultBaseDirectory(dir.path());
    std::vector<Chassis> chassis;
    QStringList ports;
    for (int i = 0; i < models.size(); ++i) {
        const bool tarselX = models.at(i) == QLatin1Char('x');
        auto one = std::make_unique<Sim::SimulatedChassis>(
            Sim::ChassisSetup::demo(tarselX ? Sim::Model::TarselX : Sim::Model::Tarsel));
        one->setLiving(false);
        one->setSerialNumber(quint32(200 + i));
        ports << one->slavePath();
        chassis.push_back(std::move(one));
    }
    // The first chassis is a Tarsel-X, whose demo has a module in slot 12.
    if (!later)
        chassis.front()->setPllFailure(12, true);
    {
        MainWindow window(PortCatalog::fixed(ports));
        window.resize(1280, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *tabs = window.findChild<QTabWidget *>(QStringLiteral("tabs"));
        QTRY_COMPARE_WITH_TIMEOUT(tabs->count(), models.size(), 4000 * models.size());
        // Every chassis read: each page knows its serial number.
        const auto serials = [tabs] {
            QStringList shown;
            for (int i = 0; i < tabs->count(); ++i)
                shown << qobject_cast<SettingsView *>(tabs->widget(i))->device.serialNumberText();
            return shown;
        };
        QTRY_VERIFY_WITH_TIMEOUT(serials().contains(QStringLiteral("PSN000000200")), 5000);
        MiniView *alarmed = nullptr;
        for (int i = 0; i < tabs->count(); ++i) {
            auto *page = qobject_cast<SettingsView *>(tabs->widget(i));
            if (page->device.serialNumberText() == QStringLiteral("PSN000000200")) {
                tabs->setCurrentIndex(i);
                alarmed = qobject_cast<MiniView *>(tabs->tabBar()->tabButton(i, QTabBar::LeftSide));
            }
        }
        QVERIFY(alarmed);
        auto *status = alarmed->findChild<QLabel *>(QStringLiteral("deviceStatus"));
        if (later) {
            QTRY_COMPARE_WITH_TIMEOUT(status->text(),
                                      QCoreApplication::translate("MiniView", "Норма"), 5000);
            // Every chassis read (a Tarsel-X's number has a prefix, a Tarsel's has none).
            const auto everyRead = [&] {
                const QStringList shown = serials();
                for (int i = 0; i < models.size(); ++i)
                    if (shown.filter(QString::number(200 + i)).isEmpty())
                        return false;
                return true;
            };
            QTRY_VERIFY_WITH_TIMEOUT(everyRead(), 5000);
            QTest::qWait(50); // every tab sized
            chassis.front()->setPllFailure(12, true);
        }
        QTRY_COMPARE_WITH_TIMEOUT(status->text(), badge, 5000);
        QTest::qWait(50); // the layout settles in the next turns of the event loop
        // The table does not show row 12 without scrolling: the badge is what leads to it.
        auto *table = tabs->currentWidget()->findChild<QTableView *>(QStringLiteral("configTable"));
        QVERIFY(
            !table->viewport()->rect().contains(table->visualRect(table->model()->index(12, 0))));
        // Until the layout has settled (a late badge or status change re-lays the row out).
        QTRY_VERIFY2_WITH_TIMEOUT(clippedTexts(alarmed).isEmpty(),
                                  qPrintable(clippedTexts(alarmed).join(QLatin1Char('\n'))), 2000);
        QVERIFY(status->isVisible());
        const QRect badgeRect(status->mapTo(&window, QPoint()), status->size());
        QVERIFY(window.rect().contains(badgeRect));
        // The overview within its own tab, which was measured again with it: as much room on its
        // right as on its left.
        const QRect tab = tabs->tabBar()->tabRect(tabs->currentIndex());
        const QRect overview = alarmed->geometry();
        QVERIFY2(tab.contains(overview)
                     && tab.right() - overview.right() == overview.left() - tab.left(),
                 qPrintable(rectText(overview) + QStringLiteral(" in ") + rectText(tab)));
        QCOMPARE(window.size(), QSize(1280, 600));
    }
    EventLog::setDefaultBaseDirectory(QString());
    QDir::setCurrent(QCoreApplication::applicationDirPath());
}

void TestWindowLabels::longNameBesideTheBadge_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("Russian") << "ru";
    QTest::newRow("English") << "en";
}

// Four chassis with slots in alarm at 1280 x 600; the first is given a name as long as its name
// field takes and has an unsaved edit: the name ends with an ellipsis before the badge, the tabs
// keep the size the window gave them, also once the window has fitted them again.
void TestWindowLabels::longNameBesideTheBadge()
{
    QFETCH(QString, language);
    QVERIFY(Language::install(language, qApp));
    const auto russianAgain = qScopeGuard([] { Language::install(QStringLiteral("ru"), qApp); });
    QTemporaryDir dir;
    QVERIFY(QDir::setCurrent(dir.path()));
    EventLog::setDefaultBaseDirectory(dir.path());
    std::vector<Chassis> chassis;
    QStringList ports;
    for (int i = 0; i < 4; ++i) {
        chassis.push_back(chassisInEveryState(i % 2 ? Sim::Model::Tarsel : Sim::Model::TarselX,
                                              quint32(300 + i)));
        ports << chassis.back()->slavePath();
    }
    {
        MainWindow window(PortCatalog::fixed(ports));
        window.resize(1280, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *tabs = window.findChild<QTabWidget *>(QStringLiteral("tabs"));
        QTRY_COMPARE_WITH_TIMEOUT(tabs->count(), 4, 16000);
        QTabBar *bar = tabs->tabBar();
        const auto overviewOf = [bar](int index) {
            return qobject_cast<MiniView *>(bar->tabButton(index, QTabBar::LeftSide));
        };
        // Every chassis read (its name shown) and every badge in alarm.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (int i = 0; i < 4; ++i) {
                    auto *page = qobject_cast<SettingsView *>(tabs->widget(i));
                    const QLabel *status
                        = overviewOf(i)->findChild<QLabel *>(QStringLiteral("deviceStatus"));
                    if (page->device.serialNumberText().isEmpty() || status->toolTip().isEmpty())
                        return false;
                }
                return true;
            }(),
            8000);
        QTest::qWait(50); // the layout settles in the next turns of the event loop
        QList<QRect> tabRects;
        QList<int> widths;
        for (int i = 0; i < 4; ++i) {
            tabRects << bar->tabRect(i);
            widths << overviewOf(i)->width();
        }

        tabs->setCurrentIndex(0);
        auto *page = qobject_cast<SettingsView *>(tabs->widget(0));
        const QString longName
            = QStringLiteral("Аппаратная студии №2, стойка 14, шасси резерв АБВГ");
        QCOMPARE(longName.size(), 50);
        auto *field = page->findChild<QLineEdit *>(QStringLiteral("name"));
        field->setFocus();
        field->setText(longName);
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(page->device.name(), longName);
        page->changeControlModule(page->device.controlModule() == 1 ? 2 : 1);
        QTRY_VERIFY(page->hasUnsavedChanges());
        QTest::qWait(50);
        MiniView *overview = overviewOf(0);
        auto *name = overview->findChild<QLabel *>(QStringLiteral("deviceNameLbl"));
        auto *status = overview->findChild<QLabel *>(QStringLiteral("deviceStatus"));
        const MiniView::Form form = overview->form();
        // As the name came, and once the window has fitted its overviews to the tabs again (tall
        // enough for the full overviews, and back).
        for (const bool refitted : {false, true}) {
            if (refitted) {
                window.resize(1280, 1250);
                QTRY_COMPARE(window.height(), 1250);
                QTRY_COMPARE(overview->form(), MiniView::Form::Full);
                window.resize(1280, 600);
                QTRY_COMPARE(window.height(), 600);
                QTRY_COMPARE(overview->form(), form);
                QTest::qWait(50);
            }
            const QString when = refitted ? QStringLiteral("refitted: ") : QString();
            const QString text = name->text();
            QVERIFY2(text.startsWith(QLatin1String("* ")) && text.contains(QChar(0x2026))
                         && !text.contains(longName),
                     qPrintable(when + text));
            QVERIFY(name->toolTip().contains(longName));
            const int textWidth = name->fontMetrics().horizontalAdvance(text);
            QVERIFY2(
                textWidth <= name->contentsRect().width(),
                qPrintable(
                    when
                    + QStringLiteral("%1 px of text in %2 px").arg(textWidth).arg(name->width())));
            const QRect nameRect(name->mapTo(&window, QPoint()), name->size());
            const QRect badgeRect(status->mapTo(&window, QPoint()), status->size());
            constexpr int Gap = 8;
            QVERIFY2(!nameRect.intersects(badgeRect)
                         && badgeRect.left() - nameRect.right() - 1 >= Gap,
                     qPrintable(when
                                + QStringLiteral("name ends at %1, badge starts at %2")
                                      .arg(nameRect.right())
                                      .arg(badgeRect.left())));
            QVERIFY(window.rect().contains(badgeRect));
            // Until the layout has settled (a late badge or status change re-lays the row out).
            QTRY_VERIFY2_WITH_TIMEOUT(
                clippedTexts(&window).isEmpty(),
                qPrintable(when + clippedTexts(&window).join(QLatin1Char('\n'))), 2000);
            for (int i = 0; i < 4; ++i) {
                QCOMPARE(bar->tabRect(i), tabRects.at(i));
                QCOMPARE(overviewOf(i)->width(), widths.at(i));
            }
            QCOMPARE(window.size(), QSize(1280, 600));
        }
    }
    EventLog::setDefaultBaseDirectory(QString());
    QDir::setCurrent(QCoreApplication::applicationDirPath());
}

TARSEL_PROGRAM_TEST_MAIN(TestWindowLabels)
#include "tst_windowlabels.moc"
