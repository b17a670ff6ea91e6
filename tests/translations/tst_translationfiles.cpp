// The English translation against the sources: lupdate, run on a copy of the .ts file, finds no
// text without its translation and none that the sources no longer hold; every translation keeps
// its source's arguments; lrelease compiles every entry.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>
#include <QtCore/QXmlStreamReader>
#include <QtTest/QtTest>

namespace {

// One message element of the .ts file, together with the name of the context around it.
struct Entry
{
    QString context;
    QString source;
    QString translation; // the singular form of a numerus entry
    QString type; // "unfinished", "vanished", "obsolete" or empty
    bool numerus = false;
};

// Reads the messages in file order. A file that cannot be opened and one with broken XML both give
// an empty list, never a partial one.
QList<Entry> entriesOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<Entry> entries;
    QString context;
    Entry entry;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QStringView name = xml.name();
            // A name is taken as the context only while no source text is held, that is, between
            // messages.
            if (name == QLatin1String("name") && entry.source.isNull()) {
                context = xml.readElementText();
            } else if (name == QLatin1String("message")) {
                entry = Entry();
                entry.context = context;
                entry.numerus
                    = xml.attributes().value(QLatin1String("numerus")) == QLatin1String("yes");
            } else if (name == QLatin1String("source")) {
                entry.source = xml.readElementText();
            } else if (name == QLatin1String("translation")) {
                entry.type = xml.attributes().value(QLatin1String("type")).toString();
                // A numerus translation holds numerusform elements instead of text, and
                // readElementText would raise an error on such children. The first form that is
                // not empty is picked up further down.
                if (!entry.numerus)
                    entry.translation = xml.readElementText();
            } else if (name == QLatin1String("numerusform") && entry.translation.isEmpty()) {
                entry.translation = xml.readElementText();
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("message")) {
            entries << entry;
            // Empties the source again; otherwise the name of the next context would be passed
            // over and its messages filed under the old one.
            entry = Entry();
        }
    }
    return xml.hasError() ? QList<Entry>() : entries;
}

QString describe(const Entry &entry)
{
    // Both values go into one arg() call, so a "%1" inside the source text is left alone. With
    // chained calls it would be replaced.
    return QStringLiteral("%1: \"%2\"").arg(entry.context, entry.source.left(70));
}

// The arguments a text fills: %1 ... %99 and %n, each once.
QStringList argumentsOf(const QString &text)
{
    // Up to two digits belong to one argument, so "%10" is not read as "%1" and a zero.
    static const QRegularExpression argument(QStringLiteral("%(\\d{1,2}|n)"));
    QSet<QString> found;
    auto it = argument.globalMatch(text);
    while (it.hasNext())
        found.insert(it.next().captured(0));
    // A set has no fixed order, so the values are sorted to make two texts comparable. "%2 of %1"
    // and "%1: %2" both give %1, %2, as a translation may reorder or repeat its arguments.
    QStringList sorted = found.values();
    sorted.sort();
    return sorted;
}

QString tsPath()
{
    // The macro must be a string literal, since it is joined to the rest of the path at compile
    // time.
    return QStringLiteral(TARSEL_SOURCE_DIR "/translations/tarsel_en.ts");
}

} // namespace

class TestTranslationFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyEntryFinished();
    void translationsKeepTheirArguments();
    void lupdateFindsNothingNew();
    void lreleaseCompilesEveryEntry();
};

// An entry counts as finished when it has no type attribute and its translation is not empty.
void TestTranslationFiles::everyEntryFinished()
{
    const QList<Entry> entries = entriesOf(tsPath());
    // An unreadable file gives no entries and would pass the loop below, so a minimum number is
    // demanded first.
    QVERIFY2(entries.size() > 100, qPrintable(tsPath()));
    QStringList open;
    for (const Entry &entry : entries)
        if (!entry.type.isEmpty() || entry.translation.isEmpty())
            open << QStringLiteral("%1 (%2)").arg(
                describe(entry), entry.type.isEmpty() ? QStringLiteral("empty") : entry.type);
    QVERIFY2(open.isEmpty(), qPrintable(open.join(QLatin1Char('\n'))));
}

// For numerus entries it is the singular form that is compared, so that form too has to keep %n.
void TestTranslationFiles::translationsKeepTheirArguments()
{
    QStringList wrong;
    for (const Entry &entry : entriesOf(tsPath()))
        if (argumentsOf(entry.source) != argumentsOf(entry.translation))
            wrong << describe(entry);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
}

void TestTranslationFiles::lupdateFindsNothingNew()
{
    // lupdate on a copy: the file in the tree is only written by the tarsel_lupdate target.
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString copy = scratch.filePath(QStringLiteral("tarsel_en.ts"));
    QVERIFY(QFile::copy(tsPath(), copy));
    // A copy takes over the permissions of its original; from a read-only source tree it could not
    // be updated by lupdate.
    QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Locations are left out, and the languages are named explicitly because the source texts are
    // Russian, not English.
    QStringList arguments {QStringLiteral("-locations"),       QStringLiteral("none"),
                           QStringLiteral("-source-language"), QStringLiteral("ru"),
                           QStringLiteral("-target-language"), QStringLiteral("en")};
    arguments += QStringLiteral(TARSEL_TRANSLATED_DIRS).split(QLatin1Char(','));
    // What follows -ts is taken as a translation file, so the directories to scan have to come
    // before it.
    arguments << QStringLiteral("-ts") << copy;
    QProcess lupdate;
    // Relative directories in the list are resolved from here.
    lupdate.setWorkingDirectory(QStringLiteral(TARSEL_SOURCE_DIR));
    lupdate.start(QStringLiteral(TARSEL_LUPDATE), arguments);
    // This also fails when the program could not be started at all; errorString tells the two
    // cases apart.
    QVERIFY2(lupdate.waitForFinished(120000), qPrintable(lupdate.errorString()));
    QCOMPARE(lupdate.exitCode(), 0);

    QStringList newTexts;
    QStringList goneTexts;
    for (const Entry &entry : entriesOf(copy)) {
        // lupdate marks a text it has just added as unfinished; the other types belong to entries
        // whose source text is gone.
        if (entry.type == QLatin1String("unfinished"))
            newTexts << describe(entry);
        else if (!entry.type.isEmpty())
            goneTexts << describe(entry);
    }
    QVERIFY2(newTexts.isEmpty(),
             qPrintable(QStringLiteral("Texts without translation (cmake --build build --target "
                                       "tarsel_lupdate, then translate them):\n")
                        + newTexts.join(QLatin1Char('\n'))));
    QVERIFY2(goneTexts.isEmpty(),
             qPrintable(QStringLiteral("Translations of texts the sources no longer hold:\n")
                        + goneTexts.join(QLatin1Char('\n'))));
    // Arguments moved from one context to another show as one gone and one new; the counts
    // catch the rest.
    QCOMPARE(entriesOf(copy).size(), entriesOf(tsPath()).size());
}

// The compiled file goes into the scratch directory, so the source tree stays untouched.
void TestTranslationFiles::lreleaseCompilesEveryEntry()
{
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    QProcess lrelease;
    // Warnings on standard error join the report, so one string holds all that is searched below.
    lrelease.setProcessChannelMode(QProcess::MergedChannels);
    // lrelease reports in the user's language: the report read here is its English one.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LANGUAGE"), QStringLiteral("en"));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    // Has to come before start(), because a running process keeps the environment it was given.
    lrelease.setProcessEnvironment(environment);
    lrelease.start(QStringLiteral(TARSEL_LRELEASE),
                   {tsPath(), QStringLiteral("-qm"), scratch.filePath(QStringLiteral("en.qm"))});
    QVERIFY2(lrelease.waitForFinished(60000), qPrintable(lrelease.errorString()));
    const QString report = QString::fromLocal8Bit(lrelease.readAll());
    // The exit code alone is not enough, since lrelease can succeed while leaving entries out, so
    // the report is read too. The space in front of "0 unfinished" keeps "10 unfinished" from
    // matching.
    QCOMPARE(lrelease.exitCode(), 0);
    // "Generated N translation(s) (N finished and 0 unfinished)"
    QVERIFY2(report.contains(QLatin1String(" 0 unfinished")), qPrintable(report));
    QVERIFY2(!report.contains(QLatin1String("Ignored")), qPrintable(report));
}

// The tests run external programs but show no windows, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestTranslationFiles)
#include "tst_translationfiles.moc"
