/*
 * Exercises MiniView against a real Device, with no hardware or port involved. A test builds a
 * Device, applies a DeviceConfig, hands the view a pointer to it, then changes the device or the
 * view and reads the result back from child widgets found by object name. The device goes through
 * its setters for levels, errors, name, control module and configuration, and the view must follow
 * without being rebuilt. In the other direction, a click on a slot's selector must come out as
 * controlModuleChanged. The device is declared before the view in the tests, so the view is
 * destroyed first and its pointer stays valid.
 */
#include "Device.h"
#include "MiniView.h"
#include "Module.h"
#include "ModuleFabric.h"
#include "Scale.h"

#include <QtCore/QDateTime>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <memory>

namespace {

// Type codes handed to setModuleType(). The tests rely on Empty giving a stub, whose control
// button is disabled.
enum Type : quint8 { Empty = 0, Vomar = 1, VomarX = 2, VomarR = 3, Unknown = 9 };

// A chassis with one module of each kind in slots 0-4 and empty slots after them.
DeviceConfig mixedConfig()
{
    DeviceConfig config;
    const quint8 types[] = {Vomar, VomarX, VomarR, Unknown, Empty};
    // Indexed by slot in step with types, so both arrays must keep the same length and order.
    // Expected levels depend on these values too: slot 1 at 49750 is the one that must show 76 for
    // a raw level of 70.
    const quint32 frequencies[] = {175250, 49750, 100000, 500000, 0};
    for (int slot = 0; slot < 5; ++slot) {
        config.slots[slot].setModuleType(types[slot]);
        config.slots[slot].setFrequency(frequencies[slot]);
        config.slots[slot].setModulePresent(types[slot] != Empty);
    }
    // Slot 1 holds a real module, so a test can move the selection away from it, to slot 2 by a
    // click or to the stub in slot 4 from the model.
    config.controlModule = 1;
    return config;
}

// Applies the configuration in the constructor, so a view created afterwards meets modules that
// are already in place.
struct Chassis
{
    explicit Chassis(SearchDevice::DeviceType model)
        : device(std::make_shared<ModuleFabric>(), model)
    {
        device.setConfig(mixedConfig());
    }
    Device device;
};

// Builds object names such as "dbmv_3" from a prefix and a slot number. findChild() returns null
// when the name or the widget type does not match, so renaming a widget in the view breaks the
// callers, most of which use the result unchecked.
template<typename T>
T *slotWidget(QWidget &view, const char *prefix, int slot)
{
    return view.findChild<T *>(QStringLiteral("%1_%2").arg(QLatin1String(prefix)).arg(slot));
}

} // namespace

// Lets the form travel through QVariant as a column of test data. It has to stand at global scope
// and ahead of the addColumn<MiniView::Form>() call.
Q_DECLARE_METATYPE(MiniView::Form)

class TestMiniView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QtTest pairs a slot ending in _data with the test of the same name and runs that test once
    // for each row. The two names must change together.
    void dbmvRowFollowsModel_data();
    void dbmvRowFollowsModel();
    void slotColumnsFollowModules();
    void levelsFollowWithSign();
    void replacedModuleRebindsColumn();
    void controlSelectorAsksOnEveryClick();
    void controlModuleFromModelChecksStub();
    void statusBadgeAndName();
    void slotsInAlarmAreNamed_data();
    void slotsInAlarmAreNamed();
    void simulatedChassisIsMarked();
    void longNameIsElidedBesideTheBadge_data();
    void longNameIsElidedBesideTheBadge();
};

void TestMiniView::dbmvRowFollowsModel_data()
{
    QTest::addColumn<SearchDevice::DeviceType>("model");
    QTest::addColumn<bool>("shown");
    QTest::newRow("Tarsel hides the dBuV row") << SearchDevice::Tarsel << false;
    QTest::newRow("Tarsel-X shows it") << SearchDevice::TarselX << true;
}

void TestMiniView::dbmvRowFollowsModel()
{
    QFETCH(SearchDevice::DeviceType, model);
    QFETCH(bool, shown);
    Chassis chassis(model);
    MiniView view(&chassis.device);
    // isVisible() is true only when the ancestors are shown as well, so without this call the row
    // that expects visible labels would fail.
    view.show();
    QCOMPARE(view.findChild<QLabel *>(QStringLiteral("dbmvHeader"))->isVisible(), shown);
    for (int slot = 0; slot < 16; ++slot)
        QCOMPARE(slotWidget<QLabel>(view, "dbmv", slot)->isVisible(), shown);
}

void TestMiniView::slotColumnsFollowModules()
{
    Chassis chassis(SearchDevice::TarselX);
    MiniView view(&chassis.device);
    for (int slot = 0; slot < 16; ++slot) {
        const Module *module = chassis.device.module(slot);
        auto *control = slotWidget<QAbstractButton>(view, "control", slot);
        auto *dbmv = slotWidget<QLabel>(view, "dbmv", slot);
        // Checks the three widgets before control and dbmv are dereferenced below, so a missing
        // one fails the test instead of crashing it.
        QVERIFY(control && dbmv && slotWidget<Scale>(view, "scale", slot));
        QCOMPARE(control->isEnabled(), !module->isStub());
        // The form's placeholder is never left on a bound module.
        QVERIFY(dbmv->text() != QLatin1String("999"));
        // A module without a signal level shows a dash rather than a number, which keeps it
        // distinct from a real reading of 0.
        if (!module->hasSignalLevel())
            QCOMPARE(dbmv->text(), QStringLiteral("-"));
        else
            QCOMPARE(dbmv->text(), QString::number(module->signalLevel()));
    }
}

void TestMiniView::levelsFollowWithSign()
{
    Chassis chassis(SearchDevice::TarselX);
    MiniView view(&chassis.device);
    // One raw level per slot; slots not set below stay at 0.
    quint8 levels[16] = {};
    levels[0] = 3; // Vomar: scale only
    levels[1] = 70; // Vomar-X: 76 dBuV
    levels[2] = 2; // Vomar-R: below zero dBuV
    chassis.device.setSignalLevels(levels);
    QCOMPARE(slotWidget<QLabel>(view, "dbmv", 0)->text(), QStringLiteral("-"));
    QCOMPARE(slotWidget<QLabel>(view, "dbmv", 1)->text(), QStringLiteral("76"));
    // Comparing with the module's own value rules out the bare dash of a module without a level,
    // which would also pass the check for a leading minus that follows.
    QCOMPARE(slotWidget<QLabel>(view, "dbmv", 2)->text(),
             QString::number(chassis.device.module(2)->signalLevel()));
    QVERIFY(slotWidget<QLabel>(view, "dbmv", 2)->text().startsWith(QLatin1Char('-')));
}

void TestMiniView::replacedModuleRebindsColumn()
{
    Chassis chassis(SearchDevice::TarselX);
    MiniView view(&chassis.device);
    // Slot 4 starts as a stub, so the enabled button seen later can only come from the second
    // setConfig().
    QVERIFY(!slotWidget<QAbstractButton>(view, "control", 4)->isEnabled());
    DeviceConfig config = mixedConfig();
    config.slots[4].setModuleType(VomarX);
    config.slots[4].setModulePresent(true);
    config.slots[4].setFrequency(49750);
    // Only the type changes here. The present flag and the frequency from mixedConfig() stay set,
    // so the column has to go by the type when it becomes a stub.
    config.slots[1].setModuleType(Empty);
    chassis.device.setConfig(config);
    QVERIFY(slotWidget<QAbstractButton>(view, "control", 4)->isEnabled());
    QVERIFY(!slotWidget<QAbstractButton>(view, "control", 1)->isEnabled());
    QCOMPARE(slotWidget<QLabel>(view, "dbmv", 1)->text(), QStringLiteral("-"));
    // Sends a level after the swap, which shows that the column listens to the new module in slot
    // 4 and was not merely redrawn once.
    quint8 levels[16] = {};
    levels[4] = 80;
    chassis.device.setSignalLevels(levels);
    QCOMPARE(slotWidget<QLabel>(view, "dbmv", 4)->text(),
             QString::number(chassis.device.module(4)->signalLevel()));
}

void TestMiniView::controlSelectorAsksOnEveryClick()
{
    Chassis chassis(SearchDevice::TarselX);
    MiniView view(&chassis.device);
    view.show();
    QSignalSpy asked(&view, &MiniView::controlModuleChanged);
    // A spy on a signal it cannot resolve would just count nothing, so its validity is checked
    // before the counts are trusted.
    QVERIFY(asked.isValid());
    auto *control2 = slotWidget<QAbstractButton>(view, "control", 2);
    // Both clicks hit the same button and nothing is written back to the device between them. The
    // view must still ask twice, so it may not drop a repeat of the slot it asked for last.
    QTest::mouseClick(control2, Qt::LeftButton, {}, control2->rect().center());
    QTest::mouseClick(control2, Qt::LeftButton, {}, control2->rect().center());
    QCOMPARE(asked.count(), 2);
    QCOMPARE(asked.at(0).at(0).toInt(), 2);
    QCOMPARE(asked.at(1).at(0).toInt(), 2);
    // A stub slot's button cannot be clicked.
    auto *control4 = slotWidget<QAbstractButton>(view, "control", 4);
    QTest::mouseClick(control4, Qt::LeftButton, {}, control4->rect().center());
    QCOMPARE(asked.count(), 2);
}

void TestMiniView::controlModuleFromModelChecksStub()
{
    Chassis chassis(SearchDevice::TarselX);
    MiniView view(&chassis.device);
    QSignalSpy asked(&view, &MiniView::controlModuleChanged);
    // The model may name a stub as control module. The view must then check that slot's button
    // although it is disabled, and must not emit controlModuleChanged, since that signal stands
    // for a user's request and would send the device's own state back as a new one.
    chassis.device.setControlModule(4);
    QVERIFY(slotWidget<QAbstractButton>(view, "control", 4)->isChecked());
    QVERIFY(!slotWidget<QAbstractButton>(view, "control", 1)->isChecked());
    QCOMPARE(asked.count(), 0);
}

void TestMiniView::statusBadgeAndName()
{
    Chassis chassis(SearchDevice::TarselX);
    MiniView view(&chassis.device);
    auto *status = view.findChild<QLabel *>(QStringLiteral("deviceStatus"));
    auto *name = view.findChild<QLabel *>(QStringLiteral("deviceNameLbl"));
    QCOMPARE(status->text(), QStringLiteral("Норма"));
    QCOMPARE(status->styleSheet(), QStringLiteral("QLabel { background-color: #09A504; }"));
    // The second argument carries one bit per slot: 0x0002 is bit 1, so the badge names slot 1.
    chassis.device.setErrors(0, 0x0002, 0);
    QCOMPARE(status->text(), QStringLiteral("Авария: 1"));
    QCOMPARE(status->styleSheet(), QStringLiteral("QLabel { background-color: #CC0000; }"));
    chassis.device.setErrors(0, 0, 0);
    QCOMPARE(status->text(), QStringLiteral("Норма"));

    // text() returns the string as set whatever the format, so the text check alone would not show
    // whether the tags are rendered. The plain text format is what makes the label display them
    // literally.
    chassis.device.setName(QStringLiteral("<b>Studio</b> & co"));
    QCOMPARE(name->text(), QStringLiteral("<b>Studio</b> & co"));
    QCOMPARE(name->textFormat(), Qt::PlainText);
}

void TestMiniView::slotsInAlarmAreNamed_data()
{
    QTest::addColumn<quint16>("notResponding"); // one bit per slot
    QTest::addColumn<QString>("badge");
    QTest::addColumn<QList<int>>("marked");
    QTest::newRow("none") << quint16(0) << QStringLiteral("Норма") << QList<int>();
    QTest::newRow("slot 12") << quint16(1 << 12) << QStringLiteral("Авария: 12")
                             << QList<int>({12});
    // The shifts bind tighter than the bitwise or, so this is 1 + 2048 + 32768 = 34817, with bits
    // 0, 11 and 15 set.
    QTest::newRow("slots 0, 11, 15")
        << quint16(1 | 1 << 11 | 1 << 15) << QStringLiteral("Авария: 0, 11, 15")
        << QList<int>({0, 11, 15});
    // With four slots in alarm the badge names the first three and ends in an ellipsis, while the
    // marks on the slot numbers still cover all four.
    QTest::newRow("four slots") << quint16(1 << 1 | 1 << 2 | 1 << 13 | 1 << 14)
                                << QStringLiteral("Авария: 1, 2, 13…")
                                << QList<int>({1, 2, 13, 14});
}

// The overview names the slots in alarm in its badge and marks their numbers, in every form: the
// table of a small window shows only some of its rows.
void TestMiniView::slotsInAlarmAreNamed()
{
    QFETCH(quint16, notResponding);
    QFETCH(QString, badge);
    QFETCH(QList<int>, marked);
    // Fills all 16 slots, unlike mixedConfig(), because the rows raise alarms in slots up to 15.
    DeviceConfig config;
    for (int slot = 0; slot < 16; ++slot) {
        config.slots[slot].setModuleType(VomarX);
        config.slots[slot].setFrequency(175250);
        config.slots[slot].setModulePresent(true);
    }
    Device device(std::make_shared<ModuleFabric>(), SearchDevice::TarselX);
    device.setConfig(config);
    MiniView view(&device);
    auto *status = view.findChild<QLabel *>(QStringLiteral("deviceStatus"));
    // The errors are set once, before the forms are switched, so the marks have to survive each
    // setForm().
    device.setErrors(0, notResponding, 0);
    for (MiniView::Form form :
         {MiniView::Form::Full, MiniView::Form::Compact, MiniView::Form::Tight}) {
        view.setForm(form);
        QCOMPARE(status->text(), badge);
        for (int slot = 0; slot < 16; ++slot) {
            const bool alarmed = marked.contains(slot);
            auto *number = slotWidget<QLabel>(view, "number", slot);
            // A property that was never set reads as false, so an untouched number label counts as
            // not alarmed.
            QCOMPARE(number->property("alarm").toBool(), alarmed);
            QCOMPARE(number->styleSheet().contains(QStringLiteral("#CC0000")), alarmed);
            const QString tip = slotWidget<Scale>(view, "scale", slot)->toolTip();
            // The colon and space after the number keep slots apart: "Слот 1: " is not found
            // within "Слот 11: ".
            QCOMPARE(tip.startsWith(QStringLiteral("Слот %1: ").arg(slot)), alarmed);
            QCOMPARE(status->toolTip().contains(QStringLiteral("Слот %1: ").arg(slot)), alarmed);
        }
    }
    // Back to normal: every mark goes.
    device.setErrors(0, 0, 0);
    QCOMPARE(status->text(), QStringLiteral("Норма"));
    QVERIFY(status->toolTip().isEmpty());
    for (int slot = 0; slot < 16; ++slot)
        QVERIFY(!slotWidget<QLabel>(view, "number", slot)->property("alarm").toBool());
}

void TestMiniView::simulatedChassisIsMarked()
{
    Chassis chassis(SearchDevice::TarselX);
    MiniView view(&chassis.device);
    auto *name = view.findChild<QLabel *>(QStringLiteral("deviceNameLbl"));
    chassis.device.setName(QStringLiteral("Studio"));
    view.setSimulated(true);
    QCOMPARE(name->text(), QStringLiteral("Studio (симуляция)"));
    // The mark must be added again when the name changes, not just when setSimulated() is called.
    chassis.device.setName(QStringLiteral("Tower"));
    QCOMPARE(name->text(), QStringLiteral("Tower (симуляция)"));
    view.setSimulated(false);
    QCOMPARE(name->text(), QStringLiteral("Tower"));
}

void TestMiniView::longNameIsElidedBesideTheBadge_data()
{
    QTest::addColumn<MiniView::Form>("form");
    QTest::addColumn<bool>("unsaved");
    QTest::addColumn<bool>("simulated");
    QTest::addColumn<QString>("state"); // normal, alarm, lost
    // The state is written as a plain literal; QtTest stores it as a QString, which matches the
    // column type.
    QTest::newRow("full, normal") << MiniView::Form::Full << false << false << "normal";
    QTest::newRow("full, unsaved, slots in alarm")
        << MiniView::Form::Full << true << false << "alarm";
    QTest::newRow("compact, unsaved, simulated")
        << MiniView::Form::Compact << true << true << "normal";
    QTest::newRow("tight, unsaved, lost") << MiniView::Form::Tight << true << false << "lost";
    QTest::newRow("tight, simulated, slots in alarm")
        << MiniView::Form::Tight << false << true << "alarm";
}

// A name as long as the name field takes: the overview stays as wide as with a short one, and
// the name, with its marks, ends with an ellipsis inside its label, clear of the badge.
void TestMiniView::longNameIsElidedBesideTheBadge()
{
    QFETCH(MiniView::Form, form);
    QFETCH(bool, unsaved);
    QFETCH(bool, simulated);
    QFETCH(QString, state);
    Chassis chassis(SearchDevice::TarselX);
    chassis.device.setName(QStringLiteral("Studio"));
    MiniView view(&chassis.device);
    view.setSimulated(simulated);
    if (unsaved)
        view.setTitleMarker(QStringLiteral("*"), QStringLiteral("Не сохранено: слот 1"));
    view.setForm(form);
    view.show();
    // Geometry is compared below, so the window must really be on screen and laid out first.
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Taken with the short name and the normal badge, as the reference for the long name and the
    // other badges.
    const int width = view.sizeHint().width();

    const QString longName = QStringLiteral("Аппаратная студии №2, стойка 14, шасси резерв АБВГ");
    // Guards the test data: a shortened name might fit its label, and the elision would then go
    // untested.
    QCOMPARE(longName.size(), 50);
    chassis.device.setName(longName);
    if (state == QLatin1String("alarm"))
        chassis.device.setErrors(0, 0x000F, 0);
    else if (state == QLatin1String("lost"))
        view.setLost(QDateTime(QDate(2026, 12, 31), QTime(23, 59)));
    // Lets the window take its new size and the pending layout and paint events run, so that the
    // text and geometry read below are settled.
    view.adjustSize();
    QCoreApplication::processEvents();
    QCOMPARE(view.sizeHint().width(), width);
    auto *status = view.findChild<QLabel *>(QStringLiteral("deviceStatus"));
    QVERIFY2(status->text().startsWith(state == QLatin1String("alarm") ? QStringLiteral("Авария: ")
                                           : state == QLatin1String("lost")
                                           ? QStringLiteral("Нет связи с ")
                                           : QStringLiteral("Норма")),
             qPrintable(status->text()));

    auto *name = view.findChild<QLabel *>(QStringLiteral("deviceNameLbl"));
    const QString text = name->text();
    // Looks for the single ellipsis character U+2026, not three dots.
    QVERIFY2(text.contains(QChar(0x2026)) && !text.contains(longName), qPrintable(text));
    QCOMPARE(text.startsWith(QLatin1String("* ")), unsaved);
    QCOMPARE(text.endsWith(QStringLiteral(" (симуляция)")), simulated);
    // The first word must survive, so the name is cut at its end and not at its start.
    QVERIFY(text.contains(QStringLiteral("Аппаратная")));
    // The tooltip is where the full name can still be read once the label cuts it.
    QVERIFY(name->toolTip().contains(longName));
    QCOMPARE(name->toolTip().contains(QStringLiteral("Не сохранено: слот 1")), unsaved);

    // The text inside its label, the label clear of the badge by a gap.
    const int textWidth = name->fontMetrics().horizontalAdvance(text);
    QVERIFY2(
        textWidth <= name->contentsRect().width(),
        qPrintable(QStringLiteral("%1 px of text in %2 px").arg(textWidth).arg(name->width())));
    QVERIFY(!name->geometry().intersects(status->geometry()));
    constexpr int Gap = 8;
    // QRect::right() is the last pixel inside the rectangle, hence the extra 1. With the name
    // ending at 99 and the badge starting at 108, the free pixels are 108 - 99 - 1 = 8, which just
    // passes.
    QVERIFY2(status->x() - name->geometry().right() - 1 >= Gap,
             qPrintable(QStringLiteral("name ends at %1, badge starts at %2")
                            .arg(name->geometry().right())
                            .arg(status->x())));
    // The badge must also lie wholly within the view, not be pushed past its edge to make room for
    // the name.
    QVERIFY(view.rect().contains(status->geometry()));

    // A short name again: whole, with no tooltip of its own.
    chassis.device.setName(QStringLiteral("Tower"));
    QCOMPARE(name->text().contains(QStringLiteral("Tower")), true);
    QVERIFY(!name->text().contains(QChar(0x2026)));
    QVERIFY(!name->toolTip().contains(longName));
}

// Supplies main() with the application object that widgets need. The moc output is included after
// it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestMiniView)
#include "tst_miniview.moc"
