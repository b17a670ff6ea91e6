/*
 * Drives the module settings pages through their widgets and checks both directions: an operator's
 * edit must reach the module and the device's stored settings, and a change on the module must
 * appear on the page. Apart from the test of the form's own size, the tests build a Page, which
 * fills a Device first and then has ModuleViewFabric make the view for its module. Input goes in
 * as simulated keys, clicks and focus moves; results are read from the widgets, the module, the
 * device and signal spies on the view. Spies are created once the page stands, so they count only
 * what the edit itself emits. Slots ending in _data supply the rows for the test of the same name,
 * and their column names must match its QFETCH names.
 */
#include "Device.h"
#include "MessageBoxes.h"
#include "Module.h"
#include "ModuleFabric.h"
#include "ModuleStatus.h"
#include "ModuleType.h"
#include "ModuleView.h"
#include "ModuleViewFabric.h"
#include "VomarR.h"
#include "VomarRView.h"
#include "VomarView.h"
#include "VomarX.h"
#include "VomarXView.h"

#include <QtTest/QtTest>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <memory>

// Lets ModuleType travel inside a QVariant, which addColumn and QFETCH need. The macro specialises
// a Qt template, so it has to stay at global scope, outside the anonymous namespace, and ahead of
// the first use.
Q_DECLARE_METATYPE(ModuleType)

namespace {

// Index into the 16-entry level and threshold arrays, and also a bit position in the device's slot
// masks: 1 << 5 is 32. Page headers show the same number, with nothing added.
constexpr int Slot = 5;

// A chassis of the given model with one module in slot 5, and that module's page, shown.
struct Page
{
    // The device is filled before the view is made, so the page opens on a module that already has
    // its type, frequency, options and threshold. Options and threshold are the raw stored values,
    // not what the page displays.
    Page(ModuleType type, quint32 kHz, SearchDevice::DeviceType model = SearchDevice::TarselX,
         quint8 options = 0, quint8 threshold = 0)
        : device(std::make_shared<ModuleFabric>(), model)
    {
        DeviceConfig config;
        config.slots[Slot].setModuleType(quint8(type));
        config.slots[Slot].setFrequency(kHz);
        // An unknown type such as ModuleType(9) is still marked present; only the empty type
        // leaves the slot unoccupied.
        config.slots[Slot].setModulePresent(type != ModuleType::Empty);
        config.slots[Slot].moduleOptions = options;
        device.setConfig(config);
        quint8 thresholds[16] = {};
        thresholds[Slot] = threshold;
        device.setThresholdLevels(thresholds);
        // The view gets no parent, so the unique_ptr is its only owner.
        view.reset(ModuleViewFabric().create(module(), nullptr));
        // A type without a page leaves view null. The helpers below dereference it, so a test that
        // expects no page has to look at view first.
        if (!view)
            return;
        view->show();
        // Activation is a request to the window system and may take effect later, which is why
        // tests that depend on real focus wait with qWaitForWindowActive.
        view->activateWindow();
    }

    Module *module() const { return device.module(Slot); }
    template<typename T>
    T *find(const char *name) const
    {
        // Gives null when the page has no child of that name and type. text() and typeFrequency()
        // use the result directly, so they need a widget the page really has.
        return view->findChild<T *>(QLatin1String(name));
    }
    QDoubleSpinBox *frequency() const { return find<QDoubleSpinBox>("frequency"); }
    QComboBox *channel() const { return find<QComboBox>("channel"); }
    QComboBox *threshold() const { return find<QComboBox>("thresholdLevel"); }
    QString text(const char *label) const { return find<QLabel>(label)->text(); }

    // Types a value into the frequency box and presses Enter, as the operator does.
    void typeFrequency(double mhz) const
    {
        QDoubleSpinBox *box = frequency();
        box->setFocus();
        // Selecting first makes the typed digits replace the old value instead of being inserted
        // into it. The suffix is not part of the selection.
        box->selectAll();
        // Formatting with the box's own locale gives the decimal sign that locale uses, and two
        // decimals match the box: 64.1 is typed as 64.10.
        QTest::keyClicks(box, box->locale().toString(mhz, 'f', 2));
        QTest::keyClick(box, Qt::Key_Return);
    }

    // Declared before view on purpose: members are destroyed in reverse order, so the view goes
    // while the module it shows still exists.
    Device device;
    std::unique_ptr<ModuleView> view;
};

} // namespace

// Qt Test runs the private slots as tests in the order declared here, calling a matching _data
// slot first. A new test therefore has to be declared in this section to run at all.
class TestModuleViews : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fabricCreatesPageOfModuleClass_data();
    void fabricCreatesPageOfModuleClass();
    void formOfEachPage_data();
    void formOfEachPage();
    void frequencyEdit_data();
    void frequencyEdit();
    void untypedFrequencyIsLeftAsItIs_data();
    void untypedFrequencyIsLeftAsItIs();
    void channelBetweenChannelsIsShownAndReplaced();
    void channelFollowsFrequencyWithoutItsOwnChange();
    void thresholdEntries_data();
    void thresholdEntries();
    void thresholdChoiceReachesModule();
    void vomarThresholdRowOnlyOnTarselX_data();
    void vomarThresholdRowOnlyOnTarselX();
    void diagnosticChoiceReachesModule();
    void standardsOpenUnchangedAndFollowChoice();
    void volumeZeroShownAsOneUntilEdited();
    void radioIndicationFollowsModule();
    void levelAndStatusFollowModule();
    void clickOnBackgroundFinishesEdit();
    void backButtonSignalsBack();
    void escapeSignalsBack();
    void escapeTakesBackAnUnfinishedEdit_data();
    void escapeTakesBackAnUnfinishedEdit();
    void frequencyWithADecimalPointInEveryLanguage();
    void volumeFinishedAgainChangesNothing();
};

void TestModuleViews::fabricCreatesPageOfModuleClass_data()
{
    QTest::addColumn<ModuleType>("type");
    QTest::addColumn<QString>("page");
    QTest::newRow("empty slot: none") << ModuleType::Empty << QString();
    // A number without a module class must give no page, just like an empty slot. The empty page
    // name in both rows stands for that expectation.
    QTest::newRow("unknown module: none") << ModuleType(9) << QString();
    QTest::newRow("Vomar") << ModuleType::Vomar << "VomarView";
    QTest::newRow("Vomar-X") << ModuleType::VomarX << "VomarXView";
    QTest::newRow("Vomar-R") << ModuleType::VomarR << "VomarRView";
}

void TestModuleViews::fabricCreatesPageOfModuleClass()
{
    QFETCH(ModuleType, type);
    QFETCH(QString, page);
    // 100000 kHz lies within the frequency range of each of the three pages, so one value serves
    // all rows.
    Page p(type, 100000);
    // Has to return here: the checks below read from the view, which is null for these rows.
    if (page.isEmpty()) {
        QVERIFY(!p.view);
        return;
    }
    QVERIFY(p.view);
    // The meta-object gives the name of the actual class, so a page of a related class would not
    // pass.
    QCOMPARE(QString::fromLatin1(p.view->metaObject()->className()), page);
    QCOMPARE(p.text("header"), QStringLiteral("Модуль 5, %1").arg(p.module()->name()));
}

// Frequencies are given to the module in kHz, while the expected limits of the box are in MHz. The
// absent list matters as much as the present one: it catches a page built from another module's
// form.
void TestModuleViews::formOfEachPage_data()
{
    QTest::addColumn<ModuleType>("type");
    QTest::addColumn<quint32>("kHz");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("lowest");
    QTest::addColumn<double>("highest");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    QTest::newRow("Vomar") << ModuleType::Vomar << 175250u << QSize(294, 289) << 48.0 << 862.0
                           << QStringList {"channel", "thresholdLevel"}
                           << QStringList {"signalLevel", "volume", "soundStandart"};
    QTest::newRow("Vomar-X") << ModuleType::VomarX << 175250u << QSize(300, 376) << 48.0 << 862.0
                             << QStringList {"channel", "signalLevel", "soundStandart",
                                             "videoStandart"}
                             << QStringList {"volume", "rdsStatus"};
    QTest::newRow("Vomar-R") << ModuleType::VomarR << 101700u << QSize(294, 364) << 62.0 << 108.0
                             << QStringList {"signalLevel", "volume", "rdsStatus", "stereoStatus"}
                             << QStringList {"channel", "soundStandart"};
}

// Builds device and view by hand instead of through Page, because Page shows the view and showing
// it can change its size. The device is again declared before the view so that it outlives it.
void TestModuleViews::formOfEachPage()
{
    QFETCH(ModuleType, type);
    QFETCH(quint32, kHz);
    QFETCH(QSize, size);
    QFETCH(double, lowest);
    QFETCH(double, highest);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    DeviceConfig config;
    config.slots[0].setModuleType(quint8(type));
    config.slots[0].setFrequency(kHz);
    Device device(std::make_shared<ModuleFabric>(), SearchDevice::TarselX);
    device.setConfig(config);
    std::unique_ptr<ModuleView> view(ModuleViewFabric().create(device.module(0), nullptr));
    // The form's own size, before it is shown anywhere.
    QCOMPARE(view->size(), size);

    auto *frequency = view->findChild<QDoubleSpinBox *>(QStringLiteral("frequency"));
    QCOMPARE(frequency->minimum(), lowest);
    QCOMPARE(frequency->maximum(), highest);
    QCOMPARE(frequency->decimals(), 2);
    QCOMPARE(frequency->singleStep(), 0.05);
    QCOMPARE(frequency->suffix(), QStringLiteral(" МГц"));
    // Dividing by 1000.0 keeps the fraction, 175250 giving 175.25; an integer division would lose
    // it.
    QCOMPARE(frequency->value(), kHz / 1000.0);
    QCOMPARE(frequency->maximumWidth(), 200);
    QCOMPARE(frequency->font().pointSize(), 12);
    for (const QString &name : present)
        QVERIFY2(view->findChild<QWidget *>(name), qPrintable(name));
    for (const QString &name : absent)
        QVERIFY2(!view->findChild<QWidget *>(name), qPrintable(name));
    auto *back = view->findChild<QPushButton *>(QStringLiteral("backBtn"));
    QCOMPARE(back->text(), QStringLiteral("Назад"));
    QCOMPARE(back->font().pointSize(), 12);
    QCOMPARE(view->findChild<QLabel *>(QStringLiteral("moduleConfigHeader"))->text(),
             QStringLiteral("Настройки"));
    // Every placeholder is replaced before the page is shown.
    for (QLabel *label : view->findChildren<QLabel *>())
        QVERIFY2(label->text() != label->objectName(), qPrintable(label->objectName()));
    auto *diagnostic = view->findChild<QComboBox *>(QStringLiteral("diagnostic"));
    QCOMPARE(diagnostic->count(), 2);
    QCOMPARE(diagnostic->itemText(0), QStringLiteral("Включена"));
    QCOMPARE(diagnostic->itemText(1), QStringLiteral("Выключена"));
    // The configuration above sets no diagnostic flag, and the page opens with diagnostics on. The
    // stored flag has the opposite sense, as diagnosticOff() shows in
    // diagnosticChoiceReachesModule.
    QCOMPARE(diagnostic->currentIndex(), 0);
    QVERIFY(view->styleSheet().contains(QStringLiteral("#3A6AB4")));
}

void TestModuleViews::frequencyEdit_data()
{
    QTest::addColumn<ModuleType>("type");
    QTest::addColumn<quint32>("kHz");
    QTest::addColumn<double>("typed");
    QTest::addColumn<quint32>("stored");
    QTest::addColumn<bool>("refused");
    QTest::newRow("Vomar-R: 75.00 lies between the bands")
        << ModuleType::VomarR << 101700u << 75.0 << 101700u << true;
    QTest::newRow("Vomar-R: 76.00 opens the upper band")
        << ModuleType::VomarR << 101700u << 76.0 << 76000u << false;
    // Guards the conversion to kHz. In double arithmetic 64.1 * 1000 falls just below 64100, so
    // cutting off the fraction would store 64099; the result has to be rounded.
    QTest::newRow("Vomar-R: 64.10 is 64100 kHz")
        << ModuleType::VomarR << 101700u << 64.1 << 64100u << false;
    QTest::newRow("Vomar-R: 74.00, top of the lower band")
        << ModuleType::VomarR << 101700u << 74.0 << 74000u << false;
    // Typing the value the module already has counts as a choice and signals once, unlike leaving
    // the box untouched, which untypedFrequencyIsLeftAsItIs covers.
    QTest::newRow("Vomar-X: unchanged value still counts")
        << ModuleType::VomarX << 175250u << 175.25 << 175250u << false;
    QTest::newRow("Vomar: 862.00") << ModuleType::Vomar << 175250u << 862.0 << 862000u << false;
}

void TestModuleViews::frequencyEdit()
{
    QFETCH(ModuleType, type);
    QFETCH(quint32, kHz);
    QFETCH(double, typed);
    QFETCH(quint32, stored);
    QFETCH(bool, refused);
    Page p(type, kHz);
    QSignalSpy changed(p.view.get(), &ModuleView::settingsChanged);
    QVERIFY(changed.isValid());
    // Has to exist before the typing starts, since the message about a refused value comes up
    // while the Enter key is being handled.
    MessageBoxes boxes;

    p.typeFrequency(typed);

    QCOMPARE(p.module()->frequency(), stored);
    QCOMPARE(p.frequency()->value(), stored / 1000.0);
    // Several keys are pressed but one signal is expected, so the half-typed values on the way
    // must not be reported. A refused value reports nothing.
    QCOMPARE(changed.count(), refused ? 0 : 1);
    QCOMPARE(boxes.texts(),
             refused ? QStringList {QStringLiteral("Частота введена неверно")} : QStringList {});
}

// Each row holds a frequency the page's usual box could not take: outside its limits, between the
// Vomar-R bands, or, at 175.255 MHz, needing a third decimal.
void TestModuleViews::untypedFrequencyIsLeftAsItIs_data()
{
    QTest::addColumn<ModuleType>("type");
    QTest::addColumn<quint32>("kHz");
    QTest::addColumn<bool>("enter"); // Enter pressed in the box, else the focus moves on
    QTest::newRow("Vomar-X at 30000 kHz, below the box") << ModuleType::VomarX << 30000u << false;
    QTest::newRow("Vomar at 900000 kHz, above the box") << ModuleType::Vomar << 900000u << false;
    QTest::newRow("Vomar-R at 75000 kHz, between the bands")
        << ModuleType::VomarR << 75000u << false;
    QTest::newRow("Vomar-R at 75000 kHz, Enter") << ModuleType::VomarR << 75000u << true;
    QTest::newRow("Vomar-X at 175255 kHz, off the grid") << ModuleType::VomarX << 175255u << false;
}

// The box shows the frequency the module has, whatever it is; focusing the box and leaving it
// without typing chooses nothing, so nothing changes and nothing is said.
void TestModuleViews::untypedFrequencyIsLeftAsItIs()
{
    QFETCH(ModuleType, type);
    QFETCH(quint32, kHz);
    QFETCH(bool, enter);
    Page p(type, kHz);
    // Focus tests need an active window; without one hasFocus() stays false and moving the focus
    // would not finish an edit.
    QVERIFY(QTest::qWaitForWindowActive(p.view.get()));
    QDoubleSpinBox *box = p.frequency();
    // A spin box clamps to its range and rounds to its decimals, so with 48.00 as minimum it would
    // show 48 for 30000 kHz. This holds only if the page widens the box to fit the module's value.
    QCOMPARE(qRound64(box->value() * 1000), qint64(kHz));
    QSignalSpy changed(p.view.get(), &ModuleView::settingsChanged);
    QSignalSpy frequencyChanged(p.module(), &Module::frequencyChanged);
    MessageBoxes boxes;

    box->setFocus();
    QVERIFY(box->hasFocus());
    if (enter)
        QTest::keyClick(box, Qt::Key_Return);
    else
        p.find<QComboBox>("diagnostic")->setFocus();
    // Makes sure that the row without Enter really left the box; otherwise the zero counts below
    // would prove nothing.
    QVERIFY(!box->hasFocus() || enter);
    QTest::qWait(50); // a message box would be answered within this time

    QCOMPARE(changed.count(), 0);
    QCOMPARE(frequencyChanged.count(), 0);
    QCOMPARE(p.module()->frequency(), kHz);
    QCOMPARE(qRound64(box->value() * 1000), qint64(kHz));
    QCOMPARE(boxes.texts(), QStringList());

    // A frequency the operator does type counts, and the box keeps the range it offers once the
    // module is back inside it.
    const bool radio = type == ModuleType::VomarR;
    // Both values lie inside the normal range, so after this edit the widened limits and decimals
    // must be back to those the form starts with.
    p.typeFrequency(radio ? 101.7 : 183.25);
    QCOMPARE(p.module()->frequency(), radio ? 101700u : 183250u);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(box->decimals(), 2);
    QCOMPARE(box->minimum(), radio ? 62.0 : 48.0);
    QCOMPARE(box->maximum(), radio ? 108.0 : 862.0);
}

void TestModuleViews::channelBetweenChannelsIsShownAndReplaced()
{
    // 175251 kHz is 1 kHz above channel 6 at 175250, so it is shown as 6 with a plus sign.
    Page p(ModuleType::VomarX, 175251);
    QComboBox *channel = p.channel();
    QCOMPARE(channel->currentText(), QStringLiteral("6+"));
    // The text is not one of the 99 entries; it exists only in the combo box's line edit. That
    // needs an editable combo box, and the line edit is read-only so that the operator still
    // cannot type a channel.
    QCOMPARE(channel->findText(QStringLiteral("6+")), -1);
    QCOMPARE(channel->count(), 99);
    QVERIFY(channel->lineEdit()->isReadOnly());
    QSignalSpy changed(p.view.get(), &ModuleView::settingsChanged);

    // The operator steps to the next channel with the arrow key.
    channel->setFocus();
    // From 6+ the step down the list must land on 7, not on 6 and not at the start of the list.
    QTest::keyClick(channel, Qt::Key_Down);

    QCOMPARE(channel->currentText(), QStringLiteral("7"));
    QCOMPARE(p.module()->channel(), QStringLiteral("7"));
    QCOMPARE(p.module()->frequency(), 183250u);
    QCOMPARE(p.frequency()->value(), 183.25);
    // Choosing a channel also rewrites the frequency box, and that second update must not be
    // reported as a change of its own.
    QCOMPARE(changed.count(), 1);
}

// The opposite direction to the test above: 471.25 MHz is channel 21, and setting the channel box
// from code must not look like an operator's choice.
void TestModuleViews::channelFollowsFrequencyWithoutItsOwnChange()
{
    Page p(ModuleType::Vomar, 175250);
    QCOMPARE(p.channel()->currentText(), QStringLiteral("6"));
    QSignalSpy changed(p.view.get(), &ModuleView::settingsChanged);

    p.typeFrequency(471.25);

    QCOMPARE(p.channel()->currentText(), QStringLiteral("21"));
    QCOMPARE(p.module()->channel(), QStringLiteral("21"));
    QCOMPARE(changed.count(), 1); // the frequency's, none from the channel box
}

// The raw column is the threshold as the device stores it, which differs from both the entry
// number and the level shown: on Vomar-X, raw 80 is entry 5 and reads 86. Raw 0 fits no Vomar-X
// entry and must leave the box without a selection. The two Vomar rows follow 2 * raw + 1, so 0
// gives 1 and 3 gives 7.
void TestModuleViews::thresholdEntries_data()
{
    QTest::addColumn<ModuleType>("type");
    QTest::addColumn<int>("raw");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("current");
    const QStringList vomarX {"1 / 46 дБмкВ",  "2 / 56 дБмкВ",  "3 / 66 дБмкВ",
                              "4 / 76 дБмкВ",  "5 / 86 дБмкВ",  "6 / 96 дБмкВ",
                              "7 / 106 дБмкВ", "8 / 116 дБмкВ", "9 / 126 дБмкВ"};
    const QStringList vomarR {"1 / 23 дБмкВ", "2 / 31 дБмкВ", "3 / 39 дБмкВ",
                              "4 / 47 дБмкВ", "5 / 55 дБмкВ", "6 / 63 дБмкВ",
                              "7 / 71 дБмкВ", "8 / 79 дБмкВ", "9 / 87 дБмкВ"};
    const QStringList vomar {"1", "3", "5", "7", "9"};
    QTest::newRow("Vomar-X at index 5") << ModuleType::VomarX << 80 << vomarX << "5 / 86 дБмкВ";
    QTest::newRow("Vomar-X matching no entry") << ModuleType::VomarX << 0 << vomarX << QString();
    QTest::newRow("Vomar-R at index 5") << ModuleType::VomarR << 65 << vomarR << "5 / 55 дБмкВ";
    QTest::newRow("Vomar raw 0 reads as 1") << ModuleType::Vomar << 0 << vomar << "1";
    QTest::newRow("Vomar raw 3 reads as 7") << ModuleType::Vomar << 3 << vomar << "7";
}

void TestModuleViews::thresholdEntries()
{
    QFETCH(ModuleType, type);
    QFETCH(int, raw);
    QFETCH(QStringList, entries);
    QFETCH(QString, current);
    Page p(type, 100000, SearchDevice::TarselX, 0, quint8(raw));
    QComboBox *box = p.threshold();
    QStringList texts;
    for (int i = 0; i < box->count(); ++i) {
        texts << box->itemText(i);
        // The entry's data must be the number its text starts with: "5 / 86 дБмкВ" carries 5. A
        // plain Vomar entry such as "7" has no space, so the whole text is taken.
        QCOMPARE(box->itemData(i).toInt(), texts.last().section(QLatin1Char(' '), 0, 0).toInt());
    }
    QCOMPARE(texts, entries);
    // An empty text alone could also come from a blank entry; the index tells that nothing is
    // selected.
    QCOMPARE(box->currentIndex() == -1, current.isEmpty());
    QCOMPARE(box->currentText(), current);
}

void TestModuleViews::thresholdChoiceReachesModule()
{
    Page p(ModuleType::VomarX, 175250, SearchDevice::TarselX, 0, 80);
    QSignalSpy threshold(p.view.get(), &ModuleView::thresholdLevelChanged);
    QSignalSpy settings(p.view.get(), &ModuleView::settingsChanged);
    p.threshold()->setFocus();
    QTest::keyClick(p.threshold(), Qt::Key_Down);
    QCOMPARE(p.module()->thresholdLevel(), 6);
    // The choice is turned back into the raw scale: entry 5 was raw 80, and entry 6 is stored as
    // 90.
    QCOMPARE(int(p.device.thresholdLevels()[Slot]), 90);
    QCOMPARE(threshold.count(), 1);
    // Thresholds have a signal of their own and are kept apart from the slot configuration, so
    // picking one must not announce changed settings as well.
    QCOMPARE(settings.count(), 0);
}

void TestModuleViews::vomarThresholdRowOnlyOnTarselX_data()
{
    QTest::addColumn<SearchDevice::DeviceType>("model");
    QTest::newRow("Tarsel-X: shown") << SearchDevice::TarselX;
    QTest::newRow("Tarsel: hidden") << SearchDevice::Tarsel;
}

void TestModuleViews::vomarThresholdRowOnlyOnTarselX()
{
    QFETCH(SearchDevice::DeviceType, model);
    Page p(ModuleType::Vomar, 175250, model);
    const bool shown = model == SearchDevice::TarselX;
    // isVisible() is true only when the parents are shown too, so this check depends on Page
    // having shown the view.
    QCOMPARE(p.threshold()->isVisible(), shown);
    QCOMPARE(p.find<QLabel>("moduleThresholdLevelLabel")->isVisible(), shown);
    QCOMPARE(p.find<QLabel>("moduleThresholdLevelLabel")->text(),
             QStringLiteral("Пороговый уровень"));
    // Shows that the page itself is visible, so a hidden threshold row is hidden for its own sake.
    QVERIFY(p.find<QWidget>("diagnostic")->isVisible());
}

void TestModuleViews::diagnosticChoiceReachesModule()
{
    Page p(ModuleType::VomarR, 101700);
    QSignalSpy changed(p.view.get(), &ModuleView::settingsChanged);
    auto *box = p.find<QComboBox>("diagnostic");
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Down);
    QCOMPARE(box->currentText(), QStringLiteral("Выключена"));
    QVERIFY(!p.module()->diagnostic());
    // The configuration stores the opposite of the module's value: diagnostic() false means
    // diagnosticOff() true.
    QVERIFY(p.device.config().slots[Slot].diagnosticOff());
    QCOMPARE(changed.count(), 1);
}

void TestModuleViews::standardsOpenUnchangedAndFollowChoice()
{
    // Option bits: video standard in bit 0, sound standard in bit 1.
    Page p(ModuleType::VomarX, 175250, SearchDevice::TarselX, 0x03);
    auto *vomarX = qobject_cast<VomarX *>(p.module());
    QCOMPARE(p.find<QComboBox>("soundStandart")->currentText(), QStringLiteral("A2"));
    QCOMPARE(p.find<QComboBox>("videoStandart")->currentText(), QStringLiteral("B/G"));
    QCOMPARE(vomarX->soundStandart(), VomarX::A2);
    QCOMPARE(vomarX->videoStandart(), VomarX::BG);
    // Filling the two boxes must not write anything back; opening a page leaves the options byte
    // as it was.
    QCOMPARE(int(p.device.config().slots[Slot].moduleOptions), 0x03);

    QSignalSpy changed(p.view.get(), &ModuleView::settingsChanged);
    auto *sound = p.find<QComboBox>("soundStandart");
    sound->setFocus();
    // One step up from A2 clears bit 1 and takes the options from 0x03 to 0x01. The video standard
    // in bit 0 has to survive, which is why it is checked again.
    QTest::keyClick(sound, Qt::Key_Up);
    QCOMPARE(sound->currentText(), QStringLiteral("NICAM"));
    QCOMPARE(vomarX->soundStandart(), VomarX::NICAM);
    QCOMPARE(vomarX->videoStandart(), VomarX::BG);
    QCOMPARE(changed.count(), 1);
    auto *video = p.find<QComboBox>("videoStandart");
    video->setFocus();
    QTest::keyClick(video, Qt::Key_Up);
    QCOMPARE(vomarX->videoStandart(), VomarX::DK);
    // The second step clears bit 0 as well, 0x01 to 0x00. Each choice is reported separately,
    // hence a count of two.
    QCOMPARE(int(p.device.config().slots[Slot].moduleOptions), 0x00);
    QCOMPARE(changed.count(), 2);
}

void TestModuleViews::volumeZeroShownAsOneUntilEdited()
{
    Page p(ModuleType::VomarR, 101700, SearchDevice::TarselX, 0x00);
    auto *vomarR = qobject_cast<VomarR *>(p.module());
    auto *volume = p.find<QSpinBox>("volume");
    QCOMPARE(volume->minimum(), 1);
    QCOMPARE(volume->maximum(), 15);
    QCOMPARE(volume->value(), 1);
    // The box starts at 1, so a stored 0 can only be shown as 1. Merely opening the page must not
    // turn that display into a new stored value.
    QCOMPARE(vomarR->volume(), 0);

    QSignalSpy changed(p.view.get(), &ModuleView::settingsChanged);
    volume->setFocus();
    QTest::keyClick(volume, Qt::Key_Return); // finishing the edit, even unchanged, counts
    // Enter stores the 1 because it differs from the module's 0. Where box and module already
    // agree, volumeFinishedAgainChangesNothing expects no signal.
    QCOMPARE(vomarR->volume(), 1);
    QCOMPARE(changed.count(), 1);
    volume->selectAll();
    // Passes through 1 on the way to 12, yet only the finished value may be stored and reported.
    QTest::keyClicks(volume, QStringLiteral("12"));
    QTest::keyClick(volume, Qt::Key_Return);
    QCOMPARE(vomarR->volume(), 12);
    QCOMPARE(changed.count(), 2);
}

void TestModuleViews::radioIndicationFollowsModule()
{
    Page p(ModuleType::VomarR, 101700, SearchDevice::TarselX, 0x10); // RDS present, mono
    QCOMPARE(p.text("rdsStatus"), QStringLiteral("Есть"));
    QCOMPARE(p.text("stereoStatus"), QStringLiteral("Моно"));
    // Both arguments are masks with a bit per slot, RDS first and stereo second. Bit 5 is clear in
    // the first and set in the second, so both labels flip, and they must do so before the call
    // returns, since nothing waits here.
    p.device.setRdsStereo(0, 1 << Slot);
    QCOMPARE(p.text("rdsStatus"), QStringLiteral("Нет"));
    QCOMPARE(p.text("stereoStatus"), QStringLiteral("Стерео"));
}

void TestModuleViews::levelAndStatusFollowModule()
{
    Page p(ModuleType::VomarX, 175250);
    quint8 levels[16] = {};
    // A raw level of 70 is expected as step 4 on the scale and as 76 in the text, so neither label
    // shows the raw number.
    levels[Slot] = 70;
    p.device.setSignalLevels(levels);
    QCOMPARE(p.text("scaleLevel"), signalLevelName(4));
    QCOMPARE(p.text("signalLevel"), QStringLiteral("76 дБмкВ"));
    QCOMPARE(p.text("moduleStatus"), statusName(ModuleStatus()));
    p.device.setErrors(0, 1 << Slot, 0);
    QCOMPARE(p.text("moduleStatus"), statusName(p.module()->status()));
    // Without this the comparison above could pass with a module that never took the error, as
    // both sides would still give the old status.
    QVERIFY(p.module()->hasErrors());
}

void TestModuleViews::clickOnBackgroundFinishesEdit()
{
    Page p(ModuleType::VomarX, 175250);
    QVERIFY(QTest::qWaitForWindowActive(p.view.get()));
    QSignalSpy changed(p.view.get(), &ModuleView::settingsChanged);
    QDoubleSpinBox *box = p.frequency();
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, box->locale().toString(183.25, 'f', 2));
    // Typing alone must report nothing; the edit is still open until the click.
    QCOMPARE(changed.count(), 0);
    // A label does not take focus by default, so clicking it ends the edit only if the page around
    // it acts on the click.
    QTest::mouseClick(p.find<QLabel>("moduleStatus"), Qt::LeftButton);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(p.module()->frequency(), 183250u);
}

void TestModuleViews::backButtonSignalsBack()
{
    Page p(ModuleType::Vomar, 175250);
    QSignalSpy back(p.view.get(), &ModuleView::back);
    QTest::mouseClick(p.find<QPushButton>("backBtn"), Qt::LeftButton);
    QCOMPARE(back.count(), 1);
}

// With no edit pending, a single Escape asks to go back at once, from the frequency box as well as
// from the channel box. The page only emits the signal and stays open, so the same page can be
// used for the second press.
void TestModuleViews::escapeSignalsBack()
{
    Page p(ModuleType::VomarX, 175250);
    QVERIFY(QTest::qWaitForWindowActive(p.view.get()));
    QSignalSpy back(p.view.get(), &ModuleView::back);
    p.frequency()->setFocus();
    // The key goes to the widget that holds the focus, as a real key press would. focusWidget() is
    // null while the window is inactive, hence the wait above.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(back.count(), 1);
    p.channel()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(back.count(), 2);
}

// The rows cover edits in different states: text still below the box's minimum (1 on Vomar-X),
// text already valid (1 for the volume), and a step with the arrow key, which changes the box's
// value at once without finishing the edit. In the last row Escape must bring back the displayed 1
// while the module keeps its 0.
void TestModuleViews::escapeTakesBackAnUnfinishedEdit_data()
{
    QTest::addColumn<ModuleType>("type");
    QTest::addColumn<quint8>("options");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed"); // after selecting the field's text; empty: one step up
    // Vomar-R at 101.70 MHz, volume 10; Vomar-X at 175.25 MHz.
    QTest::newRow("frequency, a part of it typed")
        << ModuleType::VomarR << quint8(0x0A) << "frequency"
        << "100";
    QTest::newRow("frequency, a value out of range begun")
        << ModuleType::VomarX << quint8(0x00) << "frequency"
        << "1";
    QTest::newRow("frequency, stepped")
        << ModuleType::VomarX << quint8(0x00) << "frequency" << QString();
    QTest::newRow("volume, a digit typed") << ModuleType::VomarR << quint8(0x0A) << "volume"
                                           << "1";
    QTest::newRow("volume, stepped") << ModuleType::VomarR << quint8(0x0A) << "volume" << QString();
    QTest::newRow("volume, stored 0 shown as 1")
        << ModuleType::VomarR << quint8(0x00) << "volume" << "5";
}

// The first Escape in a field with an edit not yet finished shows the module's value again and
// stays; leaving the field then, or the page with a second Escape, changes nothing.
void TestModuleViews::escapeTakesBackAnUnfinishedEdit()
{
    QFETCH(ModuleType, type);
    QFETCH(quint8, options);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    Page p(type, type == ModuleType::VomarR ? 101700 : 175250, SearchDevice::TarselX, options);
    QVERIFY(QTest::qWaitForWindowActive(p.view.get()));
    auto *box = p.view->findChild<QAbstractSpinBox *>(field);
    QVERIFY(box);
    const QString shown = box->text();
    // Copies the bytes of the whole configuration, so a change to a field the test does not think
    // of is noticed too.
    const QByteArray config(reinterpret_cast<const char *>(&p.device.config()),
                            sizeof(DeviceConfig));
    QSignalSpy changed(p.view.get(), &ModuleView::settingsChanged);
    QSignalSpy back(p.view.get(), &ModuleView::back);

    box->setFocus();
    if (typed.isEmpty()) {
        QTest::keyClick(box, Qt::Key_Up);
    } else {
        box->selectAll();
        QTest::keyClicks(box, typed);
    }
    // Proves that an edit is really pending; otherwise the first Escape would rightly go back and
    // the test would check nothing.
    QVERIFY(box->text() != shown);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(back.count(), 0);
    QCOMPARE(box->text(), shown);
    QVERIFY(box->hasFocus());

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(back.count(), 1);
    // Losing focus is the other way a spin box finishes an edit, so this would store the discarded
    // value if the page still remembered it.
    box->clearFocus(); // as the page hides
    QCOMPARE(changed.count(), 0);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(&p.device.config()), sizeof(DeviceConfig)),
             config);

    // An edit after the one taken back is finished as usual.
    box->setFocus();
    // The step gives a new valid value in each row, for example 101.70 to 101.75 MHz or volume 10
    // to 11, so exactly one change is due.
    QTest::keyClick(box, Qt::Key_Up);
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(changed.count(), 1);
}

// "175.25 МГц" as the configuration table shows it, also in Russian; a comma typed out of habit
// is the decimal point.
void TestModuleViews::frequencyWithADecimalPointInEveryLanguage()
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    Page p(ModuleType::VomarX, 175250);
    // Restored as soon as the page is built, because a failing check returns from the function at
    // once and would otherwise leave Russian as the default for later tests.
    QLocale::setDefault(before);
    QVERIFY(QTest::qWaitForWindowActive(p.view.get()));
    QDoubleSpinBox *box = p.frequency();
    // Russian writes a decimal comma, so the point shows that the box does not follow the default
    // locale. Only the start is compared, as the unit follows the number.
    QVERIFY(box->text().startsWith(QStringLiteral("175.25")));
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("183,25"));
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(p.module()->frequency(), 183250u);
    QVERIFY(box->text().startsWith(QStringLiteral("183.25")));
}

// One change, one exchange: leaving the box again after the edit has been taken changes nothing.
void TestModuleViews::volumeFinishedAgainChangesNothing()
{
    Page p(ModuleType::VomarR, 101700, SearchDevice::TarselX, 0x0A);
    QVERIFY(QTest::qWaitForWindowActive(p.view.get()));
    auto *volume = p.find<QSpinBox>("volume");
    QSignalSpy changed(p.view.get(), &ModuleView::settingsChanged);
    volume->setFocus();
    QTest::keyClick(volume, Qt::Key_Return); // unchanged
    // The module holds 10 (0x0A) and the box shows 10, so Enter has nothing to store.
    QCOMPARE(changed.count(), 0);
    volume->selectAll();
    QTest::keyClicks(volume, QStringLiteral("14"));
    QTest::keyClick(volume, Qt::Key_Return);
    QCOMPARE(changed.count(), 1);
    // From here the box is finished three more times: by losing focus, by Enter, and by losing
    // focus again. With 14 already stored, none of them may add to the count.
    p.find<QComboBox>("diagnostic")->setFocus();
    volume->setFocus();
    QTest::keyClick(volume, Qt::Key_Return);
    p.find<QComboBox>("diagnostic")->setFocus();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(qobject_cast<VomarR *>(p.module())->volume(), 14);
}

// Supplies main() with a QApplication, which the widgets need. The moc output is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestModuleViews)
#include "tst_moduleviews.moc"
