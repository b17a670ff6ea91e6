#pragma once

#include <QtCore/QStringList>
#include <vector>

// Columns aligned with spaces for people reading a terminal; scripts take the --json output.
class TextTable
{
public:
    explicit TextTable(const QStringList &header);

    void addRow(const QStringList &cells);
    QStringList lines() const;

private:
    std::vector<QStringList> rows;
};
