/*
 * Checks the two channel tables: the TV table, which translates between channel names and
 * frequencies in kHz, and the null table, which has no channels. The TV tests cover the list and
 * its order, the nearest-channel rule of channelName(), the strict lookup of channelFrequency()
 * and the agreement of both directions. The last test checks that instance() hands every thread
 * the same object.
 */
#include "NullChannelTable.h"
#include "TvChannelTable.h"
#include "WrongChannelName.h"

#include <QtTest/QtTest>
#include <future>

class TestChannelTables : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void tvTableListsNinetyNineChannelsInOrder();
    void channelName_data();
    void channelName();
    void channelFrequency_data();
    void channelFrequency();
    void unknownNamesThrow_data();
    void unknownNamesThrow();
    void everyChannelNameRoundTrips();
    void nullTableHasNoChannels();
    void instancesAreCreatedOnceAcrossThreads();
};

// The order is that of frequency, not of names: 1 to 5, S1 to S8, 6 to 12, S11 to S40, 21 to 69,
// which makes 5 + 8 + 7 + 30 + 49 = 99. The indexes checked below are the edges of these runs.
void TestChannelTables::tvTableListsNinetyNineChannelsInOrder()
{
    const QStringList names = TvChannelTable().channels();
    QCOMPARE(names.size(), 99);
    QCOMPARE(names.first(), QStringLiteral("1"));
    QCOMPARE(names.at(4), QStringLiteral("5"));
    QCOMPARE(names.at(5), QStringLiteral("S1"));
    QCOMPARE(names.at(12), QStringLiteral("S8"));
    QCOMPARE(names.at(13), QStringLiteral("6"));
    QCOMPARE(names.at(19), QStringLiteral("12"));
    QCOMPARE(names.at(20), QStringLiteral("S11"));
    QCOMPARE(names.at(49), QStringLiteral("S40"));
    QCOMPARE(names.at(50), QStringLiteral("21"));
    QCOMPARE(names.last(), QStringLiteral("69"));
    QVERIFY(!names.contains(QStringLiteral("S9")));
    QVERIFY(!names.contains(QStringLiteral("S10")));
}

// The nearest channel gives the name. An exact hit is the bare name, a frequency above it adds "+"
// and one below adds "-".
void TestChannelTables::channelName_data()
{
    QTest::addColumn<quint32>("kHz");
    QTest::addColumn<QString>("name");
    QTest::newRow("first channel exactly") << 49750u << "1";
    QTest::newRow("first special channel exactly") << 111250u << "S1";
    QTest::newRow("channel 6 exactly") << 175250u << "6";
    QTest::newRow("S11 exactly") << 231250u << "S11";
    QTest::newRow("channel 21 exactly") << 471250u << "21";
    QTest::newRow("last channel exactly") << 855250u << "69";
    QTest::newRow("just above channel 1") << 49751u << "1+";
    // Channel 1 is at 49750 and channel 2 at 59250, so 54500 is 4750 from both and the upper one
    // wins.
    QTest::newRow("half-way between 1 and 2 goes to the upper") << 54500u << "2-";
    QTest::newRow("one below half-way stays with the lower") << 54499u << "1+";
    // Frequencies outside the table still get a name, that of the nearest end with its sign.
    QTest::newRow("zero is below the first channel") << 0u << "1-";
    QTest::newRow("above the last channel") << 900000u << "69+";
    QTest::newRow("largest frequency") << 0xFFFFFFFFu << "69+";
    QTest::newRow("just above S8") << 167251u << "S8+";
    QTest::newRow("just below 6") << 175249u << "6-";
    QTest::newRow("half-way between S8 and 6") << 171250u << "6-";
    QTest::newRow("irregular gap 2 to 3, lower half") << 68249u << "2+";
    // Channel 5 is at 93250 and S1 at 111250, so the middle is 102250 and one kHz more already
    // belongs to S1.
    QTest::newRow("irregular gap 5 to S1, upper half") << 102251u << "S1-";
}

void TestChannelTables::channelName()
{
    QFETCH(quint32, kHz);
    QFETCH(QString, name);
    QCOMPARE(TvChannelTable().channelName(kHz), name);
}

void TestChannelTables::channelFrequency_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<quint32>("kHz");
    QTest::newRow("1") << "1" << 49750u;
    QTest::newRow("5") << "5" << 93250u;
    QTest::newRow("S1") << "S1" << 111250u;
    QTest::newRow("12") << "12" << 223250u;
    QTest::newRow("S40") << "S40" << 463250u;
    QTest::newRow("21") << "21" << 471250u;
    QTest::newRow("69") << "69" << 855250u;
}

void TestChannelTables::channelFrequency()
{
    QFETCH(QString, name);
    QFETCH(quint32, kHz);
    QCOMPARE(TvChannelTable().channelFrequency(name), kHz);
}

// The signed names that channelName() returns are no valid input here: a name must match a listed
// channel exactly, including case and spaces.
void TestChannelTables::unknownNamesThrow_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("lower case s1") << "s1";
    QTest::newRow("S9 is not a channel") << "S9";
    QTest::newRow("name with plus") << "1+";
    QTest::newRow("name with minus") << "69-";
    QTest::newRow("empty") << "";
    QTest::newRow("leading space") << " 1";
}

void TestChannelTables::unknownNamesThrow()
{
    QFETCH(QString, name);
    QVERIFY_EXCEPTION_THROWN(TvChannelTable().channelFrequency(name), WrongChannelName);
}

// The strict comparison also rules out two channels at one frequency, which would make the way
// back ambiguous.
void TestChannelTables::everyChannelNameRoundTrips()
{
    const TvChannelTable table;
    quint32 previous = 0;
    for (const QString &name : table.channels()) {
        const quint32 kHz = table.channelFrequency(name);
        QVERIFY2(kHz > previous, qPrintable(name));
        QCOMPARE(table.channelName(kHz), name);
        previous = kHz;
    }
}

// Unlike the TV table, an unknown name gives 0 and does not throw.
void TestChannelTables::nullTableHasNoChannels()
{
    const NullChannelTable table;
    QVERIFY(table.channels().isEmpty());
    QCOMPARE(table.channelName(0), QString());
    QCOMPARE(table.channelName(175250), QString());
    QCOMPARE(table.channelFrequency(QStringLiteral("6")), 0u);
    QCOMPARE(table.channelFrequency(QStringLiteral("nonsense")), 0u);
}

void TestChannelTables::instancesAreCreatedOnceAcrossThreads()
{
    // The async policy forces a thread for each call, so they can run at the same time as the
    // calls below.
    auto tv = std::async(std::launch::async, [] { return TvChannelTable::instance(); });
    auto null = std::async(std::launch::async, [] { return NullChannelTable::instance(); });
    const auto tvHere = TvChannelTable::instance();
    const auto nullHere = NullChannelTable::instance();
    QVERIFY(tvHere);
    QVERIFY(nullHere);
    // The first get() waits for the thread's result, the second takes the address out of the
    // returned pointer.
    QCOMPARE(tv.get().get(), tvHere.get());
    QCOMPARE(null.get().get(), nullHere.get());
    QVERIFY(tvHere.get() != nullHere.get());
    QVERIFY(dynamic_cast<TvChannelTable *>(tvHere.get()));
    QVERIFY(dynamic_cast<NullChannelTable *>(nullHere.get()));
}

QTEST_GUILESS_MAIN(TestChannelTables)
#include "tst_channeltables.moc"
