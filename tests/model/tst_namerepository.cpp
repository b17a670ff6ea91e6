/*
 * Tests a NameRepository through its name() and setName() calls and through the XML file it leaves
 * behind. Before each test, init() provides an empty temporary folder and the path of a name file
 * in it. Many tests run in two stages: a repository in an inner scope takes questions or edits,
 * and the end of that scope destroys it, which brings unsaved names into the file. After that the
 * file is checked with entries(contents(path)) or by a second repository that stands for the next
 * run. The remaining tests look at when and how the file is written: the delay after an edit, a
 * writer killed midway, and folders with and without write permission.
 */
#include "NameRepository.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QXmlStreamReader>
#include <QtTest/QtTest>
#include <memory>
#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Both strings appear as the type attribute in the file, and the expected entries spell them out
// again, as in "Tarsel-X/PSN000000001=...".
const QString TarselX = QStringLiteral("Tarsel-X");
const QString Tarsel = QStringLiteral("Tarsel");

// The name expected for the given number of the repository's own numbering: generated(2) is "Новое
// устройство #2".
QString generated(int number)
{
    return QStringLiteral("Новое устройство #%1").arg(number);
}

// A file that cannot be opened gives the same empty array as an empty file, so a test that must
// tell them apart asks QFile::exists().
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed check in here marks the running test as failed but returns from this helper alone, so
// the caller goes on. The data is flushed when the QFile goes out of scope, before the caller
// opens the path again.
void writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(data), qint64(data.size()));
}

// Every device element of a complete document, as "type/serial=name"; empty if the document is
// not well-formed.
QStringList entries(const QByteArray &xml)
{
    QStringList out;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        // readNext() advances the reader inside the condition, so each pass of the loop looks at
        // one token.
        if (reader.readNext() == QXmlStreamReader::StartElement
            && reader.name() == QLatin1String("device")) {
            const auto attributes = reader.attributes();
            // readElementText() reads on to the closing tag. A child element inside a device makes
            // it raise an error, and the whole result is then empty.
            out << attributes.value("type").toString() + QLatin1Char('/')
                    + attributes.value("serial").toString() + QLatin1Char('=')
                    + reader.readElementText();
        }
    }
    // Checked after the loop because a document cut off in the middle has already filled the list
    // by then; those entries must not pass for a complete file.
    if (reader.hasError())
        return {};
    // Sorting makes comparisons independent of the order in the file. Since '-' sorts before '/',
    // "Tarsel-X/..." comes ahead of "Tarsel/...", and expected lists have to be written in that
    // order.
    out.sort();
    return out;
}

#ifdef Q_OS_UNIX
// Permission bits do not stop root: a test running as root acts as an unprivileged user while
// this lives (for every thread of the process), so that a read-only folder refuses it too.
class Unprivileged
{
public:
    Unprivileged()
    {
        // An ordinary user is held back by permission bits already, so nothing is switched and
        // failed stays false.
        if (geteuid() != 0)
            return;
        constexpr uid_t Nobody = 65534;
        // The group goes first: once the user ID has been lowered, the process may no longer
        // change its group.
        switched = setegid(Nobody) == 0 && seteuid(Nobody) == 0;
        failed = !switched;
    }
    ~Unprivileged()
    {
        // The reverse order of the constructor: the user ID has to be root again before the group
        // can be restored. Going on with lowered rights would distort the later tests, hence the
        // abort.
        if (switched && (seteuid(0) != 0 || setegid(0) != 0))
            qFatal("cannot return to root");
    }
    // Set when the process was root and could not lower its rights; the test has to check it,
    // because a constructor cannot fail a test by itself.
    bool failed = false;

private:
    bool switched = false;
};

// Gives 0 when stat() fails, so a caller has to rule out 0 before it compares two results.
ino_t inodeOf(const QString &path)
{
    struct stat status
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}
#endif

} // namespace

// Qt Test calls init() before each test function and again before each row of a table, and a slot
// ending in _data fills the table of the slot with the same name.
class TestNameRepository : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void generatedNamesAreNumberedPerRun();
    void generatedNamesSkipNamesGiven_data();
    void generatedNamesSkipNamesGiven();
    void readsOnlyCompleteDeviceElements_data();
    void readsOnlyCompleteDeviceElements();
    void sameSerialUnderTwoModelsHoldsTwoNames();
    void writesTheSpecifiedFormat();
    void controlCharactersDoNotSpoilTheFile();
    void keysXmlCannotCarryDoNotSpoilTheFile();
    void namesReadBackAsStored_data();
    void namesReadBackAsStored();
    void threeQuickEditsMakeOneWriteAfterTheLast();
    void renamingToTheCurrentNameWritesNothing();
    void unwritableFileKeepsNamesForTheRun();
    void killedWriteLeavesThePreviousFileIntact();
    void readOnlyFolderWritesTheFileDirectly();
    void writableFolderReplacesTheFileWhole();

private:
    // Owns the folder and everything the tests put into it.
    std::unique_ptr<QTemporaryDir> dir;
    QString path;
};

void TestNameRepository::init()
{
    // The assignment destroys the previous QTemporaryDir, which deletes its folder, so no name
    // file carries over from one test or row to the next.
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    // Only the path is set; the file does not exist until a test or a repository writes it.
    path = dir->filePath(QStringLiteral("devices.xml"));
}

void TestNameRepository::generatedNamesAreNumberedPerRun()
{
    {
        NameRepository names(new QFile(path));
        QCOMPARE(names.name(TarselX, "PSN000000001"), generated(1));
        QCOMPARE(names.name(Tarsel, "00002"), generated(2));
        // A repeated question returns the name handed out before and uses up no number.
        QCOMPARE(names.name(TarselX, "PSN000000001"), generated(1));
        QVERIFY(!QFile::exists(path)); // no edit, so no save before shutdown
    }
    // Leaving the scope has written the generated names as well, although setName() was never
    // called.
    QCOMPARE(
        entries(contents(path)),
        (QStringList {"Tarsel-X/PSN000000001=" + generated(1), "Tarsel/00002=" + generated(2)}));
    // The numbering starts again in the next run, but never hands out a name a chassis holds.
    NameRepository names(new QFile(path));
    // The new chassis is asked about before the two stored ones, so the numbering has to know the
    // names in the file from the start: 1 and 2 are held there, which leaves 3.
    QCOMPARE(names.name(TarselX, "PSN000000003"), generated(3));
    QCOMPARE(names.name(Tarsel, "00002"), generated(2));
    QCOMPARE(names.name(TarselX, "PSN000000001"), generated(1));
}

void TestNameRepository::generatedNamesSkipNamesGiven_data()
{
    QTest::addColumn<QStringList>("given"); // "type/serial=name" stored before
    QTest::addColumn<QStringList>("expected"); // the names of three new chassis
    QTest::newRow("nothing stored")
        << QStringList() << QStringList({generated(1), generated(2), generated(3)});
    // Number 2 is held by a chassis that is never asked about, so the three new ones get 1, 3 and
    // 4.
    QTest::newRow("an operator's name that looks generated")
        << QStringList({"Tarsel/00009=" + generated(2)})
        << QStringList({generated(1), generated(3), generated(4)});
    // The numbering is shared by both models: 1 is held under Tarsel and 2 under Tarsel-X, so
    // either model continues with 3.
    QTest::newRow("the first two taken under either model")
        << QStringList({"Tarsel/00009=" + generated(1), "Tarsel-X/PSN000000009=" + generated(2)})
        << QStringList({generated(3), generated(4), generated(5)});
}

// Two chassis never get one name from the program: notifications and questions name them apart.
void TestNameRepository::generatedNamesSkipNamesGiven()
{
    QFETCH(QStringList, given);
    QFETCH(QStringList, expected);
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<devices>\n";
    for (const QString &entry : given) {
        const QString type = entry.section(QLatin1Char('/'), 0, 0);
        // Cuts at the first '/' and then at the first '=': "Tarsel/00009=Новое устройство #2"
        // gives the serial "00009".
        const QString serial = entry.section(QLatin1Char('/'), 1).section(QLatin1Char('='), 0, 0);
        const QString name = entry.section(QLatin1Char('='), 1);
        // The arg() overload with several strings replaces all markers in one pass, so a '%' in a
        // name could not be taken for a marker.
        xml += QStringLiteral("<device type=\"%1\" serial=\"%2\">%3</device>\n")
                   .arg(type, serial, name)
                   .toUtf8();
    }
    xml += "</devices>\n";
    writeFile(path, xml);
    NameRepository names(new QFile(path));
    // The elements of a braced list are evaluated from left to right, which fixes the order in
    // which the three chassis take their numbers.
    const QStringList got {names.name(TarselX, "PSN000000001"), names.name(Tarsel, "00002"),
                           names.name(TarselX, "PSN000000003")};
    QCOMPARE(got, expected);
}

void TestNameRepository::readsOnlyCompleteDeviceElements_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("name");
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    QTest::newRow("stored name") << head
            + "<devices><device type=\"Tarsel\" serial=\"00042\">Стойка</device></devices>"
                                 << Tarsel << "00042"
                                 << "Стойка";
    // In rows whose element must not count, the expected name is generated(1), the first one a run
    // without stored names hands out.
    QTest::newRow("empty name ignored")
        << head + "<devices><device type=\"Tarsel\" serial=\"00042\"></device></devices>" << Tarsel
        << "00042" << generated(1);
    // The question uses an empty serial on purpose: an element kept under an empty key would be
    // found by it.
    QTest::newRow("without serial ignored")
        << head + "<devices><device type=\"Tarsel\">Стойка</device></devices>" << Tarsel << ""
        << generated(1);
    QTest::newRow("without type ignored")
        << head + "<devices><device serial=\"00042\">Стойка</device></devices>" << Tarsel << "00042"
        << generated(1);
    // Element names are compared with their case, so "Device" is not "device".
    QTest::newRow("other element name ignored")
        << head + "<devices><Device type=\"Tarsel\" serial=\"00042\">Стойка</Device></devices>"
        << Tarsel << "00042" << generated(1);
    QTest::newRow("root element not checked") << head
            + "<names><group><device type=\"Tarsel\" "
              "serial=\"00042\">Стойка</device></group></names>"
                                              << Tarsel << "00042"
                                              << "Стойка";
    QTest::newRow("later element wins") << head
            + "<devices><device type=\"Tarsel\" serial=\"00042\">A</device>"
              "<device type=\"Tarsel\" serial=\"00042\">B</device></devices>"
                                        << Tarsel << "00042"
                                        << "B";
    // The repository keeps what it has read up to the error, unlike entries() above, which gives
    // up the whole document.
    QTest::newRow("entries before a syntax error kept") << head
            + "<devices><device type=\"Tarsel\" serial=\"00042\">Стойка</device><device <</devices>"
                                                        << Tarsel << "00042"
                                                        << "Стойка";
    QTest::newRow("entries after a syntax error lost") << head
            + "<devices><device <<device type=\"Tarsel\" serial=\"00042\">Стойка</device></devices>"
                                                       << Tarsel << "00042" << generated(1);
    // The length is passed because the data begins with a zero byte, at which a plain C string
    // would end.
    QTest::newRow("not XML at all")
        << QByteArray("\x00\x01garbage", 9) << Tarsel << "00042" << generated(1);
}

void TestNameRepository::readsOnlyCompleteDeviceElements()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, model);
    QFETCH(QString, serial);
    QFETCH(QString, name);
    writeFile(path, xml);
    NameRepository names(new QFile(path));
    QCOMPARE(names.name(model, serial), name);
}

void TestNameRepository::sameSerialUnderTwoModelsHoldsTwoNames()
{
    {
        NameRepository names(new QFile(path));
        // Model and serial together form the key. The pair is checked within the run and then
        // again from the file, where the type attribute has to keep the two apart.
        names.setName(Tarsel, "00042", "Малая");
        names.setName(TarselX, "00042", "Большая");
        QCOMPARE(names.name(Tarsel, "00042"), QStringLiteral("Малая"));
        QCOMPARE(names.name(TarselX, "00042"), QStringLiteral("Большая"));
    }
    NameRepository names(new QFile(path));
    QCOMPARE(names.name(Tarsel, "00042"), QStringLiteral("Малая"));
    QCOMPARE(names.name(TarselX, "00042"), QStringLiteral("Большая"));
}

void TestNameRepository::writesTheSpecifiedFormat()
{
    {
        NameRepository names(new QFile(path));
        names.setName(TarselX, "PSN000012345", "Стойка 1");
    }
    // Compared as text and not through entries(), because this fixes the layout too: type before
    // serial, four spaces of indent, and no line end after the closing tag.
    QCOMPARE(
        QString::fromUtf8(contents(path)),
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<devices>\n"
                       "    <device type=\"Tarsel-X\" serial=\"PSN000012345\">Стойка 1</device>\n"
                       "</devices>"));
}

void TestNameRepository::controlCharactersDoNotSpoilTheFile()
{
    {
        NameRepository names(new QFile(path));
        // XML 1.0 cannot hold U+0001 or U+001B, not even as character references, so the writer
        // has to leave them out: the name is stored as "Стойка 2".
        names.setName(TarselX, "PSN000000001", QStringLiteral("Стойка\x01 2\x1B"));
        names.setName(TarselX, "PSN000000002", QStringLiteral("Соседняя"));
    }
    // If such a character reached the file, entries() would return an empty list and the
    // neighbouring name would be lost with it.
    const QStringList stored = entries(contents(path));
    QCOMPARE(stored,
             (QStringList {"Tarsel-X/PSN000000001=Стойка 2", "Tarsel-X/PSN000000002=Соседняя"}));
    NameRepository names(new QFile(path));
    QCOMPARE(names.name(TarselX, "PSN000000002"), QStringLiteral("Соседняя"));
}

void TestNameRepository::keysXmlCannotCarryDoNotSpoilTheFile()
{
    // In UTF-7, "+2469" decodes to a high surrogate without its low half.
    writeFile(path, R"(<?xml version="1.0" encoding="UTF-7"?>
<devices>
    <device type="Tarsel-X" serial="PSN000+24690">Rack A</device>
    <device type="Tarsel-X" serial="PSN000000001">Rack B</device>
    <device type="Tarsel" serial="00042">Rack C</device>
</devices>
)");
    {
        // Setting a name for another chassis forces the file to be written again, now with a key
        // in memory that XML cannot carry.
        NameRepository names(new QFile(path));
        QCOMPARE(names.name(TarselX, "PSN000000001"), QStringLiteral("Rack B"));
        names.setName(Tarsel, "00043", QStringLiteral("Новая"));
    }
    // The entry with the broken serial is gone, while the other two and the new one survive.
    QCOMPARE(entries(contents(path)),
             (QStringList {"Tarsel-X/PSN000000001=Rack B", "Tarsel/00042=Rack C",
                           "Tarsel/00043=Новая"}));
}

void TestNameRepository::namesReadBackAsStored_data()
{
    QTest::addColumn<QString>("name");
    // An XML reader turns a bare carriage return into a line feed, so this name survives only if
    // the writer puts it down as a character reference.
    QTest::newRow("carriage return") << QStringLiteral("Стойка\r1");
    QTest::newRow("line end of two characters") << QStringLiteral("Стойка\r\n1\r");
    QTest::newRow("tab and line feed") << QStringLiteral("\tСтойка\n1");
    QTest::newRow("markup characters") << QStringLiteral("<a href=\"x\">&amp;'</a>");
    QTest::newRow("spaces around") << QStringLiteral("  Стойка 1  ");
}

// What the file keeps comes back unchanged after a restart.
void TestNameRepository::namesReadBackAsStored()
{
    QFETCH(QString, name);
    {
        NameRepository names(new QFile(path));
        names.setName(TarselX, "PSN000000001", name);
    }
    NameRepository names(new QFile(path));
    QCOMPARE(names.name(TarselX, "PSN000000001"), name);
}

void TestNameRepository::threeQuickEditsMakeOneWriteAfterTheLast()
{
    NameRepository names(new QFile(path));
    names.setName(TarselX, "PSN000000001", "Первая");
    // The second edit falls within the delay started by the first, and so does the third, 1.2 s
    // after the first.
    QTest::qWait(600);
    names.setName(TarselX, "PSN000000001", "Вторая");
    QTest::qWait(600);
    names.setName(TarselX, "PSN000000001", "Третья");
    QElapsedTimer sinceLast;
    sinceLast.start();
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path), 8000);
    // Coarse timers may fire up to 5 % early; a timer that was not restarted would have written
    // 3.8 s after the last edit.
    QVERIFY2(sinceLast.elapsed() >= 4700, qPrintable(QString::number(sinceLast.elapsed())));
    // For a file seen before it is complete entries() gives an empty list, and the comparison is
    // tried again.
    QTRY_COMPARE(entries(contents(path)), QStringList {"Tarsel-X/PSN000000001=Третья"});
}

void TestNameRepository::renamingToTheCurrentNameWritesNothing()
{
    // Hand-written layout: any rewrite would change these bytes.
    const QByteArray original
        = "<devices><device serial=\"00042\" type=\"Tarsel\">Стойка</device></devices>";
    writeFile(path, original);
    {
        NameRepository names(new QFile(path));
        names.setName(Tarsel, "00042", "Стойка");
        QCOMPARE(names.name(Tarsel, "00042"), QStringLiteral("Стойка"));
    }
    // Compared after the repository is gone, because a pending save would have reached the file at
    // that point.
    QCOMPARE(contents(path), original);
}

void TestNameRepository::unwritableFileKeepsNamesForTheRun()
{
    // The folder "missing" does not exist, so the file can be neither read nor created.
    const QString missing = dir->filePath(QStringLiteral("missing/devices.xml"));
    {
        NameRepository names(new QFile(missing));
        names.setName(Tarsel, "00042", "Стойка");
        QCOMPARE(names.name(Tarsel, "00042"), QStringLiteral("Стойка"));
        QCOMPARE(names.name(Tarsel, "00043"), generated(1));
    }
    QVERIFY(!QFile::exists(missing));
    // The empty listing shows that the repository neither created the folder nor left a temporary
    // file behind.
    QCOMPARE(QDir(dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

void TestNameRepository::killedWriteLeavesThePreviousFileIntact()
{
    constexpr int Count = 20000;
    QProcess writer;
    // The helper program gets the path and the number of names. Its first output is taken as the
    // sign that one complete file is in place, and the size measured then is the reference.
    writer.start(QStringLiteral(NAME_WRITER), {path, QString::number(Count)});
    QVERIFY(writer.waitForStarted());
    QVERIFY(writer.waitForReadyRead(30000));
    const qint64 completeSize = QFileInfo(path).size();
    QVERIFY(completeSize > 0);

    // Kill the writer as soon as the next write is seen under way: a file beside the name file,
    // or the name file changing size.
    const QDir folder(dir->path());
    QElapsedTimer waited;
    waited.start();
    bool underWay = false;
    while (!underWay && waited.elapsed() < 30000) {
        underWay
            = folder.entryList(QDir::Files).size() > 1 || QFileInfo(path).size() != completeSize;
        if (!underWay)
            QThread::usleep(200);
    }
    writer.kill();
    QVERIFY(writer.waitForFinished());
    // Checked after the process has ended, so that a wait that ran out does not leave the writer
    // running.
    QVERIFY(underWay);

    const QByteArray kept = contents(path);
    // The kill may come just before or just after a replacement, so either round may be found, as
    // long as the file is whole.
    QCOMPARE(kept.size(), int(completeSize));
    const QStringList names = entries(kept);
    QCOMPARE(names.size(), Count);
    // The first six characters of a name stand for its round; a file mixed from two rounds would
    // have names that begin differently.
    const QString round = names.first().section('=', 1).left(6);
    for (const QString &entry : names)
        QVERIFY2(entry.section('=', 1).startsWith(round), qPrintable(entry));
}

void TestNameRepository::readOnlyFolderWritesTheFileDirectly()
{
#ifdef Q_OS_UNIX
    const QString folder = dir->filePath(QStringLiteral("shared"));
    QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("shared")));
    const QString file = folder + QStringLiteral("/devices.xml");
    writeFile(file, R"(<devices><device type="Tarsel" serial="00042">Старое</device></devices>)");
    const auto readWrite = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
        | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    // Folders need the execute bits to be entered, so read-only here means that no entry can be
    // created or renamed.
    const auto readOnly = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
        | QFile::ReadOther | QFile::ExeOther;
    QVERIFY(QFile::setPermissions(file, readWrite));
    QVERIFY(QFile::setPermissions(folder, readOnly));
    // QTemporaryDir creates its folder for the owner alone; without this the lowered user could
    // not even reach the file.
    QVERIFY(QFile::setPermissions(dir->path(), readOnly | QFile::WriteOwner));
    {
        // Declared before the repository and therefore destroyed after it, so the save on
        // destruction still runs with the lowered rights.
        const Unprivileged user;
        QVERIFY(!user.failed);
        NameRepository names(new QFile(file));
        names.setName(Tarsel, "00042", "Стойка");
    }
    // Gives the owner write permission back, without which the temporary folder could not be
    // cleared.
    QVERIFY(QFile::setPermissions(folder, readOnly | QFile::WriteOwner));
    QCOMPARE(entries(contents(file)), QStringList {"Tarsel/00042=Стойка"});
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList {"devices.xml"});
#else
    QSKIP("folder permissions are checked on Unix");
#endif
}

void TestNameRepository::writableFolderReplacesTheFileWhole()
{
#ifdef Q_OS_UNIX
    writeFile(path, R"(<devices><device type="Tarsel" serial="00042">Старое</device></devices>)");
    // Writing into an existing file keeps its inode, while putting a new file in its place changes
    // it.
    const ino_t before = inodeOf(path);
    QVERIFY(before != 0);
    {
        NameRepository names(new QFile(path));
        names.setName(Tarsel, "00042", "Стойка");
    }
    QCOMPARE(entries(contents(path)), QStringList {"Tarsel/00042=Стойка"});
    QVERIFY(inodeOf(path) != before);
#else
    QSKIP("inodes are looked at on Unix");
#endif
}

QTEST_GUILESS_MAIN(TestNameRepository)
#include "tst_namerepository.moc"
