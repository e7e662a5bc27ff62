#pragma once

// What a test reads of the data tree's sources where its expected values come from the data
// itself, not from the code that compiles and reads it: the rows of one table of a data-table
// source (".tab": "[table NAME]", a header of "column:kind" names, then "|"-separated rows; "#"
// starts a comment line), and the "string ID TEXT" lines of a text source (".locml").

#include <cstddef>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace TestSupport
{
// A row: its name under "row", each cell under its column's name, as written (trimmed).
using tTableSourceRow = std::map<std::string, std::string>;

// The table's rows in their order; none when the file or the table is missing.
inline std::vector<tTableSourceRow> fTableSourceRows(const std::string& path, const std::string& table)
{
    std::ifstream file(path);
    std::vector<tTableSourceRow> rows;
    std::vector<std::string> columns;
    bool inTable = false;
    for (std::string line; std::getline(file, line);)
    {
        if (line.rfind("[table ", 0) == 0)
        {
            inTable = line == "[table " + table + "]";
            columns.clear();
            continue;
        }
        if (!inTable || line.empty() || line[0] == '#')
        {
            continue;
        }
        std::vector<std::string> cells;
        std::stringstream split(line);
        for (std::string cell; std::getline(split, cell, '|');)
        {
            const std::size_t first = cell.find_first_not_of(' ');
            const std::size_t last = cell.find_last_not_of(' ');
            cells.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
        }
        if (columns.empty())
        {
            for (const std::string& column : cells)
            {
                columns.push_back(column.substr(0, column.find(':')));
            }
            continue;
        }
        tTableSourceRow& row = rows.emplace_back();
        for (std::size_t i = 0; i < cells.size() && i < columns.size(); ++i)
        {
            row[columns[i]] = cells[i];
        }
    }
    return rows;
}

// Each text id of the source with its text.
inline std::map<std::string, std::string> fTextSourceLines(const std::string& path)
{
    std::ifstream file(path);
    std::map<std::string, std::string> texts;
    for (std::string line; std::getline(file, line);)
    {
        std::istringstream words(line);
        std::string kind;
        std::string id;
        words >> kind >> id;
        if (kind == "string" && !id.empty())
        {
            std::getline(words >> std::ws, texts[id]);
        }
    }
    return texts;
}
} // namespace TestSupport
