// The manual pages as man shows them: every command and every option starts a tagged paragraph of
// its own. A paragraph tag left out of the source runs the entry into the paragraph before it,
// which the source text alone does not show.

#include "OptionTexts.h"

#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtTest/QtTest>

namespace {

QString pagePath(const QString &page)
{
    return QStringLiteral(TARSEL_MAN_DIR "/") + page;
}

// The page rendered as plain text, wide and without hyphenation so that no word is split.
QString rendered(const QString &page)
{
    QProcess groff;
    groff.start(QStringLiteral("groff"),
                {QStringLiteral("-man"), QStringLiteral("-Tutf8"), QStringLiteral("-P-cbou"),
                 QStringLiteral("-rHY=0"), QStringLiteral("-rLL=150n"), pagePath(page)});
    if (!groff.waitForFinished(20000) || groff.exitCode() != 0)
        return QString();
    return QString::fromUtf8(groff.readAllStandardOutput());
}

// A section of the rendered page, from its heading to the next one.
QString renderedSection(const QString &text, const QString &heading)
{
    const QRegularExpression section(QStringLiteral("(?:^|\\n)%1\\n(.*?)(?:\\n[A-Z][A-Z ]+\\n|$)")
                                         .arg(QRegularExpression::escape(heading)),
                                     QRegularExpression::DotMatchesEverythingOption);
    return section.match(text).captured(1);
}

// The commands of the synopsis: the word after the program's name and its options.
QStringList synopsisCommands(const QString &text, const QString &program)
{
    QStringList commands;
    const QRegularExpression line(QStringLiteral("^\\s+%1\\s+(?:\\[OPTIONS\\]\\s+)?([a-z-]+)")
                                      .arg(QRegularExpression::escape(program)),
                                  QRegularExpression::MultilineOption);
    auto matches = line.globalMatch(renderedSection(text, QStringLiteral("SYNOPSIS")));
    while (matches.hasNext()) {
        const QString command = matches.next().captured(1);
        if (!commands.contains(command))
            commands << command;
    }
    return commands;
}

} // namespace

class TestManPages : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void entriesAreTaggedParagraphs_data();
    void entriesAreTaggedParagraphs();
};

void TestManPages::entriesAreTaggedParagraphs_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("term"); // how the paragraph's tag begins

    const QString ctl = QStringLiteral("tarselctl.1");
    const QString ctlText = rendered(ctl);
    QVERIFY(!ctlText.isEmpty());
    QStringList commands = synopsisCommands(ctlText, QStringLiteral("tarselctl"));
    // The recovery is a command of its own, beside the update.
    commands << QStringLiteral("update-firmware --recover");
    QVERIFY(commands.contains(QStringLiteral("monitor"))
            && commands.contains(QStringLiteral("help")));
    for (const QString &command : qAsConst(commands))
        QTest::addRow("%s: %s", qPrintable(ctl), qPrintable(command))
            << ctl << QStringLiteral("COMMANDS") << command;

    for (const QString &page : {ctl, QStringLiteral("tarsel-control.1")}) {
        const QString source = OptionTexts::fileText(pagePath(page));
        const QStringList options
            = OptionTexts::named(OptionTexts::manSection(source, QStringLiteral("OPTIONS")));
        QVERIFY(options.size() > 5);
        for (const QString &option : options)
            QTest::addRow("%s: --%s", qPrintable(page), qPrintable(option))
                << page << QStringLiteral("OPTIONS") << QStringLiteral("--") + option;
    }
}

void TestManPages::entriesAreTaggedParagraphs()
{
    QFETCH(QString, page);
    QFETCH(QString, section);
    QFETCH(QString, term);
    const QString text = renderedSection(rendered(page), section);
    QVERIFY(!text.isEmpty());
    // A tag stands at the section's indent, where no paragraph's body begins; "-h, --help" is one
    // tag for both names.
    const QRegularExpression tag(
        QStringLiteral("^ {7}(?:-[a-z], )?%1(?: |$)").arg(QRegularExpression::escape(term)),
        QRegularExpression::MultilineOption);
    QVERIFY2(tag.match(text).hasMatch(),
             qPrintable(term + QStringLiteral(" has no paragraph of its own")));
}

QTEST_GUILESS_MAIN(TestManPages)
#include "tst_manpages.moc"
