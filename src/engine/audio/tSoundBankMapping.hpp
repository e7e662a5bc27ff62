#pragma once

// Where bank files are: the data table "datatables\soundbankmapping.tab", whose table
// "SoundBankMapping" has a row per bank name and the bank file in its column "Path". The bank
// manager asks it before it loads a bank by name; until the table has loaded (or when it has
// no row for the name) the name is the bank's own path.

#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/resource/depot/tResource.hpp"

namespace Ekr
{
class tResourceDepot;
class tResourceLoadList;

class tSoundBankMapping
{
public:
    static constexpr const char* cTablePath = "datatables\\soundbankmapping.tab";
    static constexpr const char* cTableName = "SoundBankMapping";
    static constexpr const char* cPathColumn = "Path";

    static tSoundBankMapping& fInstance();

    // Queues the table into the load list, or without one loads it at once through the depot,
    // and keeps it.
    void fLoad(tResourceDepot& depot, tResourceLoadList* list = nullptr);
    void fUnload();
    bool fIsLoaded() const noexcept;

    // The "Path" cell of the bank's row; null when the table is not loaded (a queued load is
    // not waited for) or has no such row.
    tFilePathPtr fFindPath(const tStringPtr& bank) const;

private:
    tResourcePtr mTable;
};
} // namespace Ekr
