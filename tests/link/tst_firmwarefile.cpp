/*
 * Builds small firmware files byte by byte and checks what FirmwareFile accepts, what it reads
 * from them and what it returns for a refused file. A Layout describes the file, firmwareBytes
 * turns it into bytes, and writeFile puts them in a temporary directory from which FirmwareFile
 * loads them. A test changes single fields of a default, valid Layout, so a refusal can be traced
 * to that change. The default file is 68 bytes long: a fixed header of 26, two revision and two
 * version entries of 2 bytes each, a closing word and two blocks of 16.
 */
#include "DeviceInfo.h"
#include "FirmwareFile.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>
#include <QtTest/QtTest>
#include <thread>

namespace {

// Expected for a wrong suffix as well as for wrong content. It is compared in full, so it must
// equal the text FirmwareFile gives.
const QString NotFirmware = QStringLiteral("Файл не является файлом прошивки");

// The parts of a firmware file; counts default to the lists' sizes.
struct Layout
{
    // The length 10 takes in the zero after the nine letters; without it QByteArray would stop
    // before that zero.
    QByteArray magic = QByteArray("BOOT_FILE", 10);
    int blockCount = 2;
    int blockSize = 16;
    HardwareId hardware {5, 0, 0};
    QList<int> revisions = QList<int>() << 1 << 2;
    QList<int> versions = QList<int>() << 0x1203 << 0x1110;
    // With -1 the count written is the size of the list. Any value from 0 up is written as it is,
    // which lets a file claim entries it does not have.
    int compatibleCount = -1;
    int versionCount = -1;
    int sizeAdjust = 0; // bytes added to (or cut from) the end
};

// Writes the low byte first, so 0x1203 becomes 03 12. Bits above the sixteenth are dropped.
void appendWord(QByteArray &out, int value)
{
    out.append(char(value & 0xFF)).append(char((value >> 8) & 0xFF));
}

// Makes neighbouring blocks differ, so a block read from the wrong offset is noticed: block 0
// starts with 0, block 1 with 37, block 2 with 74. Values wrap at 256.
QByteArray blockContent(int index, int size)
{
    QByteArray block;
    for (int i = 0; i < size; ++i)
        block.append(char(index * 37 + i));
    return block;
}

// The order of the appends is the file format under test. The block count lands at offset 12,
// after 10 bytes of magic and one word, and check_data overwrites it there, so a field added
// before it would move that patch.
QByteArray firmwareBytes(const Layout &layout)
{
    QByteArray out = layout.magic;
    appendWord(out, 0xBEEF);
    appendWord(out, layout.blockCount);
    appendWord(out, layout.blockSize);
    appendWord(out, 0xCAFE);
    appendWord(out, layout.hardware.model);
    out.append(char(layout.hardware.revision)).append(char(layout.hardware.variant));
    appendWord(out, layout.compatibleCount >= 0 ? layout.compatibleCount : layout.revisions.size());
    appendWord(out, layout.versionCount >= 0 ? layout.versionCount : layout.versions.size());
    for (int revision : layout.revisions) {
        // An entry takes two bytes, with the revision in the first. The second is filled with a
        // value other than zero, so a reader that took both as one number would find no match.
        out.append(char(revision)).append(char(0x77));
    }
    for (int version : layout.versions)
        appendWord(out, version);
    appendWord(out, 0xFFFF);
    for (int i = 0; i < layout.blockCount; ++i)
        out += blockContent(i, layout.blockSize);
    if (layout.sizeAdjust > 0)
        out += QByteArray(layout.sizeAdjust, char(0x33));
    else
        out.chop(-layout.sizeAdjust);
    return out;
}

// Returns an empty path if the file could not be written whole. The file is closed on return, so
// its content is complete before FirmwareFile opens it. The directory object must outlive the use
// of the path, because its destructor deletes the files.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &content)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return {};
    return path;
}

} // namespace

Q_DECLARE_METATYPE(Layout)

class TestFirmwareFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void check_data();
    void check();
    void directoryCannotBeOpened();
    void loadsBlocks();
    void refusedFileHasNoContent();
    void compatibility_data();
    void compatibility();
    void version_data();
    void version();
    void sizeCode_data();
    void sizeCode();
    void copiesShareTheLoadedData();
};

void TestFirmwareFile::check_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message"); // empty: a valid firmware file

    const QByteArray valid = firmwareBytes(Layout());
    Layout layout;

    QTest::newRow("valid file") << "update.bsk" << valid << QString();
    QTest::newRow(".BSK in capitals passes") << "UPDATE.BSK" << valid << QString();
    // The content is the same as in the accepted rows, so only the suffix can cause this refusal
    // and the next.
    QTest::newRow(".bin fails even with valid content") << "update.bin" << valid << NotFirmware;
    QTest::newRow("no suffix") << "update" << valid << NotFirmware;
    // One byte less than the fixed header of 26, so the counts cannot be read in full.
    QTest::newRow("25 bytes") << "short.bsk" << valid.left(25) << NotFirmware;
    QTest::newRow("empty file") << "empty.bsk" << QByteArray() << NotFirmware;
    layout = Layout();
    // Still 10 bytes, with an X where the zero belongs, so all later fields keep their offsets and
    // only the magic is wrong.
    layout.magic = QByteArray("BOOT_FILEX");
    QTest::newRow("magic without its zero") << "magic.bsk" << firmwareBytes(layout) << NotFirmware;
    layout.magic = QByteArray("BOOT_FILA", 10);
    QTest::newRow("other magic") << "magic.bsk" << firmwareBytes(layout) << NotFirmware;

    layout = Layout();
    layout.revisions.clear();
    for (int i = 0; i < 20; ++i)
        layout.revisions << i;
    QTest::newRow("compatible count 20") << "twenty.bsk" << firmwareBytes(layout) << QString();
    // The file's size agrees with its 21 entries, so it is the limit of 20 that refuses it.
    layout.revisions << 20;
    QTest::newRow("compatible count 21") << "more.bsk" << firmwareBytes(layout) << NotFirmware;

    layout = Layout();
    // The size must match the counts exactly; a single byte of surplus is refused like a missing
    // one.
    layout.sizeAdjust = 1;
    QTest::newRow("one byte too long") << "long.bsk" << firmwareBytes(layout) << NotFirmware;
    layout.sizeAdjust = -1;
    QTest::newRow("one byte too short") << "short.bsk" << firmwareBytes(layout) << NotFirmware;

    // 65535 blocks of 65535 bytes plus the entries wrap to 67 bytes in 32-bit arithmetic.
    layout = Layout();
    // Built with no blocks and no version entries: 26 bytes of header, 20 entries of 2 and a
    // closing word make 68, less one is 67. The counts then claim 65535 * 65535 + 26 + 40 + 131070
    // + 2 bytes, which is 4294967363, or 2^32 + 67. A 32-bit sum would therefore match the real
    // size, and only wider arithmetic refuses the file.
    layout.blockCount = 0;
    layout.blockSize = 0xFFFF;
    layout.revisions = QList<int>();
    for (int i = 0; i < 20; ++i)
        layout.revisions << i;
    layout.versions.clear();
    layout.versionCount = 0xFFFF;
    layout.sizeAdjust = -1;
    QByteArray lying = firmwareBytes(layout);
    // Set after the bytes are built, because firmwareBytes would otherwise append 65535 blocks.
    lying[12] = char(0xFF);
    lying[13] = char(0xFF);
    // Guards the trap itself: at any other size the wrapped sum would not match and the row would
    // prove nothing.
    QCOMPARE(lying.size(), 67);
    QTest::newRow("counts that wrap around 32 bits") << "lying.bsk" << lying << NotFirmware;

    // Only files the boot loader can take whole: at least one block of at least one byte, and no
    // more blocks than its 12-bit index can ask for.
    layout = Layout();
    layout.blockCount = 0;
    QTest::newRow("no blocks") << "none.bsk" << firmwareBytes(layout) << NotFirmware;
    layout = Layout();
    layout.blockSize = 0;
    QTest::newRow("block size 0") << "empty.bsk" << firmwareBytes(layout) << NotFirmware;
    layout = Layout();
    layout.blockSize = 1;
    layout.blockCount = 1;
    QTest::newRow("one block of one byte") << "one.bsk" << firmwareBytes(layout) << QString();
    // A 12-bit index runs from 0 to 4095, so 4096 blocks are the most it can reach.
    layout.blockCount = 4096;
    QTest::newRow("4096 blocks") << "full.bsk" << firmwareBytes(layout) << QString();
    layout.blockCount = 4097;
    QTest::newRow("4097 blocks") << "over.bsk" << firmwareBytes(layout) << NotFirmware;

    layout = Layout();
    // Only two entries are written, so the file is 2 bytes shorter than its counts require.
    layout.versionCount = 3;
    QTest::newRow("more versions than the file holds")
        << "versions.bsk" << firmwareBytes(layout) << NotFirmware;
    layout = Layout();
    layout.blockCount = 3;
    // Cuts off the last 16-byte block, so the header claims three blocks and two are there.
    QTest::newRow("more blocks than the file holds")
        << "blocks.bsk" << firmwareBytes(layout).left(firmwareBytes(layout).size() - 16)
        << NotFirmware;
}

void TestFirmwareFile::check()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = writeFile(dir, name, content);
    QVERIFY(!path.isEmpty());

    // A marker that shows whether the text was written to: an accepted file must leave the
    // caller's string as it was.
    QString error = QStringLiteral("untouched");
    QCOMPARE(FirmwareFile::isFirmwareFile(path, &error), message.isEmpty());
    QCOMPARE(error, message.isEmpty() ? QStringLiteral("untouched") : message);
    // The error argument may be left out, and the answer must be the same without it.
    QVERIFY(FirmwareFile::isFirmwareFile(path) == message.isEmpty());

    // Loading must reach the same verdict and message as the static check.
    const FirmwareFile file(path);
    QCOMPARE(file.hasError(), !message.isEmpty());
    QCOMPARE(file.errorString(), message);
}

void TestFirmwareFile::directoryCannotBeOpened()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The suffix is wrong as well, yet the expected message is about the missing file, so
    // existence has to be tested before the suffix.
    const QString missing = dir.filePath("missing.bin");
    QString error;
    QVERIFY(!FirmwareFile::isFirmwareFile(missing, &error));
    QCOMPARE(error, QStringLiteral("Файл не существует"));

    const QString path = dir.filePath("folder.bsk");
    QVERIFY(QDir().mkpath(path));
    // Opening a directory fails with a text that depends on the platform. The probe fetches that
    // text, so the expected message needs no fixed wording.
    QFile probe(path);
    QVERIFY(!probe.open(QIODevice::ReadOnly));
    QVERIFY(!FirmwareFile::isFirmwareFile(path, &error));
    QCOMPARE(error, QStringLiteral("Невозможно открыть файл: %1").arg(probe.errorString()));
}

void TestFirmwareFile::loadsBlocks()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Layout layout;
    layout.blockCount = 3;
    layout.blockSize = 24;
    const FirmwareFile file(writeFile(dir, "three.bsk", firmwareBytes(layout)));
    QVERIFY2(!file.hasError(), qPrintable(file.errorString()));
    QCOMPARE(file.blockCount(), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(file.block(i), blockContent(i, 24));
    // An index past the end or below zero gives an empty array, so a caller can ask without
    // checking the range first.
    QCOMPARE(file.block(3), QByteArray());
    QCOMPARE(file.block(-1), QByteArray());
}

void TestFirmwareFile::refusedFileHasNoContent()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Layout layout;
    layout.sizeAdjust = 1;
    const FirmwareFile file(writeFile(dir, "long.bsk", firmwareBytes(layout)));
    QVERIFY(file.hasError());
    QCOMPARE(file.blockCount(), 0);
    QCOMPARE(file.version(), quint16(0x1000));
    // This hardware would be compatible with the same file at its proper size, so the result shows
    // that nothing of the refused content was kept.
    QVERIFY(!file.isCompatibleWith(HardwareId {5, 1, 0}));
}

// Model and variant must equal the template's, while the revision must be one of the listed
// entries, here 1 and 2. The template's own revision 0 does not count. Model 0x105 shares its low
// byte with 5 and shows that both bytes are compared.
void TestFirmwareFile::compatibility_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("revision");
    QTest::addColumn<int>("variant");
    QTest::addColumn<bool>("compatible");
    QTest::newRow("model 5, revision 1, variant 0") << 5 << 1 << 0 << true;
    QTest::newRow("revision 2") << 5 << 2 << 0 << true;
    QTest::newRow("revision 3 is not listed") << 5 << 3 << 0 << false;
    QTest::newRow("the template's own revision 0 is not listed") << 5 << 0 << 0 << false;
    QTest::newRow("other variant") << 5 << 1 << 1 << false;
    QTest::newRow("other model") << 6 << 1 << 0 << false;
    QTest::newRow("model differing in the high byte") << 0x105 << 1 << 0 << false;
}

void TestFirmwareFile::compatibility()
{
    QFETCH(int, model);
    QFETCH(int, revision);
    QFETCH(int, variant);
    QFETCH(bool, compatible);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Layout layout; // template model 5 / revision 0 / variant 0, entries 01 and 02
    const FirmwareFile file(writeFile(dir, "fw.bsk", firmwareBytes(layout)));
    QVERIFY(!file.hasError());
    QCOMPARE(file.isCompatibleWith(HardwareId {quint16(model), quint8(revision), quint8(variant)}),
             compatible);
}

// The version is the greatest entry but at least 0x1000: 0x0900 lies below that floor and is
// raised to it, and an empty list gives the floor itself.
void TestFirmwareFile::version_data()
{
    QTest::addColumn<QList<int>>("versions");
    QTest::addColumn<int>("version");
    QTest::newRow("0x1203 and 0x1110 give 0x1203") << QList<int> {0x1203, 0x1110} << 0x1203;
    QTest::newRow("the greatest wherever it stands")
        << QList<int> {0x1110, 0x2001, 0x1203} << 0x2001;
    QTest::newRow("no entries give 0x1000") << QList<int>() << 0x1000;
    QTest::newRow("a single 0x0900 still gives 0x1000") << QList<int> {0x0900} << 0x1000;
}

void TestFirmwareFile::version()
{
    QFETCH(QList<int>, versions);
    QFETCH(int, version);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Layout layout;
    layout.versions = versions;
    const FirmwareFile file(writeFile(dir, "fw.bsk", firmwareBytes(layout)));
    QVERIFY2(!file.hasError(), qPrintable(file.errorString()));
    QCOMPARE(int(file.version()), version);
}

// The rows fit the whole part of log2(blockSize - 8), with 0 as the least: 264 - 8 = 256 gives 8,
// 11 - 8 = 3 gives 1, 9 - 8 = 1 gives 0. For 4 the difference is negative and the result stays 0.
void TestFirmwareFile::sizeCode_data()
{
    QTest::addColumn<int>("blockSize");
    QTest::addColumn<int>("sizeCode");
    QTest::newRow("264 gives 8") << 264 << 8;
    QTest::newRow("136 gives 7") << 136 << 7;
    QTest::newRow("11 gives 1") << 11 << 1;
    QTest::newRow("10 gives 1") << 10 << 1;
    QTest::newRow("9 gives 0") << 9 << 0;
    QTest::newRow("4 gives 0") << 4 << 0;
}

void TestFirmwareFile::sizeCode()
{
    QFETCH(int, blockSize);
    QFETCH(int, sizeCode);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Layout layout;
    layout.blockSize = blockSize;
    const FirmwareFile file(writeFile(dir, "fw.bsk", firmwareBytes(layout)));
    QVERIFY2(!file.hasError(), qPrintable(file.errorString()));
    QCOMPARE(int(file.sizeCode()), sizeCode);
    // Block 1 starts one block size into the data, so this also checks that odd sizes such as 11
    // and 9 are not rounded.
    QCOMPARE(file.block(1), blockContent(1, blockSize));
}

void TestFirmwareFile::copiesShareTheLoadedData()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = writeFile(dir, "fw.bsk", firmwareBytes(Layout()));
    // Held by pointer so that the original can be destroyed while the copy lives on.
    auto original = std::make_unique<FirmwareFile>(path);
    FirmwareFile copy = *original;
    // Equal addresses, not just equal bytes, prove that copying did not duplicate the data.
    QCOMPARE(copy.block(0).constData(), original->block(0).constData());

    // The copy handed to a worker thread outlives the one that stays behind.
    original.reset();
    QByteArray seen;
    // The lambda holds a copy of its own, as a worker would. The result is written through a
    // reference, which is sound because seen is read only after join.
    std::thread worker([copy, &seen] { seen = copy.block(1); });
    worker.join();
    QCOMPARE(seen, blockContent(1, 16));
    QCOMPARE(copy.version(), quint16(0x1203));
}

QTEST_GUILESS_MAIN(TestFirmwareFile)
#include "tst_firmwarefile.moc"
