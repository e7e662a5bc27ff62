#pragma once

// The dev menu: the tree of folders built from the names of all dev variables, the option
// files' value tables that new variables take their values from, the texts the menu display
// shows, the dump of every value to a text file, and the settings stream. Folders come with
// the first variable of their path and go with the last. Names compare without regard to
// case; folders and variables stay sorted by name.
//
// The tree is changed and read under the menu's lock, so that a variable may register on any
// thread; the values themselves belong to the thread that owns them.

#include "engine/base/core/Types.hpp"
#include "engine/base/threads/tCriticalSection.hpp"
#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/containers/tHashTable.hpp"
#include "engine/base/core/tRefCounter.hpp"

#include <iosfwd>
#include <string>
#include <string_view>
#include <unordered_set>

namespace Ekr
{
class tDevMenuDisplay;
class tDevMenuInput;
class tDevVarBase;
class tOptionFile;

class tDevMenuFolder : public tRefCounter
{
public:
    tDevMenuFolder(tDevMenuFolder* parent, std::string_view name) : mParent(parent), mName(name) {}

    // One row per sub-folder, then the rows of the variables.
    u32 fRowCount() const noexcept { return mFolders.fCount() + mVariableRows; }

    // Not counted; null for the root and for a folder taken out of the tree.
    tDevMenuFolder* mParent;
    std::string mName;
    u32 mVariableRows = 0;
    tGrowableArray<tRefCounterPtr<tDevMenuFolder>> mFolders;
    tGrowableArray<tDevVarBase*> mVariables;
    // The row each display last had selected here.
    tHashTable<const tDevMenuDisplay*, s32> mSelections;
};
using tDevMenuFolderPtr = tRefCounterPtr<tDevMenuFolder>;

class tDevMenu
{
public:
    static tDevMenu& fInstance() noexcept;

    void fInsert(tDevVarBase& variable);
    void fRemove(tDevVarBase& variable);
    // The folder of a path of words joined by "_" (the root for ""), created when asked.
    tDevMenuFolderPtr fFindFolder(std::string_view path, bool create);
    tDevVarBase* fFindVariable(std::string_view name);
    // Names of variables made on first use, which option files may set before they exist: they
    // are no unknown names.
    void fDeclareLaterVariable(std::string_view name);
    bool fIsDeclaredLaterVariable(std::string_view name);
    bool fFindVariableAt(std::string_view name, tDevMenuFolderPtr& folder, u32& index);

    // Every variable below the folder (the root by default), sub-folders first: the full name,
    // a tab, the values of its rows joined by ", ", a line feed.
    std::string fDumpText(const tDevMenuFolder* folder = nullptr);
    // Writes the dump to "c:\Quorvel\Temp\dev_menu_dump.txt"; a failure leaves no trace.
    void fDump();

    // The option files, in the order they were loaded.
    void fAddValueTable(const tOptionFile& table);
    void fRemoveValueTable(const tOptionFile& table);
    const tGrowableArray<const tOptionFile*>& fValueTables() const noexcept { return mValueTables; }

    // The texts of the display.
    static std::string fPathText(const tDevMenuFolder& folder);
    static std::string fFolderListText(const tDevMenuFolder& folder, u32 firstRow);
    static std::string fItemNamesText(const tDevMenuFolder& folder, u32 firstVariableRow);
    static std::string fItemValuesText(const tDevMenuFolder& folder, u32 firstVariableRow);
    // Passes input to the variable that owns the row; folder rows and rows past the end are
    // ignored.
    void fHandleRowInput(tDevMenuFolder& folder, u32 row, const tDevMenuInput& input, f32 time,
                         f32 frameTime);

    // One "name = value" line per item of the folder's variables, with the prefix and the
    // folder's name in front, and of every sub-folder's when recursing.
    void fWriteSettings(std::ostream& out, const std::string& prefix, const tDevMenuFolder& folder,
                        bool recurse);
    // Sets the named items from such lines; a line without exactly one "=" ends the reading.
    void fReadSettings(std::istream& in);

    tDevMenuFolder& fRoot() noexcept { return *mRoot; }
    tCriticalSection& fLock() noexcept { return mLock; }

private:
    template <typename T>
    friend class tNeverDestroyed;
    tDevMenu();

    // Re-entrant: a variable that changes its row count, or takes an option file's values, holds
    // it while it is filed out of the menu and back in, which takes it again.
    tCriticalSection mLock;
    tDevMenuFolderPtr mRoot;
    tGrowableArray<const tOptionFile*> mValueTables;
    std::unordered_set<std::string> mLaterVariables;
};
} // namespace Ekr
