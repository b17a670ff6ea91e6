// The README and the guides link to each other, to the manual pages and to the screenshots: every
// relative link and image of the tree's markdown resolves to a file, and every #anchor into a
// markdown file to one of its headings, so that a section renamed or moved breaks this test
// instead of a reader's link.

#include "DocLinks.h"

#include <QtTest/QtTest>

namespace {

// Creates missing folders and replaces existing content. The file closes when the function
// returns, so the text is on disk before a check reads it.
void write(const QString &path, const QString &text)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

} // namespace

// The first tests pin down the anchor and link rules on small made-up texts and trees; the last
// two apply them to the real source tree at TARSEL_SOURCE_DIR, which the build must define as a
// string literal.
class TestDocLinks : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void slug_data();
    void slug();
    void repeatedHeadingsAreNumbered();
    void slips_data();
    void slips();
    void treeHasItsDocs();
    void treeLinksResolve_data();
    void treeLinksResolve();
};

void TestDocLinks::slug_data()
{
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("anchor");
    QTest::newRow("words") << "Tarsel control"
                           << "tarsel-control";
    QTest::newRow("parentheses dropped") << "Installing (Linux)"
                                         << "installing-linux";
    // The backticks and the colon go, but the words inside the code spans stay.
    QTest::newRow("code and colon")
        << "Unattended monitoring: `tarselctl monitor` and `tarselctl check`"
        << "unattended-monitoring-tarselctl-monitor-and-tarselctl-check";
    QTest::newRow("apostrophe") << "Developer's guide"
                                << "developers-guide";
    QTest::newRow("Cyrillic kept, lowercased") << "Журнал Аварий"
                                               << "журнал-аварий";
    QTest::newRow("sign between spaces") << "Окно 1280 × 600"
                                         << "окно-1280--600";
    QTest::newRow("underscore and hyphen kept") << "tarsel_chassis_up and bench-x"
                                                << "tarsel_chassis_up-and-bench-x";
    // If the address were not stripped first, its letters would join the anchor:
    // "see-the-guidedocsguidemd".
    QTest::newRow("link text only") << "See [the guide](docs/guide.md)"
                                    << "see-the-guide";
    // A dot is dropped without a replacement, so "5.15" closes up to "515".
    QTest::newRow("digits and dots") << "Qt 5.15 or Qt 6"
                                     << "qt-515-or-qt-6";
}

void TestDocLinks::slug()
{
    QFETCH(QString, heading);
    QFETCH(QString, anchor);
    // Going through anchors() instead of slug() also covers the recognition of the heading line
    // and the removal of link addresses.
    QCOMPARE(DocLinks::anchors(QStringLiteral("## ") + heading), QStringList {anchor});
}

void TestDocLinks::repeatedHeadingsAreNumbered()
{
    // The "# Figures" inside the shell block must not count, or there would be four anchors. The
    // three real headings have different levels and still share one numbering.
    const QString markdown
        = QStringLiteral("# Figures\n\n```sh\n# Figures\n```\n\n## Figures\n### Figures ###\n");
    QCOMPARE(DocLinks::anchors(markdown),
             (QStringList {QStringLiteral("figures"), QStringLiteral("figures-1"),
                           QStringLiteral("figures-2")}));
}

void TestDocLinks::slips_data()
{
    QTest::addColumn<QString>("readme");
    // The expected text is a part of the reported line, so a row can leave out the position or the
    // end of the message.
    QTest::addColumn<QString>("problem"); // empty: the README's links all resolve

    // The paths refer to the tree that slips() builds. The web address ends in a file name that
    // does not exist, but its scheme keeps it from being looked up.
    QTest::newRow("every kind resolves")
        << "# Read me\n\n[guide](docs/guide.md) and [its site "
           "part](docs/guide.md#setting-up-a-site),\n"
           "![shot](docs/shot.png), [history](docs/guide.md#журнал-аварий), [top](#read-me),\n"
           "[web](https://example.org/missing.md), [mail](mailto:a@example.org), "
           "[page](resources/page.1)\n"
        << QString();
    // The encoded bytes decode to "журнал-аварий", the same anchor that the row above writes in
    // plain letters.
    QTest::newRow("percent-encoded Cyrillic anchor")
        << "[history](docs/"
           "guide.md#%D0%B6%D1%83%D1%80%D0%BD%D0%B0%D0%BB-%D0%B0%D0%B2%D0%B0%D1%80%D0%B8%D0%B9)"
        << QString();
    // Covers a fenced block, a single-backtick span and a double-backtick span; none of the files
    // named there exists.
    QTest::newRow("code is no link")
        << "```\n[x](missing.md)\n```\n`[y](missing.md)` and ``[z](gone.md)``\n"
        << QString();
    QTest::newRow("missing file") << "# Read me\n\nSee [the guide](docs/guides.md).\n"
                                  << "README.md:3: docs/guides.md: no such file";
    QTest::newRow("missing image") << "![shot](shot.png)\n"
                                   << "README.md:1: shot.png: no such file";
    QTest::newRow("anchor typo") << "[site](docs/guide.md#setting-up-the-site)\n"
                                 << "no heading has the anchor #setting-up-the-site";
    QTest::newRow("anchor typo in the same file") << "# Read me\n\n[top](#raed-me)\n"
                                                  << "README.md:3: #raed-me: no heading";
    // In the guide "# Rack 1" stands only inside a YAML block, so it must not provide an anchor.
    QTest::newRow("anchor of a heading in a code block") << "[rack](docs/guide.md#rack-1)\n"
                                                         << "no heading has the anchor #rack-1";
    // The reported line is the one where the link begins, although the address stands on the next
    // line.
    QTest::newRow("link over two lines") << "See\n[the\nguide](docs/missing.md)\n"
                                         << "README.md:2: docs/missing.md: no such file";
    QTest::newRow("reference definition") << "[guide][g]\n\n[g]: docs/missing.md\n"
                                          << "README.md:3: docs/missing.md: no such file";
    // The file outside.md does exist next to the tree, so this row fails unless the position
    // outside the root is itself reported.
    QTest::newRow("out of the tree") << "[x](../outside.md)\n"
                                     << "../outside.md leads out of the tree";
}

void TestDocLinks::slips()
{
    QFETCH(QString, readme);
    QFETCH(QString, problem);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The tree is a subfolder of the temporary directory, which leaves room beside it for a file
    // outside the tree.
    const QString root = dir.filePath(QStringLiteral("tree"));
    write(dir.filePath(QStringLiteral("outside.md")), QStringLiteral("# Outside\n"));
    write(root + QStringLiteral("/docs/guide.md"),
          QStringLiteral(
              "# Guide\n\n## Setting up a site\n\n```yaml\n# Rack 1\n```\n\n## Журнал аварий\n"));
    // Empty files are enough here: for targets other than markdown only their existence is
    // checked.
    write(root + QStringLiteral("/docs/shot.png"), QString());
    write(root + QStringLiteral("/resources/page.1"), QString());
    write(root + QStringLiteral("/README.md"), readme);

    const QStringList problems = DocLinks(root).problems(QStringLiteral("README.md"));
    if (problem.isEmpty()) {
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    } else {
        // Exactly one line is expected, so one bad link must not cause a second report and the
        // good parts of the text must stay silent.
        QCOMPARE(problems.size(), 1);
        QVERIFY2(problems.first().contains(problem), qPrintable(problems.first()));
    }
}

// The rows of treeLinksResolve() come from the same walk, so files that the walk missed would go
// unchecked there without a failure; two known files guard against that.
void TestDocLinks::treeHasItsDocs()
{
    const QStringList files = DocLinks(QStringLiteral(TARSEL_SOURCE_DIR)).markdownFiles();
    QVERIFY2(files.contains(QStringLiteral("README.md")), qPrintable(files.join(QLatin1Char(' '))));
    QVERIFY2(files.contains(QStringLiteral("docs/operator-guide.md")),
             qPrintable(files.join(QLatin1Char(' '))));
}

void TestDocLinks::treeLinksResolve_data()
{
    QTest::addColumn<QString>("file");
    // One row per file, named after it, so a failure shows at once which document has the broken
    // link.
    for (const QString &file : DocLinks(QStringLiteral(TARSEL_SOURCE_DIR)).markdownFiles())
        QTest::newRow(qPrintable(file)) << file;
}

void TestDocLinks::treeLinksResolve()
{
    QFETCH(QString, file);
    const QStringList problems = DocLinks(QStringLiteral(TARSEL_SOURCE_DIR)).problems(file);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(TestDocLinks)
#include "tst_doclinks.moc"
