// tarselctl's options, its help and its manual page name the same options: an option added to the
// program and left out of either text shows here, and so does a text that names one it lacks.

#include "CommandLine.h"
#include "CtlRun.h"
#include "OptionTexts.h"

#include <QtTest/QtTest>

namespace {

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

class TestCtlOptions : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void helpNamesEveryOption();
    void manualPageNamesEveryOption();
};

void TestCtlOptions::helpNamesEveryOption()
{
    const QStringList options = CommandLine::optionNames();
    QVERIFY(options.contains(QStringLiteral("metrics-listen")));
    const CtlResult result = runCtl({QStringLiteral("--help")});
    QCOMPARE(result.exitCode, 0);
    const QString parameters = OptionTexts::helpBlock(result.out, QStringLiteral("Параметры:"));
    QCOMPARE(sorted(OptionTexts::named(parameters)), sorted(options));
    for (const QString &name : OptionTexts::named(result.out))
        QVERIFY2(options.contains(name), qPrintable(QStringLiteral("--%1 is no option").arg(name)));
}

void TestCtlOptions::manualPageNamesEveryOption()
{
    const QStringList options = CommandLine::optionNames();
    const QString page = OptionTexts::fileText(QStringLiteral(TARSEL_MAN_DIR "/tarselctl.1"));
    QVERIFY(!page.isEmpty());
    QCOMPARE(sorted(OptionTexts::manOptionHeadings(page)), sorted(options));
    for (const QString &name : OptionTexts::named(page))
        QVERIFY2(options.contains(name), qPrintable(QStringLiteral("--%1 is no option").arg(name)));
}

QTEST_GUILESS_MAIN(TestCtlOptions)
#include "tst_ctloptions.moc"
