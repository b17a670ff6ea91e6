/*
 * Pulls option names and text blocks out of a man page source and a help text, so that they can be
 * compared as plain lists and strings. Text that is not found gives an empty result.
 */
#include "OptionTexts.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>

namespace OptionTexts {

QStringList named(const QString &text)
{
    QString plain = text;
    // Man pages may write a hyphen as \-, so \-\-port has to become --port before the search.
    plain.replace(QStringLiteral("\\-"), QStringLiteral("-"));
    // The lookbehind skips dashes inside a word or a longer run: a--port does not match.
    static const QRegularExpression option(QStringLiteral("(?<![\\w-])--([a-z][a-z-]*[a-z])"));
    QStringList names;
    auto match = option.globalMatch(plain);
    while (match.hasNext()) {
        const QString name = match.next().captured(1);
        if (!names.contains(name))
            names << name;
    }
    return names;
}

QStringList manOptionHeadings(const QString &page)
{
    const QStringList lines = manSection(page, QStringLiteral("OPTIONS")).split(QLatin1Char('\n'));
    QStringList names;
    for (int i = 1; i < lines.size(); ++i) {
        // Only a .B line right after .TP is a heading, and its first long option names it.
        if (lines.at(i - 1) != QLatin1String(".TP") || !lines.at(i).startsWith(QLatin1String(".B")))
            continue;
        const QStringList found = named(lines.at(i));
        if (!found.isEmpty())
            names << found.constFirst();
    }
    return names;
}

QString manSection(const QString &page, const QString &name)
{
    const int start = page.indexOf(QStringLiteral("\n.SH ") + name + QLatin1Char('\n'));
    if (start < 0)
        return QString();
    // Searching from start + 1 steps past this section's own heading; without a next one, the
    // section runs to the end.
    const int end = page.indexOf(QStringLiteral("\n.SH "), start + 1);
    return page.mid(start + 1, end < 0 ? -1 : end - start);
}

QString helpBlock(const QString &help, const QString &heading)
{
    const int start = help.indexOf(heading + QLatin1Char('\n'));
    if (start < 0)
        return QString();
    const int end = help.indexOf(QStringLiteral("\n\n"), start);
    return help.mid(start, end < 0 ? -1 : end - start);
}

QString fileText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace OptionTexts
