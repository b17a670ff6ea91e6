#pragma once

#include <QString>
#include <QStringList>

// The links between the markdown files of a source tree, checked as the repository's web view
// follows them: every relative link or image names a file of the tree, and every `#anchor` into a
// markdown file names one of its headings.
class DocLinks
{
public:
    explicit DocLinks(const QString &root);

    // The markdown files of the tree, relative to its root; build trees, hidden folders and the
    // packaging's generated folders left out.
    QStringList markdownFiles() const;

    // One line per broken link or image of the file ("docs/a.md:12: ..."); none when all resolve.
    QStringList problems(const QString &relativePath) const;

    // The anchor the web view gives a heading: lowercase, spaces to '-', everything but letters,
    // marks, digits, '_' and '-' dropped (Cyrillic kept).
    static QString slug(const QString &heading);

    // The anchors of a markdown text's headings, a repeated one numbered "-1", "-2"...
    static QStringList anchors(const QString &markdown);

private:
    QString m_root;
};
