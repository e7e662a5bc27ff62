#pragma once

// The base of every record of a memory dump. A record describes itself as a short label (a tree
// view's line) and a detail text of a few lines; the texts it refers to by index are read from
// the dump that owns it.

#include <string>

namespace Ekr
{
class tMemoryDump;

class tBaseDump
{
public:
    tBaseDump() = default;
    virtual ~tBaseDump() = default;

    virtual void fGetLabel(std::string& out, const tMemoryDump& dump) const
    {
        (void)dump;
        out = "tBaseDump";
    }
    virtual void fGetDetails(std::string& out, const tMemoryDump& dump) const
    {
        (void)dump;
        out = "No Data";
    }

protected:
    // Records are held by value in their parents' arrays, so the kinds below copy.
    tBaseDump(const tBaseDump&) = default;
    tBaseDump& operator=(const tBaseDump&) = default;
};
} // namespace Ekr
