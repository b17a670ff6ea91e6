/*
 * Collects rows of cells and lays them out as padded text lines, with the header kept as the first
 * row so that it counts towards the column widths.
 */
#include "TextTable.h"

#include <algorithm>

TextTable::TextTable(const QStringList &header)
{
    rows.push_back(header);
}

void TextTable::addRow(const QStringList &cells)
{
    rows.push_back(cells);
}

QStringList TextTable::lines() const
{
    std::vector<int> widths;
    for (const QStringList &row : rows) {
        // Rows may differ in length; the widths grow to fit the longest.
        if (widths.size() < size_t(row.size()))
            widths.resize(size_t(row.size()), 0);
        for (int column = 0; column < row.size(); ++column)
            widths[size_t(column)] = std::max(widths[size_t(column)], int(row.at(column).size()));
    }
    QStringList out;
    for (const QStringList &row : rows) {
        QString line;
        for (int column = 0; column < row.size(); ++column) {
            // With a widest cell of 4 characters, the column takes 6, leaving a gap of two. The
            // last cell needs no padding.
            if (column + 1 < row.size())
                line += row.at(column).leftJustified(widths[size_t(column)] + 2);
            else
                line += row.at(column);
        }
        // An empty last cell leaves no padding behind.
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        out << line;
    }
    return out;
}
