/*
 * Builds the source text of a table from sparse test rows: a table line, a line that declares the
 * columns, then one line for each row. fTableSource asks a callable for the kind of each column
 * and writes a blank cell wherever a row gives none. fWeaponsSource binds it to the weapons kinds,
 * which have to agree with what tWeaponDesc::fReadRow asks for at the same column indices.
 */
#pragma once

// Source text of small weapons and upgrades tables for the tests, compiled with the table
// compiler: every column declared with the kind its reader expects, cells given by index.

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Gav::Testing
{
// mName becomes the first field of the row's line. A key of mCells outside the table's width is
// never looked up, so that cell is dropped without an error.
struct tFixtureRow
{
    std::string mName;
    std::map<int, std::string> mCells;
};

// The kind of each weapons-table column in the compiler's notation.
inline std::string fWeaponColumnKind(int column)
{
    switch (column)
    {
        case 0:
        case 16:
        case 122:
        case 123:
        case 124:
        case 125:
        case 126:
        case 127:
        case 128:
        case 129:
            return "s";
        // fReadRow takes five angles from each of these two, hence a list and not a single number.
        case 132:
        case 133:
            return "n[]";
        case 3:
        case 4:
        case 8:
        case 9:
        case 10:
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
        case 53:
        case 54:
        case 55:
        case 140:
        case 141:
        case 142:
        case 143:
            return "f";
        case 114:
        case 117:
        case 121:
        case 134:
        case 135:
        case 136:
        case 137:
        case 144:
            return "v";
        case 6:
        case 7:
        case 56:
        case 63:
        case 67:
        case 68:
        case 69:
        case 71:
        case 131:
            return "ForeignKey";
        case 24:
            return "GameEnum(12)";
        case 99:
        case 104:
            return "GameEnumArray(2)";
        case 1:
        case 2:
        case 17:
        case 18:
        case 19:
        case 21:
        case 22:
        case 23:
        case 25:
        case 39:
        case 45:
        case 46:
        case 47:
        case 51:
        case 57:
        case 58:
        case 59:
        case 60:
        case 61:
        case 70:
        case 72:
        case 74:
        case 77:
        case 78:
        case 79:
        case 100:
        case 103:
        case 105:
        case 118:
        case 130:
        case 139:
            return "Int";
        // A column that fReadRow starts to read as text, path, vector or key needs a case above,
        // or it is declared as a plain number.
        default:
            return "n";
    }
}

// A table of the given width whose columns take their kinds from `kind`.
template <typename tKind>
std::string fTableSource(const char* tableName, int columns, const std::vector<tFixtureRow>& rows, tKind kind)
{
    std::string text = std::string("[table ") + tableName + "]\nrow";
    for (int c = 0; c < columns; ++c)
    {
        text += " | c" + std::to_string(c) + ":" + kind(c);
    }
    text += "\n";
    for (const tFixtureRow& row : rows)
    {
        text += row.mName;
        for (int c = 0; c < columns; ++c)
        {
            // The separator is written even for a missing cell, so later cells keep their
            // position: a row A with only column 1 set to 5 becomes "A |  | 5".
            const auto cell = row.mCells.find(c);
            text += " | " + (cell != row.mCells.end() ? cell->second : std::string());
        }
        text += "\n";
    }
    return text;
}

// The default width covers indices 0 to 145, the last one fReadRow reads. A smaller width leaves
// the higher columns out, which makes them read as defaults.
inline std::string fWeaponsSource(const std::vector<tFixtureRow>& rows, int columns = 146)
{
    return fTableSource("Weapons", columns, rows, fWeaponColumnKind);
}
} // namespace Gav::Testing
