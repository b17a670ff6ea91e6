/*
 * Finds the markdown files of a source tree and reports the links in them that do not resolve.
 * problems() reads one file, blanks its code, collects the link targets and looks each one up on
 * disk; an anchor into a markdown file is then compared with the headings of that file, turned
 * into anchors by headingText() and slug(). Blanking keeps the line breaks, so a position in the
 * blanked text still gives the line number in the file. The cleaned root path is the only state
 * kept in the object, and files are read again on each call.
 */
#include "DocLinks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QUrl>

namespace {

// A file that cannot be opened reads as an empty text, which holds neither links nor headings.
QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Fenced code blocks become empty lines: a "# comment" or "[x](y)" in a shell or YAML sample is
// neither a heading nor a link. Every other line keeps its number.
QString withoutFences(const QString &markdown)
{
    static const QRegularExpression opening(QStringLiteral("^ {0,3}(`{3,}|~{3,})"));
    // Only blanks may follow a closing fence, so a line such as "```sh" inside a block does not
    // end it.
    static const QRegularExpression closing(QStringLiteral("^ {0,3}(`{3,}|~{3,})[ \\t]*$"));
    QStringList lines = markdown.split(QLatin1Char('\n'));
    // The run of characters that opened the current block; empty while outside a block.
    QString fence;
    for (QString &line : lines) {
        if (fence.isEmpty()) {
            const QRegularExpressionMatch match = opening.match(line);
            if (match.hasMatch()) {
                fence = match.captured(1);
                line.clear();
            }
            continue;
        }
        const QRegularExpressionMatch match = closing.match(line);
        // The closing run must use the same character and be at least as long: in a block opened
        // with four backticks, a line of three is still content. A block without a closing fence
        // runs to the end of the text.
        if (match.hasMatch() && match.captured(1).at(0) == fence.at(0)
            && match.captured(1).size() >= fence.size())
            fence.clear();
        line.clear();
    }
    return lines.join(QLatin1Char('\n'));
}

// Code spans are blanked out (their line breaks kept), so that `[ports] exclude=` or a link
// quoted as code is not taken for a link.
QString withoutCode(const QString &markdown)
{
    // A span ends at a run of exactly as many backticks as opened it, so a single backtick inside
    // a double-backtick span does not close it. The option lets a span cross line breaks.
    static const QRegularExpression span(QStringLiteral("(`+)(?!`).+?(?<!`)\\1(?!`)"),
                                         QRegularExpression::DotMatchesEverythingOption);
    // Fenced blocks go first, or their backticks could pair up with those of a code span.
    QString text = withoutFences(markdown);
    QRegularExpressionMatchIterator it = span.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        // Characters are replaced one for one, so the positions of the matches still to come stay
        // valid while the text changes.
        for (int i = match.capturedStart(); i < match.capturedEnd(); ++i) {
            if (text.at(i) != QLatin1Char('\n'))
                text[i] = QLatin1Char(' ');
        }
    }
    return text;
}

// One link: where its match starts in the blanked text and the address as written, without
// enclosing angle brackets. For a link that runs over several lines the offset lies on its first
// line.
struct Target
{
    int offset;
    QString target;
};

// The patterns run one after another, each with the address in its first group, so the result is
// grouped by kind of link and not ordered by position.
QList<Target> targets(const QString &code)
{
    // Inline links and images (the text may hold one level of brackets and run over lines within
    // its paragraph), reference definitions, and the src/href of HTML images and links.
    static const QList<QRegularExpression> patterns = {
        QRegularExpression(
            QStringLiteral("!?\\[(?:[^\\[\\]\\n]|\\n(?!\\n)|\\[[^\\[\\]\\n]*\\])*\\]\\(\\s*"
                           "(<[^>\\n]*>|[^\\s()]*(?:\\([^\\s()]*\\)[^\\s()]*)*)(?:\\s+(?:\"[^\"]*"
                           "\"|'[^']*'))?\\s*\\)")),
        QRegularExpression(QStringLiteral("^ {0,3}\\[[^\\]\\n]+\\]:[ \\t]*(<[^>\\n]*>|\\S+)"),
                           QRegularExpression::MultilineOption),
        QRegularExpression(QStringLiteral("<(?:img|a)\\b[^>]*\\b(?:src|href)\\s*=\\s*\"([^\"]*)\""),
                           QRegularExpression::CaseInsensitiveOption),
    };
    QList<Target> found;
    for (const QRegularExpression &pattern : patterns) {
        QRegularExpressionMatchIterator it = pattern.globalMatch(code);
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            QString target = match.captured(1);
            // The form with angle brackets may contain spaces; the brackets are not part of the
            // path.
            if (target.startsWith(QLatin1Char('<')) && target.endsWith(QLatin1Char('>')))
                target = target.mid(1, target.size() - 2);
            found.append({static_cast<int>(match.capturedStart()), target});
        }
    }
    return found;
}

QString headingText(QString heading)
{
    static const QRegularExpression image(QStringLiteral("!\\[([^\\]]*)\\]\\([^)]*\\)"));
    static const QRegularExpression link(QStringLiteral("\\[([^\\]]*)\\]\\([^)]*\\)"));
    static const QRegularExpression tag(QStringLiteral("<[^>]+>"));
    // Images go before links, so that "[![logo](a.png)](b.md)" first becomes "[logo](b.md)" and
    // then "logo".
    heading.replace(image, QStringLiteral("\\1"));
    heading.replace(link, QStringLiteral("\\1"));
    heading.remove(tag);
    return heading;
}

} // namespace

// Cleaning removes a trailing slash and inner ".." steps; the test in problems() for paths inside
// the tree compares against this exact prefix.
DocLinks::DocLinks(const QString &root)
    : m_root(QDir::cleanPath(root))
{ }

QStringList DocLinks::markdownFiles() const
{
    QStringList files;
    // Folders still to visit, relative to the root; the empty string stands for the root itself.
    QStringList folders {QString()};
    while (!folders.isEmpty()) {
        const QString folder = folders.takeFirst();
        const QDir dir(folder.isEmpty() ? m_root : m_root + QLatin1Char('/') + folder);
        const QString prefix = folder.isEmpty() ? QString() : folder + QLatin1Char('/');
        for (const QFileInfo &entry :
             dir.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden)) {
            const QString name = entry.fileName();
            if (entry.isDir()) {
                // Build trees, hidden folders and what debhelper builds under debian/ are not
                // the project's text.
                const bool generated = name.startsWith(QLatin1Char('.'))
                    || name.startsWith(QLatin1String("build"))
                    || name.startsWith(QLatin1String("obj-"))
                    || (folder == QLatin1String("debian") && name != QLatin1String("source"));
                // Symbolic links to folders are not entered, so a link to a parent folder cannot
                // make the walk endless.
                if (!generated && !entry.isSymLink())
                    folders.append(prefix + name);
            } else if (name.endsWith(QLatin1String(".md"), Qt::CaseInsensitive)) {
                files.append(prefix + name);
            }
        }
    }
    // Sorting makes the order independent of the order in which folders were visited.
    files.sort();
    return files;
}

QStringList DocLinks::problems(const QString &relativePath) const
{
    // Matches "https:" and "mailto:", but not "docs/a.md:1", since a slash cannot occur in a
    // scheme.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    const QString path = m_root + QLatin1Char('/') + relativePath;
    const QString code = withoutCode(readText(path));
    QStringList found;
    for (const Target &link : targets(code)) {
        if (link.target.contains(scheme) || link.target.startsWith(QLatin1String("//")))
            continue; // a web address: not a file of the tree
        // The address is split before it is decoded, so an encoded "%23" in a file name is not
        // taken for the start of an anchor.
        const int hash = link.target.indexOf(QLatin1Char('#'));
        QString file = hash < 0 ? link.target : link.target.left(hash);
        const QString anchor
            = hash < 0 ? QString() : QUrl::fromPercentEncoding(link.target.mid(hash + 1).toUtf8());
        // A query is cut off before decoding: "shot.png?raw=1" is looked up as "shot.png".
        file = QUrl::fromPercentEncoding(file.section(QLatin1Char('?'), 0, 0).toUtf8());
        QString resolved;
        // A bare "#anchor" points into the same file, a leading slash starts at the root of the
        // tree, and anything else starts at the folder of the linking file.
        if (file.isEmpty())
            resolved = path;
        else if (file.startsWith(QLatin1Char('/')))
            resolved = m_root + file;
        else
            resolved = QFileInfo(path).dir().filePath(file);
        // The ".." steps must be resolved before the prefix test, or "docs/../../x.md" would look
        // like a path inside the tree.
        resolved = QDir::cleanPath(resolved);
        const QString where = QStringLiteral("%1:%2: ")
                                  .arg(relativePath)
                                  .arg(code.left(link.offset).count(QLatin1Char('\n')) + 1);
        // The slash keeps a sibling such as "tree2" from passing for "tree". The tests form one
        // chain, so a link yields at most one line, and a folder counts as an existing target.
        if (!resolved.startsWith(m_root + QLatin1Char('/')) && resolved != m_root) {
            found.append(where + QStringLiteral("%1 leads out of the tree").arg(link.target));
        } else if (!QFileInfo::exists(resolved)) {
            found.append(where + QStringLiteral("%1: no such file").arg(link.target));
        } else if (!anchor.isEmpty() && resolved.endsWith(QLatin1String(".md"), Qt::CaseInsensitive)
                   && !anchors(readText(resolved)).contains(anchor)) {
            found.append(
                where
                + QStringLiteral("%1: no heading has the anchor #%2").arg(link.target, anchor));
        }
    }
    return found;
}

QString DocLinks::slug(const QString &heading)
{
    const QString lower = heading.toLower();
    QString slug;
    for (int i = 0; i < lower.size(); ++i) {
        // Characters are judged as whole code points: a surrogate pair is joined first, because
        // neither half alone has the category of the letter.
        uint code = lower.at(i).unicode();
        int length = 1;
        if (lower.at(i).isHighSurrogate() && i + 1 < lower.size()
            && lower.at(i + 1).isLowSurrogate()) {
            code = QChar::surrogateToUcs4(lower.at(i), lower.at(i + 1));
            length = 2;
        }
        const QChar::Category category = QChar::category(code);
        const bool kept = code == ' ' || code == '-' || category == QChar::Punctuation_Connector
            || QChar::isLetter(code) || QChar::isMark(code) || QChar::isNumber(code);
        // Each space gives its own hyphen and a dropped sign leaves nothing behind, so "1280 ×
        // 600" becomes "1280--600" with two hyphens.
        if (kept)
            slug += code == ' ' ? QStringLiteral("-") : lower.mid(i, length);
        i += length - 1;
    }
    return slug;
}

QStringList DocLinks::anchors(const QString &markdown)
{
    // The "#" signs need a blank or the end of the line after them, so "#tag" is no heading.
    // Closing signs set off by a blank are left out: "### Figures ###" yields "Figures".
    static const QRegularExpression heading(
        QStringLiteral("^ {0,3}#{1,6}(?=[ \\t]|$)[ \\t]*(.*?)(?:[ \\t]+#+)?[ \\t]*$"));
    QStringList found;
    QHash<QString, int> seen;
    // Only fenced blocks are removed here; withoutCode() would also blank code spans, whose words
    // belong to the anchor.
    for (const QString &line : withoutFences(markdown).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = heading.match(line);
        if (!match.hasMatch())
            continue;
        const QString base = slug(headingText(match.captured(1)));
        // Repeats are counted by the finished anchor, so "Setup" and "Setup!" collide and the
        // second one becomes "setup-1".
        const int repeats = seen.value(base);
        seen.insert(base, repeats + 1);
        found.append(repeats == 0 ? base : base + QLatin1Char('-') + QString::number(repeats));
    }
    return found;
}
