/*
 * Checks how each kind of module converts raw bytes, validates frequencies and writes settings
 * back. ModuleFixture supplies a device state, a module bound to one slot of it and a list of
 * events. A test changes the module or the state and then compares both the stored bytes and the
 * whole event list, so a missing, extra or misplaced event fails it. Setters are expected to stay
 * silent when the value does not change. Tests with a _data function run once for each of its
 * rows, each time with a fresh fixture.
 */
#include "ModuleFixture.h"
#include "ModuleType.h"
#include "WrongChannelName.h"

#include <QtTest/QtTest>

namespace {

constexpr quint8 Empty = quint8(ModuleType::Empty);
constexpr quint8 Vomar = quint8(ModuleType::Vomar);
// The suffix keeps this constant apart from the class VomarX, which the casts below need by that
// name.
constexpr quint8 VomarXType = quint8(ModuleType::VomarX);
constexpr quint8 VomarRType = quint8(ModuleType::VomarR);
// Stands for the codes without a class of their own; the factory makes an UnknownModule for it.
constexpr quint8 Unknown = 9;

} // namespace

class TestModules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void levelConversions_data();
    void levelConversions();
    void thresholdConversions_data();
    void thresholdConversions();
    void thresholdIndicesRoundTrip_data();
    void thresholdIndicesRoundTrip();
    void validFrequencies_data();
    void validFrequencies();
    void slotBitsAreReadInPlace();
    void setFrequency_data();
    void setFrequency();
    void setChannel_data();
    void setChannel();
    void unknownChannelChangesNothing();
    void setDiagnostic();
    void setThresholdLevelStoresTheRawByte();
    void videoAndSoundStandarts();
    void volume();
    void setRdsStereo_data();
    void setRdsStereo();
    void onlyTheFmModuleTakesRdsStereo();
};

// Every raw level byte is signed; divisions truncate toward zero; the scale is clamped to 0..9.
void TestModules::levelConversions_data()
{
    QTest::addColumn<quint8>("type");
    QTest::addColumn<quint8>("raw");
    QTest::addColumn<int>("scaleOf");
    QTest::addColumn<int>("signalOf");
    QTest::addColumn<int>("thresholdOf");
    QTest::addColumn<int>("scaleLevel");
    // Vomar-X counts in steps of 10 from 30, and its signal level is the raw value plus 6: (70 -
    // 30) / 10 = 4 and 70 + 6 = 76.
    QTest::newRow("Vomar-X level 70") << VomarXType << quint8(70) << 4 << 76 << 4 << 4;
    QTest::newRow("Vomar-X level 0 is below the scale")
        << VomarXType << quint8(0) << -3 << 6 << -3 << 0;
    // The byte 250 is -6 when signed: (-6 - 30) / 10 = -3, and the signal level is -6 + 6 = 0.
    // Read as unsigned it would top the scale instead.
    QTest::newRow("Vomar-X 250 reads as -6") << VomarXType << quint8(250) << -3 << 0 << -3 << 0;
    // (25 - 30) / 10 is -5 / 10, which gives 0 in integer division; rounding down would give -1.
    QTest::newRow("Vomar-X 25 truncates toward zero")
        << VomarXType << quint8(25) << 0 << 31 << 0 << 0;
    QTest::newRow("Vomar-X 127 tops the scale") << VomarXType << quint8(127) << 9 << 133 << 9 << 9;
    QTest::newRow("Vomar-X 128 reads as -128")
        << VomarXType << quint8(128) << -15 << -122 << -15 << 0;
    // Vomar-R counts in steps of 8 from 25, and its signal level is the raw value minus 10: (65 -
    // 25) / 8 = 5 and 65 - 10 = 55.
    QTest::newRow("Vomar-R level 65") << VomarRType << quint8(65) << 5 << 55 << 5 << 5;
    QTest::newRow("Vomar-R 20 truncates toward zero")
        << VomarRType << quint8(20) << 0 << 10 << 0 << 0;
    QTest::newRow("Vomar-R 200 reads as -56")
        << VomarRType << quint8(200) << -10 << -66 << -10 << 0;
    // (127 - 25) / 8 = 12. Only the last column is clamped; the plain conversion and the threshold
    // keep the 12.
    QTest::newRow("Vomar-R 127 is clamped to 9")
        << VomarRType << quint8(127) << 12 << 117 << 12 << 9;
    // A Vomar stores a step, not a level: steps 1, 3 and 4 give 2 * step + 1, that is 3, 7 and 9.
    // It has no signal level, so that column stays 0.
    QTest::newRow("Vomar step 1") << Vomar << quint8(1) << 3 << 0 << 3 << 3;
    QTest::newRow("Vomar step 3") << Vomar << quint8(3) << 7 << 0 << 7 << 7;
    QTest::newRow("Vomar step 4") << Vomar << quint8(4) << 9 << 0 << 9 << 9;
    // Raw 0 is the one value whose two readings differ: no signal as a level, but index 1 as a
    // threshold.
    QTest::newRow("Vomar 0 reads as threshold 1") << Vomar << quint8(0) << 0 << 0 << 1 << 0;
    QTest::newRow("Vomar 5 is no step") << Vomar << quint8(5) << 0 << 0 << 0 << 0;
    QTest::newRow("Vomar 255 is no step") << Vomar << quint8(255) << 0 << 0 << 0 << 0;
    QTest::newRow("empty slot") << Empty << quint8(70) << 0 << 0 << 0 << 0;
    QTest::newRow("unknown module") << Unknown << quint8(70) << 0 << 0 << 0 << 0;
}

void TestModules::levelConversions()
{
    QFETCH(quint8, type);
    QFETCH(quint8, raw);
    QFETCH(int, scaleOf);
    QFETCH(int, signalOf);
    QFETCH(int, thresholdOf);
    QFETCH(int, scaleLevel);
    ModuleFixture f(type);
    QCOMPARE(f.module->scaleLevelOf(raw), scaleOf);
    QCOMPARE(f.module->signalLevelOf(raw), signalOf);
    QCOMPARE(f.module->thresholdLevelOf(raw), thresholdOf);
    // The bytes are written after the module was built, so the getters must read the state at the
    // time of the call and not a copy taken earlier.
    f.state.signalLevels[ModuleFixture::Slot] = raw;
    f.state.thresholdLevels[ModuleFixture::Slot] = raw;
    QCOMPARE(f.module->scaleLevel(), scaleLevel);
    QCOMPARE(f.module->signalLevel(), signalOf);
    QCOMPARE(f.module->thresholdLevel(), thresholdOf);
}

void TestModules::thresholdConversions_data()
{
    QTest::addColumn<quint8>("type");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("raw");
    QTest::addColumn<int>("dB");
    // The inverse of the scale conversion: 5 * 10 + 30 = 80, and the level in dB adds 6 to give
    // 86.
    QTest::newRow("Vomar-X index 5") << VomarXType << 5 << 80 << 86;
    QTest::newRow("Vomar-X index 0") << VomarXType << 0 << 30 << 36;
    QTest::newRow("Vomar-X index 9") << VomarXType << 9 << 120 << 126;
    // 30 * 10 + 30 = 330 does not fit a byte and is stored as 330 - 256 = 74, while the level in
    // dB is computed from the full value: 330 + 6 = 336.
    QTest::newRow("Vomar-X result kept to 8 bits") << VomarXType << 30 << 330 % 256 << 336;
    // 25 + 5 * 8 = 65, and 65 - 10 = 55.
    QTest::newRow("Vomar-R index 5") << VomarRType << 5 << 65 << 55;
    QTest::newRow("Vomar-R index 1") << VomarRType << 1 << 33 << 23;
    // (7 - 1) / 2 = 3. Even indices such as 4 have no step and give raw 0.
    QTest::newRow("Vomar index 7") << Vomar << 7 << 3 << 0;
    QTest::newRow("Vomar index 3") << Vomar << 3 << 1 << 0;
    QTest::newRow("Vomar index 4 is no step") << Vomar << 4 << 0 << 0;
    QTest::newRow("empty slot") << Empty << 5 << 0 << 0;
    QTest::newRow("unknown module") << Unknown << 5 << 0 << 0;
}

void TestModules::thresholdConversions()
{
    QFETCH(quint8, type);
    QFETCH(int, index);
    QFETCH(int, raw);
    QFETCH(int, dB);
    ModuleFixture f(type);
    QCOMPARE(int(f.module->thresholdRawOf(index)), raw);
    QCOMPARE(f.module->thresholdLevelDb(index), dB);
}

void TestModules::thresholdIndicesRoundTrip_data()
{
    QTest::addColumn<quint8>("type");
    QTest::addColumn<QList<int>>("indices");
    QTest::newRow("Vomar-X") << VomarXType << QList<int> {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    QTest::newRow("Vomar-R") << VomarRType << QList<int> {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    // Index 1 is stored as raw 0, which reads back as 1. Even indices are left out because they do
    // not survive: 4 is also stored as raw 0 and would return as 1.
    QTest::newRow("Vomar, 1 via the raw 0") << Vomar << QList<int> {1, 3, 5, 7, 9};
}

void TestModules::thresholdIndicesRoundTrip()
{
    QFETCH(quint8, type);
    QFETCH(QList<int>, indices);
    ModuleFixture f(type);
    // A failed QCOMPARE leaves the test function at once, so the indices after the first mismatch
    // are not tried.
    for (int index : indices)
        QCOMPARE(f.module->thresholdLevelOf(f.module->thresholdRawOf(index)), index);
}

void TestModules::validFrequencies_data()
{
    QTest::addColumn<quint8>("type");
    QTest::addColumn<quint32>("kHz");
    QTest::addColumn<bool>("valid");
    for (quint8 tv : {Vomar, VomarXType}) {
        const QByteArray name = tv == Vomar ? "Vomar" : "Vomar-X";
        QTest::newRow(name + " 30000") << tv << 30000u << false;
        QTest::newRow(name + " 47999") << tv << 47999u << false;
        // Both limits belong to the range: 48000 and 862000 are accepted, one kHz outside either
        // is refused.
        QTest::newRow(name + " 48000") << tv << 48000u << true;
        QTest::newRow(name + " 862000") << tv << 862000u << true;
        QTest::newRow(name + " 862001") << tv << 862001u << false;
    }
    // Vomar-R has two separate bands, 62000 to 74000 and 76000 to 108000, limits included; the gap
    // between them must be refused as well.
    QTest::newRow("Vomar-R 61999") << VomarRType << 61999u << false;
    QTest::newRow("Vomar-R 62000") << VomarRType << 62000u << true;
    QTest::newRow("Vomar-R 74000") << VomarRType << 74000u << true;
    QTest::newRow("Vomar-R 74001") << VomarRType << 74001u << false;
    QTest::newRow("Vomar-R 75000 between the bands") << VomarRType << 75000u << false;
    QTest::newRow("Vomar-R 75999") << VomarRType << 75999u << false;
    QTest::newRow("Vomar-R 76000") << VomarRType << 76000u << true;
    QTest::newRow("Vomar-R 108000") << VomarRType << 108000u << true;
    QTest::newRow("Vomar-R 108001") << VomarRType << 108001u << false;
    QTest::newRow("empty slot 175250") << Empty << 175250u << false;
    // This request equals the frequency the fixture starts with and must still be refused, so
    // validity has to be tested before the check for an unchanged value.
    QTest::newRow("unknown module 100000") << Unknown << 100000u << false;
}

void TestModules::validFrequencies()
{
    QFETCH(quint8, type);
    QFETCH(quint32, kHz);
    QFETCH(bool, valid);
    ModuleFixture f(type, 100000);
    QCOMPARE(f.module->isValidFrequency(kHz), valid);
    QCOMPARE(f.module->setFrequency(kHz), valid);
    // A refused request must leave the starting 100000 kHz in the slot.
    QCOMPARE(f.module->frequency(), valid ? kHz : 100000u);
}

void TestModules::slotBitsAreReadInPlace()
{
    ModuleFixture f(VomarXType, 175250);
    QCOMPARE(f.module->slot(), ModuleFixture::Slot);
    QCOMPARE(f.module->frequency(), 175250u);
    QCOMPARE(f.module->channel(), QStringLiteral("6"));
    QCOMPARE(f.module->channels().size(), 99);
    QVERIFY(f.module->diagnostic());
    // The slot stores the switch inverted: a set bit means that diagnostics are off, so a cleared
    // slot has them on.
    f.slot().setDiagnosticOff(true);
    QVERIFY(!f.module->diagnostic());
    // Bit 0 selects the video standard and bit 1 the sound standard; with both set they read as BG
    // and A2.
    f.slot().moduleOptions = 0x03;
    // qobject_cast gives null for any other class, so the fixture has to be built with VomarXType.
    auto *x = qobject_cast<VomarX *>(f.module.get());
    QCOMPARE(x->videoStandart(), VomarX::BG);
    QCOMPARE(x->soundStandart(), VomarX::A2);
    f.state.model = SearchDevice::TarselX;
    QCOMPARE(f.module->deviceModel(), SearchDevice::TarselX);
    // Writes land in the slot's own bytes only.
    QVERIFY(f.module->setFrequency(183250));
    QCOMPARE(f.slot().frequency(), 183250u);
    // Reads the neighbours on both sides, so the fixture's slot must be neither the first nor the
    // last.
    QCOMPARE(f.state.config.slots[ModuleFixture::Slot - 1].raw(), 0u);
    QCOMPARE(f.state.config.slots[ModuleFixture::Slot + 1].raw(), 0u);
    // The frequency write must also leave the type code in the same slot alone.
    QCOMPARE(f.slot().moduleType(), VomarXType);
}

void TestModules::setFrequency_data()
{
    QTest::addColumn<quint8>("type");
    QTest::addColumn<quint32>("from");
    QTest::addColumn<quint32>("to");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QStringList>("events");
    QTest::newRow("new channel: channel before frequency")
        << VomarXType << 175250u << 183250u << true << QStringList {"channel 7", "frequency"};
    // 175300 is 50 kHz above channel 6, and such a frequency is named after the channel with a
    // plus sign.
    QTest::newRow("off the channel grid")
        << Vomar << 175250u << 175300u << true << QStringList {"channel 6+", "frequency"};
    // 175300 and 175400 are both named 6+, so the channel has not changed and only the frequency
    // is reported.
    QTest::newRow("same channel name: frequency only")
        << VomarXType << 175300u << 175400u << true << QStringList {"frequency"};
    QTest::newRow("no channels: frequency only")
        << VomarRType << 100000u << 101000u << true << QStringList {"frequency"};
    QTest::newRow("current frequency: accepted silently")
        << VomarXType << 175250u << 175250u << true << QStringList {};
    QTest::newRow("too low: refused silently")
        << VomarXType << 175250u << 30000u << false << QStringList {};
}

void TestModules::setFrequency()
{
    QFETCH(quint8, type);
    QFETCH(quint32, from);
    QFETCH(quint32, to);
    QFETCH(bool, accepted);
    QFETCH(QStringList, events);
    ModuleFixture f(type, from);
    QCOMPARE(f.module->setFrequency(to), accepted);
    QCOMPARE(f.events, events);
    QCOMPARE(f.module->frequency(), accepted ? to : from);
}

void TestModules::setChannel_data()
{
    QTest::addColumn<quint32>("from");
    QTest::addColumn<QString>("channel");
    QTest::addColumn<quint32>("frequency");
    QTest::addColumn<QStringList>("events");
    // The order is the reverse of setFrequency: here the frequency is reported first and the
    // channel after it.
    QTest::newRow("frequency before channel")
        << 175250u << "S40" << 463250u << QStringList {"frequency", "channel S40"};
    // 6+ and 6 are different names, so the call goes through and moves the frequency from 175300
    // to 175250.
    QTest::newRow("back onto the grid from 6+")
        << 175300u << "6" << 175250u << QStringList {"frequency", "channel 6"};
    QTest::newRow("same name: nothing") << 175250u << "6" << 175250u << QStringList {};
}

void TestModules::setChannel()
{
    QFETCH(quint32, from);
    QFETCH(QString, channel);
    QFETCH(quint32, frequency);
    QFETCH(QStringList, events);
    ModuleFixture f(VomarXType, from);
    f.module->setChannel(channel);
    QCOMPARE(f.events, events);
    QCOMPARE(f.module->frequency(), frequency);
    QCOMPARE(f.module->channel(), channel);
}

void TestModules::unknownChannelChangesNothing()
{
    ModuleFixture f(Vomar, 175250);
    // The name must be looked up before anything is written or reported, since the checks below
    // expect the old values and no events after the exception.
    QVERIFY_EXCEPTION_THROWN(f.module->setChannel(QStringLiteral("S9")), WrongChannelName);
    QCOMPARE(f.module->frequency(), 175250u);
    QCOMPARE(f.module->channel(), QStringLiteral("6"));
    QCOMPARE(f.events, QStringList());
}

void TestModules::setDiagnostic()
{
    ModuleFixture f(Vomar, 175250);
    // A new slot already has diagnostics on, so this call changes nothing and must not be
    // reported.
    f.module->setDiagnostic(true);
    QCOMPARE(f.events, QStringList());
    f.module->setDiagnostic(false);
    QVERIFY(f.slot().diagnosticOff());
    f.module->setDiagnostic(true);
    QVERIFY(!f.slot().diagnosticOff());
    // The inner brackets are needed because the preprocessor would otherwise split the macro
    // argument at the comma inside the braces.
    QCOMPARE(f.events, (QStringList {"diagnostic 0", "diagnostic 1"}));
}

void TestModules::setThresholdLevelStoresTheRawByte()
{
    ModuleFixture f(VomarXType);
    // Index 5 is stored as 5 * 10 + 30 = 80 in the state's threshold array, but the event carries
    // the index.
    f.module->setThresholdLevel(5);
    QCOMPARE(int(f.state.thresholdLevels[ModuleFixture::Slot]), 80);
    QCOMPARE(f.module->thresholdLevel(), 5);
    f.module->setThresholdLevel(5);
    QCOMPARE(f.events, QStringList {"threshold 5"});

    // On a Tarsel the raw 0 already reads as index 1.
    ModuleFixture vomar(Vomar);
    vomar.module->setThresholdLevel(1);
    // (7 - 1) / 2 = 3 is stored. The call before it leaves no event, so this is the only one in
    // the list.
    vomar.module->setThresholdLevel(7);
    QCOMPARE(int(vomar.state.thresholdLevels[ModuleFixture::Slot]), 3);
    QCOMPARE(vomar.events, QStringList {"threshold 7"});
}

void TestModules::videoAndSoundStandarts()
{
    ModuleFixture f(VomarXType);
    auto *x = qobject_cast<VomarX *>(f.module.get());
    f.slot().moduleOptions = 0x80; // PLL failure, kept by the setters
    // DK and NICAM are the cleared states of bits 0 and 1, so both calls match the current options
    // and stay silent.
    x->setVideoStandart(VomarX::DK);
    x->setSoundStandart(VomarX::NICAM);
    QCOMPARE(f.events, QStringList());
    x->setVideoStandart(VomarX::BG);
    QCOMPARE(int(f.slot().moduleOptions), 0x81);
    x->setSoundStandart(VomarX::A2);
    QCOMPARE(int(f.slot().moduleOptions), 0x83);
    // Clears bit 0 only: 0x83 becomes 0x82, which keeps the sound standard and the PLL flag.
    x->setVideoStandart(VomarX::DK);
    QCOMPARE(int(f.slot().moduleOptions), 0x82);
    QCOMPARE(f.events, (QStringList {"video 1", "sound 1", "video 0"}));
    // The key lookup works only while the enums are registered with Qt's meta-object system and
    // keep these spellings.
    QCOMPARE(QMetaEnum::fromType<VomarX::VideoStandart>().valueToKey(VomarX::BG), "BG");
    QCOMPARE(QMetaEnum::fromType<VomarX::SoundStandart>().valueToKey(VomarX::NICAM), "NICAM");
}

void TestModules::volume()
{
    ModuleFixture f(VomarRType, 100000);
    auto *r = qobject_cast<VomarR *>(f.module.get());
    // 0xB0 sets bits 7, 5 and 4 and leaves the volume in the low four bits at 0, so the first call
    // below changes nothing.
    f.slot().moduleOptions = 0xB0; // PLL failure, stereo and RDS stay
    r->setVolume(0);
    QCOMPARE(f.events, QStringList());
    r->setVolume(15);
    QCOMPARE(int(f.slot().moduleOptions), 0xBF);
    // Going from 15 down to 7 shows that the old volume bits are cleared first; merely OR-ing 7 in
    // would leave 0xBF.
    r->setVolume(7);
    QCOMPARE(int(f.slot().moduleOptions), 0xB7);
    QCOMPARE(r->volume(), 7);
    QVERIFY(r->rds());
    QVERIFY(r->stereo());
    QCOMPARE(f.events, (QStringList {"volume 15", "volume 7"}));
}

void TestModules::setRdsStereo_data()
{
    QTest::addColumn<quint8>("options");
    QTest::addColumn<bool>("rds");
    QTest::addColumn<bool>("stereo");
    QTest::addColumn<int>("after");
    QTest::addColumn<QStringList>("events");
    // 0x35 is RDS in bit 4 (0x10), stereo in bit 5 (0x20) and volume 5.
    QTest::newRow("both unchanged") << quint8(0x35) << true << true << 0x35 << QStringList {};
    QTest::newRow("both changed: rds first")
        << quint8(0x05) << true << true << 0x35 << QStringList {"rds 1", "stereo 1"};
    // 0xB5 without 0x30 is 0x85: the PLL flag and the volume stay.
    QTest::newRow("both lost") << quint8(0xB5) << false << false << 0x85
                               << QStringList {"rds 0", "stereo 0"};
    // RDS is already on in 0x10, so only stereo is written and reported.
    QTest::newRow("stereo only") << quint8(0x10) << true << true << 0x30
                                 << QStringList {"stereo 1"};
}

void TestModules::setRdsStereo()
{
    QFETCH(quint8, options);
    QFETCH(bool, rds);
    QFETCH(bool, stereo);
    QFETCH(int, after);
    QFETCH(QStringList, events);
    ModuleFixture f(VomarRType, 100000);
    f.slot().moduleOptions = options;
    f.module->setRdsStereo(rds, stereo);
    QCOMPARE(int(f.slot().moduleOptions), after);
    QCOMPARE(f.events, events);
}

void TestModules::onlyTheFmModuleTakesRdsStereo()
{
    // The call goes through the common module interface, so each other type has to accept it
    // without touching its options or reporting an event.
    for (quint8 type : {Empty, Vomar, VomarXType, Unknown}) {
        ModuleFixture f(type);
        f.module->setRdsStereo(true, true);
        QCOMPARE(int(f.slot().moduleOptions), 0);
        QCOMPARE(f.events, QStringList());
    }
}

QTEST_GUILESS_MAIN(TestModules)
#include "tst_modules.moc"
