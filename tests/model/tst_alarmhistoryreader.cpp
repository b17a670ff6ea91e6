#include "AlarmHistoryReader.h"
#include "HistoryLogWriter.h"

#include <QtCore/QTemporaryDir>
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
#include <QtCore/QTextCodec>
#endif
#include <QtTest/QtTest>

namespace {

QDateTime at(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

constexpr quint16 Slot(int n)
{
    return quint16(1u << n);
}

QString describe(const AlarmRecord &r)
{
    return QStringLiteral("%1 %2 %3 %4 -> %5 %6")
        .arg(r.raised.toString(QStringLiteral("dd.MM hh:mm:ss")), QString::number(r.slot), r.type,
             r.state,
             r.ended.isValid() ? r.ended.toString(QStringLiteral("dd.MM hh:mm:ss"))
                               : QStringLiteral("active"),
             r.endedBy)
        .trimmed();
}

QStringList describe(const QVector<AlarmRecord> &records)
{
    QStringList out;
    for (const AlarmRecord &r : records)
        out << describe(r);
    return out;
}

} // namespace

class TestAlarmHistoryReader : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void severalDaysOfLogs();
    void aHugeFileIsReadOnlyToTheBound();
    void otherChassisAndOtherFilesAreLeftOut();
    void filesAreReadInTheOrderOfTheirDates();
    void chassisOutageIsAnAlarmOfTheChassis();
    void russianTextSurvivesTheCodePage_data();
    void russianTextSurvivesTheCodePage();

private:
    std::unique_ptr<QTemporaryDir> dir;
};

void TestAlarmHistoryReader::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
}

// Three runs of the program on three days, as the event log wrote them, with a damaged line.
void TestAlarmHistoryReader::severalDaysOfLogs()
{
    HistoryLogWriter w(dir->path());
    w.session(at("10.03.2025 09:00:00"));
    w.errors(at("10.03.2025 10:00:00"), Slot(2), 0, 0);
    w.errors(at("10.03.2025 10:05:00"), 0, 0, 0);
    w.errors(at("10.03.2025 23:00:00"), Slot(2), 0, 0);
    w.errors(at("10.03.2025 23:59:50"), Slot(2), Slot(5), 0);
    // Past midnight the log goes on in the next day's file; the return is stamped with that day.
    w.errors(at("11.03.2025 00:00:10"), Slot(2), 0, 0);
    // Slot 2 recovers while the program is not running: its next start finds it normal.
    w.log.reset();
    w.lowSignal = 0;
    w.session(at("11.03.2025 08:00:00"));
    // Not-responding turns into a PLL failure without a return to normal in between.
    w.errors(at("11.03.2025 09:00:00"), 0, Slot(9), 0);
    w.errors(at("11.03.2025 09:10:00"), 0, 0, Slot(9));
    w.log.reset();
    {
        QFile file(w.logs() + QStringLiteral("/PSN000051170_11.03.2025.log"));
        QVERIFY(file.open(QIODevice::Append));
        file.write("\x01\xff garbage\n[11.03.2025 25:61:00]: Состояние модуля в слоте 3 (Vomar-X) "
                   "изменилось: Не отвечает\n[11.03.20");
    }
    w.session(at("12.03.2025 07:30:00"));
    w.log.reset();

    const AlarmHistoryReader reader
        = AlarmHistoryReader::fromFiles(w.logs(), w.serialText(), QString(), 0);
    QCOMPARE(describe(reader.records()),
             (QStringList {
                 "10.03 10:00:00 2 Vomar-X Низкий уровень сигнала -> 10.03 10:05:00",
                 "10.03 23:00:00 2 Vomar-X Низкий уровень сигнала -> 11.03 08:00:00",
                 "10.03 23:59:50 5 Vomar-X Не отвечает -> 11.03 00:00:10",
                 "11.03 09:00:00 9 Vomar-X Не отвечает -> 11.03 09:10:00 Авария ФАПЧ",
                 "11.03 09:10:00 9 Vomar-X Авария ФАПЧ -> active",
             }));
    // The garbage, the impossible time and the line cut short.
    QCOMPARE(reader.skippedLines(), 3);
}

// A file far larger than the bound: only its end is read, and older files not at all.
void TestAlarmHistoryReader::aHugeFileIsReadOnlyToTheBound()
{
    HistoryLogWriter w(dir->path());
    w.session(at("01.04.2025 08:00:00"));
    w.errors(at("01.04.2025 09:00:00"), Slot(5), 0, 0);
    w.log.reset();
    w.session(at("02.04.2025 00:00:00"));
    QDateTime t = at("02.04.2025 00:00:00");
    constexpr int Flaps = 20000;
    for (int i = 0; i < Flaps; ++i) {
        t = t.addSecs(1);
        w.errors(t, (i % 2) ? 0 : Slot(2), 0, 0);
    }
    w.log.reset();
    const QString big = w.logs() + QStringLiteral("/PSN000051170_02.04.2025.log");
    constexpr qint64 Bound = 64 * 1024;
    QVERIFY(QFileInfo(big).size() > 20 * Bound);

    const AlarmHistoryReader reader
        = AlarmHistoryReader::fromFiles(w.logs(), w.serialText(), QString(), 0, Bound);
    const auto &records = reader.records();
    QVERIFY(!records.isEmpty());
    // About one record per two lines of some 100 bytes each.
    QVERIFY2(records.size() < Bound / 150, qPrintable(QString::number(records.size())));
    QCOMPARE(records.last().raised, t.addSecs(-1));
    QCOMPARE(records.last().ended, t);
    // The line the bound cut through is dropped whole, not counted as damaged.
    QCOMPARE(reader.skippedLines(), 0);
    // The older file lies beyond the bound: its still active alarm of slot 5 is not in.
    for (const AlarmRecord &record : records)
        QCOMPARE(record.slot, 2);

    // With room for everything both files are read.
    const AlarmHistoryReader whole
        = AlarmHistoryReader::fromFiles(w.logs(), w.serialText(), QString(), 0, 100 * 1024 * 1024);
    QCOMPARE(whole.records().size(), Flaps / 2 + 1);
    QCOMPARE(whole.records().first().slot, 5);
}

void TestAlarmHistoryReader::otherChassisAndOtherFilesAreLeftOut()
{
    HistoryLogWriter w(dir->path());
    w.session(at("05.05.2025 08:00:00"));
    w.errors(at("05.05.2025 08:01:00"), 0, Slot(2), 0);
    // What the program wrote to its open file after the history began to read comes live.
    const QString open = w.log->openFilePath();
    const qint64 size = QFileInfo(open).size();
    w.errors(at("05.05.2025 08:02:00"), 0, 0, 0);
    QVERIFY(QFile::copy(open, w.logs() + QStringLiteral("/PSN000099999_05.05.2025.log")));
    QVERIFY(QFile::copy(open, w.logs() + QStringLiteral("/PSN000051170_05.05.2025.log.bak")));

    const AlarmHistoryReader reader
        = AlarmHistoryReader::fromFiles(w.logs(), w.serialText(), open, size);
    QCOMPARE(describe(reader.records()),
             QStringList {"05.05 08:01:00 2 Vomar-X Не отвечает -> active"});
}

// At a month's end the file names sort the other way round than the days: 01.04 before 31.03.
void TestAlarmHistoryReader::filesAreReadInTheOrderOfTheirDates()
{
    HistoryLogWriter w(dir->path());
    w.session(at("31.03.2025 23:50:00"));
    w.errors(at("31.03.2025 23:59:00"), 0, Slot(5), 0);
    w.errors(at("01.04.2025 00:01:00"), 0, 0, 0);
    w.errors(at("01.04.2025 00:02:00"), 0, 0, Slot(9));
    QCOMPARE(QDir(w.logs()).entryList(QDir::Files),
             (QStringList {"PSN000051170_01.04.2025.log", "PSN000051170_31.03.2025.log"}));

    const AlarmHistoryReader reader
        = AlarmHistoryReader::fromFiles(w.logs(), w.serialText(), QString(), 0);
    QCOMPARE(describe(reader.records()),
             (QStringList {"31.03 23:59:00 5 Vomar-X Не отвечает -> 01.04 00:01:00",
                           "01.04 00:02:00 9 Vomar-X Авария ФАПЧ -> active"}));

    // A history that began reading before the log went on past midnight takes the new day's
    // entries live, not from the file as well.
    const QString older = w.logs() + QStringLiteral("/PSN000051170_31.03.2025.log");
    const AlarmHistoryReader beforeTheRoll
        = AlarmHistoryReader::fromFiles(w.logs(), w.serialText(), older, QFileInfo(older).size());
    QCOMPARE(describe(beforeTheRoll.records()),
             QStringList {"31.03 23:59:00 5 Vomar-X Не отвечает -> active"});
}

// A chassis that stops answering is an alarm of the chassis until work with it starts again.
void TestAlarmHistoryReader::chassisOutageIsAnAlarmOfTheChassis()
{
    HistoryLogWriter w(dir->path());
    w.session(at("05.05.2025 08:00:00"));
    w.errors(at("05.05.2025 08:05:00"), 0, Slot(2), 0);
    w.now = at("05.05.2025 08:10:00");
    w.log->chassisLost();
    w.log->chassisLost(); // a second failed exchange of the same outage
    // What earlier versions wrote beside the loss is no alarm.
    w.log->note(QStringLiteral("Связь с устройством потеряна, несохраненные изменения утеряны: "
                               "слот 2"));
    w.log.reset();
    w.session(at("05.05.2025 08:20:00"));
    w.now = at("05.05.2025 09:00:00");
    w.log->chassisLost();
    w.log.reset();

    QFile file(w.logs() + QStringLiteral("/PSN000051170_05.05.2025.log"));
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString text = QString::fromUtf8(file.readAll());
    QCOMPARE(text.count(QStringLiteral("]: Связь с устройством потеряна\n")), 2);
    QCOMPARE(text.count(QStringLiteral("[05.05.2025 08:20:00]: Связь с устройством восстановлена\n"
                                       "[05.05.2025 08:20:00]: Начало работы с устройством")),
             1);
    QCOMPARE(text.count(QStringLiteral("восстановлена")), 1);

    const AlarmHistoryReader reader
        = AlarmHistoryReader::fromFiles(w.logs(), w.serialText(), QString(), 0);
    QCOMPARE(describe(reader.records()),
             (QStringList {
                 "05.05 08:05:00 2 Vomar-X Не отвечает -> active",
                 "05.05 08:10:00 -1 Tarsel-X Связь с устройством потеряна -> 05.05 08:20:00",
                 "05.05 09:00:00 -1 Tarsel-X Связь с устройством потеряна -> active",
             }));
}

// Logs are written in UTF-8 whatever the system's code page (a Windows PC's is an 8-bit one), and
// the logs of earlier versions, written in that code page, are read as well, a file begun in it
// and gone on in UTF-8 included. Qt 6 has no code page of its own to set on Linux: there only the
// UTF-8 row runs.
void TestAlarmHistoryReader::russianTextSurvivesTheCodePage_data()
{
    QTest::addColumn<QByteArray>("codePage");
    QTest::addColumn<QString>("rewrittenIn"); // the whole file, "half" for its first half only
    QTest::newRow("UTF-8 system") << QByteArray("UTF-8") << QString();
    QTest::newRow("written under windows-1251") << QByteArray("windows-1251") << QString();
    QTest::newRow("earlier version's windows-1251 file")
        << QByteArray("windows-1251") << QStringLiteral("whole");
    QTest::newRow("windows-1251 file gone on in UTF-8")
        << QByteArray("windows-1251") << QStringLiteral("half");
}

void TestAlarmHistoryReader::russianTextSurvivesTheCodePage()
{
    QFETCH(QByteArray, codePage);
    QFETCH(QString, rewrittenIn);
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    if (codePage != "UTF-8")
        QSKIP("Qt 6 takes the system's code page as it is");
#else
    QTextCodec *const previous = QTextCodec::codecForLocale();
    QTextCodec *const system = QTextCodec::codecForName(codePage);
    QVERIFY(system);
    QTextCodec::setCodecForLocale(system);
    const auto restore = qScopeGuard([previous] { QTextCodec::setCodecForLocale(previous); });
#endif
    HistoryLogWriter w(dir->path());
    w.session(at("10.03.2025 09:00:00"));
    w.errors(at("10.03.2025 10:00:00"), Slot(2), 0, 0);
    w.errors(at("10.03.2025 10:05:00"), 0, Slot(5), 0);
    w.log.reset();

    QFile file(w.logs() + QStringLiteral("/PSN000051170_10.03.2025.log"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    file.close();
    // The file is UTF-8 as written, with the chassis' name in it.
    QVERIFY(written.contains(QStringLiteral("Стойка 3").toUtf8()));
    QVERIFY(written.contains(QStringLiteral("Низкий уровень сигнала").toUtf8()));
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    if (!rewrittenIn.isEmpty()) {
        const QString text = QString::fromUtf8(written);
        const int cut = rewrittenIn == QLatin1String("half")
            ? text.indexOf(QLatin1Char('\n'), text.indexOf(QStringLiteral("Низкий"))) + 1
            : text.size();
        QVERIFY(cut > 0);
        const QByteArray old = system->fromUnicode(text.left(cut)) + text.mid(cut).toUtf8();
        QVERIFY(!old.contains(QStringLiteral("Низкий").toUtf8()));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(old);
        file.close();
    }
#endif
    const AlarmHistoryReader reader
        = AlarmHistoryReader::fromFiles(w.logs(), w.serialText(), QString(), 0);
    QCOMPARE(describe(reader.records()),
             (QStringList {
                 "10.03 10:00:00 2 Vomar-X Низкий уровень сигнала -> 10.03 10:05:00",
                 "10.03 10:05:00 5 Vomar-X Не отвечает -> active",
             }));
    QCOMPARE(reader.skippedLines(), 0);
}
QTEST_GUILESS_MAIN(TestAlarmHistoryReader)
#include "tst_alarmhistoryreader.moc"
