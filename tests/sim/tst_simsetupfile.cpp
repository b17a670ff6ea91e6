/*
 * Checks how chassis descriptions in INI form become ChassisSetup values, and what is reported
 * when the text is wrong. Good input is loaded from a sample file or parsed from inline text, and
 * the resulting list is compared field by field, including defaults for keys left out. Bad input
 * comes from a table that pairs each text with the start of its error message. In those cases the
 * parser must return false, name the file and, where there is one, the line, and leave the list
 * empty. Firmware version texts are tested separately, in both directions.
 */
#include "SetupFile.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using namespace Sim;

class TestSimSetupFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsTheSample();
    void blankPopulation();
    void versions_data();
    void versions();
    void malformed_data();
    void malformed();
    void missingFileIsNamed();
};

void TestSimSetupFile::readsTheSample()
{
    QList<ChassisSetup> setups;
    QString error;
    // The path is a macro supplied by the build. The expected values below mirror that sample
    // file, so the two have to be edited together.
    QVERIFY2(SetupFile::load(QStringLiteral(SIM_SAMPLE_INI), &setups, &error), qPrintable(error));
    QCOMPARE(setups.size(), 2);

    const ChassisSetup &tarsel = setups.at(0);
    QCOMPARE(tarsel.model, Model::Tarsel);
    QCOMPARE(tarsel.serialNumber, quint32(2107));
    QVERIFY(tarsel.living);
    QCOMPARE(tarsel.slots[3].type, ModuleType::Vomar);
    QCOMPARE(tarsel.slots[3].frequency, quint32(93250));
    QVERIFY(tarsel.slots[3].diagnosticOff);
    // Slots not named keep the demo population.
    QCOMPARE(tarsel.slots[0].frequency, ChassisSetup::demo(Model::Tarsel).slots[0].frequency);

    // Setups come out in the order of their sections, so the second chassis is at index 1.
    const ChassisSetup &x = setups.at(1);
    QCOMPARE(x.model, Model::TarselX);
    QCOMPARE(x.firmwareVersion, quint16(0x1203));
    QCOMPARE(int(x.controlModule), 5);
    QCOMPARE(x.seed, quint32(7));
    QCOMPARE(x.pacing, Pacing::Off);
    QCOMPARE(x.boot.blockCount, 16);
    QCOMPARE(x.boot.newFirmwareVersion, quint16(0x1300));
    QCOMPARE(x.slots[4].type, ModuleType::VomarR);
    QCOMPARE(int(x.slots[4].options), 6);
    QVERIFY(x.slots[4].rds);
    QVERIFY(!x.slots[4].stereo);
    // Several options of one slot are combined as bits in a single value, so the comparison also
    // fails if an extra one is set.
    QCOMPARE(int(x.slots[7].options), int(Option::VideoBG | Option::SoundA2));
    QVERIFY(x.slots[11].pllFailure);
    // Compared as a plain number: the type field can carry a value straight from the file.
    QCOMPARE(int(x.slots[14].type), 9);
}

// The text names neither a model nor living, so this also pins the defaults: Tarsel-X and not
// living. With the blank population, a slot is filled only if it has a section of its own.
void TestSimSetupFile::blankPopulation()
{
    QList<ChassisSetup> setups;
    QString error;
    QVERIFY2(SetupFile::parse(
                 QStringLiteral("[chassis]\npopulation = blank\n[slot 2]\ntype = vomar-x\n"),
                 QStringLiteral("inline"), &setups, &error),
             qPrintable(error));
    QCOMPARE(setups.size(), 1);
    QCOMPARE(setups.at(0).model, Model::TarselX);
    QVERIFY(!setups.at(0).living);
    // Goes through all 16 slots, so a module left over from the demo population would be noticed
    // anywhere.
    for (int i = 0; i < 16; ++i)
        QCOMPARE(setups.at(0).slots[size_t(i)].type,
                 i == 2 ? ModuleType::VomarX : ModuleType::Empty);
}

void TestSimSetupFile::versions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("version");
    // Each of the four parts becomes one hex digit: 1, 2, 0, 3 give 0x1203. That is why a part
    // above 15 is refused two rows below.
    QTest::newRow("dotted") << QStringLiteral("1.2.0.3") << 0x1203;
    QTest::newRow("hex") << QStringLiteral("0x1300") << 0x1300;
    QTest::newRow("part above 15") << QStringLiteral("1.16.0.0") << -1;
    QTest::newRow("three parts") << QStringLiteral("1.2.3") << -1;
    // 0x10000 needs 17 bits and the version has 16; it must be refused, not cut down to 0.
    QTest::newRow("hex too wide") << QStringLiteral("0x10000") << -1;
}

void TestSimSetupFile::versions()
{
    QFETCH(QString, text);
    QFETCH(int, version);
    quint16 parsed = 0;
    // A version of -1 in the table marks text that must be refused, so success is expected exactly
    // when the number isn't negative.
    QCOMPARE(SetupFile::parseVersion(text, &parsed), version >= 0);
    if (version >= 0) {
        QCOMPARE(int(parsed), version);
        // Formatting gives the dotted form whatever the input was, so dotted text must come back
        // unchanged while 0x1300 becomes 1.3.0.0. That result is fixed here for the single
        // accepted hex row; another one would need its own expected text.
        QCOMPARE(SetupFile::versionText(parsed),
                 text.startsWith(QLatin1String("0x")) ? QStringLiteral("1.3.0.0") : text);
    }
}

void TestSimSetupFile::malformed_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // No line number in this message, because no single line is at fault.
    QTest::newRow("empty file") << QString() << QStringLiteral("cfg.ini: no [chassis] section");
    QTest::newRow("key before any chassis")
        << QStringLiteral("# hello\nmodel = tarsel\n")
        << QStringLiteral("cfg.ini:2: \"model\" before any [chassis]");
    QTest::newRow("slot before any chassis")
        << QStringLiteral("[slot 1]\n") << QStringLiteral("cfg.ini:1: [slot] before any [chassis]");
    QTest::newRow("unknown section") << QStringLiteral("[chassis]\n[rack]\n")
                                     << QStringLiteral("cfg.ini:2: unknown section [rack]");
    QTest::newRow("unclosed section") << QStringLiteral("[chassis\n")
                                      << QStringLiteral("cfg.ini:1: a section header ends with ]");
    QTest::newRow("slot 16") << QStringLiteral("[chassis]\n\n[slot 16]\n")
                             << QStringLiteral("cfg.ini:3: 16 is outside 0-15");
    QTest::newRow("line without equals") << QStringLiteral("[chassis]\nmodel tarsel\n")
                                         << QStringLiteral("cfg.ini:2: expected \"key = value\"");
    // The expected text stops before the list of accepted names, so adding a model doesn't break
    // this row.
    QTest::newRow("unknown model") << QStringLiteral("[chassis]\nmodel = tarsel-z\n")
                                   << QStringLiteral("cfg.ini:2: \"tarsel-z\" is not one of");
    QTest::newRow("unknown chassis key")
        << QStringLiteral("[chassis]\ncolour = red\n")
        << QStringLiteral("cfg.ini:2: unknown chassis key \"colour\"");
    QTest::newRow("unknown slot key") << QStringLiteral("[chassis]\n[slot 0]\nchannel = 21\n")
                                      << QStringLiteral("cfg.ini:3: unknown slot key \"channel\"");
    QTest::newRow("volume above 15") << QStringLiteral("[chassis]\n[slot 3]\nvolume = 16\n")
                                     << QStringLiteral("cfg.ini:3: 16 is outside 0-15");
    // 1048576 is 2 to the power of 20, the first value that no longer fits; 1048575 is the largest
    // accepted.
    QTest::newRow("frequency wider than 20 bits")
        << QStringLiteral("[chassis]\n[slot 3]\nfrequency = 1048576\n")
        << QStringLiteral("cfg.ini:3: 1048576 is outside 0-1048575");
    QTest::newRow("not a number") << QStringLiteral("[chassis]\n[slot 3]\nlevel = loud\n")
                                  << QStringLiteral("cfg.ini:3: \"loud\" is not a number");
    QTest::newRow("bad switch") << QStringLiteral("[chassis]\nliving = maybe\n")
                                << QStringLiteral("cfg.ini:2: \"maybe\" is not on or off");
    QTest::newRow("bad version") << QStringLiteral("[chassis]\nfirmware = 1.2\n")
                                 << QStringLiteral("cfg.ini:2: \"1.2\" is not a firmware version");
    QTest::newRow("missing value") << QStringLiteral("[chassis]\nserial =\n")
                                   << QStringLiteral("cfg.ini:2: \"serial\" has no value");
}

void TestSimSetupFile::malformed()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    QList<ChassisSetup> setups;
    QString error;
    QVERIFY(!SetupFile::parse(text, QStringLiteral("cfg.ini"), &setups, &error));
    // Only the start has to match, so a message may go on with details. The full text is printed
    // on a mismatch.
    QVERIFY2(error.startsWith(message), qPrintable(error));
    // Most rows have a valid [chassis] line before the error, so this shows that a half-read
    // chassis isn't handed out.
    QVERIFY(setups.isEmpty());
}

void TestSimSetupFile::missingFileIsNamed()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The directory has just been created and is empty, so the file can't exist.
    const QString path = dir.filePath(QStringLiteral("absent.ini"));
    QList<ChassisSetup> setups;
    QString error;
    QVERIFY(!SetupFile::load(path, &setups, &error));
    // An unreadable file is reported under its full path, in the same place where parse errors
    // carry the file name.
    QVERIFY2(error.startsWith(path + QLatin1Char(':')), qPrintable(error));
}

// No application object is created; these tests run without an event loop.
QTEST_APPLESS_MAIN(TestSimSetupFile)
#include "tst_simsetupfile.moc"
