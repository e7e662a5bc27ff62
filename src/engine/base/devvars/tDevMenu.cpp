/*
 * Keeps the dev variables in a tree of folders made from the underscores in their names, and turns
 * the tree into menu rows, texts, a dump and settings lines. fInsert and fRemove grow and prune
 * the tree, fFindFolder is the walk that lookups share, and fReadSettings sets variables from
 * lines of text. A folder's rows are numbered with its sub-folders first and then the rows of its
 * variables, of which one variable may have several. The tree is guarded by mLock, which locked
 * methods take again when they call each other, so it must allow the same thread to enter twice.
 */
#include "engine/base/devvars/tDevMenu.hpp"

#include "engine/base/debug/FatalError.hpp"
#include "engine/base/files/FileSystem.hpp"
#include "engine/base/text/StringUtil.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/devvars/tDevVarLogFlag.hpp"
#include "engine/base/core/tNeverDestroyed.hpp"
#include "engine/base/threads/tScopedLock.hpp"

#include <algorithm>
#include <istream>
#include <ostream>

namespace Ekr
{
namespace
{
char fLower(char c) noexcept
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Names in the order of the C library's case-insensitive comparison.
bool fNameLess(std::string_view a, std::string_view b) noexcept
{
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i)
    {
        // Compared as unsigned values, bytes above 127 sort after the ASCII characters instead of
        // before them. "Colors" comes before "colours", as "r" is less than "u".
        const auto ca = static_cast<unsigned char>(fLower(a[i]));
        const auto cb = static_cast<unsigned char>(fLower(b[i]));
        if (ca != cb)
        {
            return ca < cb;
        }
    }
    // One name is the start of the other, or they are equal. The shorter goes first, and equal
    // names give false both ways, as a sort requires.
    return a.size() < b.size();
}

bool fNameEqual(std::string_view a, std::string_view b) noexcept
{
    // The lengths must agree as well, or "DebugLog" would match "Debug" by its start.
    return a.size() == b.size() && StringUtil::fStartsWithNoCase(a, b);
}

// Splits a full name at its last underscore.
void fSplitName(std::string_view name, std::string_view& folder, std::string_view& leaf) noexcept
{
    // "DevMenu_Colors_SubFolder" gives the folder "DevMenu_Colors" and the leaf "SubFolder". A
    // name without an underscore gets an empty folder, which fFindFolder takes as the root.
    const std::size_t split = name.rfind('_');
    folder = split == std::string_view::npos ? std::string_view() : name.substr(0, split);
    leaf = split == std::string_view::npos ? name : name.substr(split + 1);
}

// Calls `visit` (variable, item) for each variable row of the folder from `first` on.
template <typename tVisit>
void fForEachRow(const tDevMenuFolder& folder, u32 first, tVisit&& visit)
{
    // The row number runs on across variables. With row counts 1 and 4 and `first` 2, rows 0 and 1
    // are passed over and the first visit is the second variable's item 1.
    u32 row = 0;
    for (tDevVarBase* variable : folder.mVariables)
    {
        for (u32 item = 0; item < variable->fRowCount(); ++item, ++row)
        {
            if (row >= first)
            {
                visit(*variable, item);
            }
        }
    }
}

// One line per variable row from `first` on, made by a text operation of the variables.
std::string fRowLines(const tDevMenuFolder& folder, u32 first,
                      void (tDevVarBase::*text)(std::string& out, u32 item) const)
{
    std::string lines;
    std::string line;
    // The same string is handed over for each row, so the text operation must replace its content;
    // appending would repeat the earlier rows.
    fForEachRow(folder, first,
                [&](const tDevVarBase& variable, u32 item)
                {
                    (variable.*text)(line, item);
                    lines += line + "\n";
                });
    return lines;
}

void fDumpFolder(const tDevMenuFolder& folder, std::string& text)
{
    // Sub-folders come before the folder's own variables, the order in which the menu numbers its
    // rows.
    for (const tDevMenuFolderPtr& sub : folder.mFolders)
    {
        fDumpFolder(*sub, text);
    }
    std::string value;
    for (const tDevVarBase* variable : folder.mVariables)
    {
        text += variable->fName().fView();
        text += '\t';
        // The items of one variable share its line, parted by ", ", so the dump has one line per
        // variable and not one per row.
        for (u32 item = 0; item < variable->fRowCount(); ++item)
        {
            variable->fValueText(value, item);
            text += item == 0 ? "" : ", ";
            text += value;
        }
        text += '\n';
    }
}

void fRunDump(void*, tDevVarCallbackArgs& args)
{
    tDevMenu::fInstance().fDump();
    args.mText = "Dump";
}

const f32 cColourMin[4] = {0.0f, 0.0f, 0.0f, 0.0f};
const f32 cColourMax[4] = {1.0f, 1.0f, 1.0f, 1.0f};
const f32 cCurrentFolder[4] = {1.0f, 0.4f, 0.2f, 1.0f};
const f32 cSubFolder[4] = {0.9f, 0.8f, 0.8f, 1.0f};
const f32 cEntryName[4] = {1.0f, 1.0f, 1.0f, 1.0f};
const f32 cEntryValue[4] = {1.0f, 1.0f, 0.0f, 1.0f};
const f32 cBackground[4] = {0.2f, 0.2f, 0.2f, 0.7f};
const f32 cPathSeparator[4] = {1.0f, 0.0f, 0.0f, 0.5f};
const f32 cHighlightBar[4] = {0.0f, 0.0f, 0.25f, 0.5f};

tDevVarBool gEnabled("DevMenu_Enabled", true);
tDevVarCallback gDumpCommand("DevMenu_Dump", "Dump", {nullptr, &fRunDump});
tDevVarColour gCurrentFolderColour("DevMenu_Colors_CurrentFolder", cCurrentFolder, cColourMin, cColourMax,
                                   true);
tDevVarColour gSubFolderColour("DevMenu_Colors_SubFolder", cSubFolder, cColourMin, cColourMax, true);
tDevVarColour gEntryNameColour("DevMenu_Colors_EntryName", cEntryName, cColourMin, cColourMax, true);
tDevVarColour gEntryValueColour("DevMenu_Colors_EntryValue", cEntryValue, cColourMin, cColourMax, true);
tDevVarColour gBackgroundColour("DevMenu_Colors_Background", cBackground, cColourMin, cColourMax, true);
tDevVarColour gPathSeparatorColour("DevMenu_Colors_PathSeparator", cPathSeparator, cColourMin, cColourMax,
                                   true);
tDevVarColour gHighlightBarColour("DevMenu_Colors_HighlightBar", cHighlightBar, cColourMin, cColourMax, true);

// The switches of the fatal-error handler. Every layer below the dev variables reports through
// that handler, so it keeps plain values and cannot make their variables itself; they are made
// here because the dev menu is linked into every program that can see a dev variable.
tDevVarU32Ref gAssertShowDialog("Debug_Assert_ShowDialog", &fAssertSettings().mShowDialog, 0, 0xFFFFFFFF, 0);
tDevVarU32Ref gAssertAllowContinue("Debug_Assert_AllowContinue", &fAssertSettings().mAllowContinue, 0,
                                   0xFFFFFFFF, 0);
tDevVarU32Ref gAssertSetBreakpoint("Debug_Assert_SetBreakpoint", &fAssertSettings().mSetBreakpoint, 0,
                                   0xFFFFFFFF, 0);
tDevVarU32Ref gAssertCrashHard("Debug_Assert_CrashHard", &fAssertSettings().mCrashHard, 0, 0xFFFFFFFF, 0);
tDevVarU32Ref gAssertLogCallstack("Debug_Assert_LogCallstack", &fAssertSettings().mLogCallstack, 0,
                                  0xFFFFFFFF, 0);
tDevVarBoolRef gAssertShowCppCallStack("Debug_Assert_Dialog_ShowCppCallStack",
                                       &fAssertSettings().mShowCppCallStack);

// Likewise the log's "Debug_Log_Flags_" switch of each log group.
[[maybe_unused]] const bool gLogGroupVariables = (tDevVarLogFlag::fFollowLogGroups(), true);
} // namespace

// The root has no parent and no name. The null parent is what ends the upward walks in fPathText
// and fRemove, so the root is neither shown by name nor removed.
tDevMenu::tDevMenu() : mRoot(new tDevMenuFolder(nullptr, "")) {}

tDevMenu& tDevMenu::fInstance() noexcept
{
    // Built at the first call, so static objects in other source files can use the menu whatever
    // order they are constructed in.
    static tNeverDestroyed<tDevMenu> menu;
    return menu.fGet();
}

void tDevMenu::fInsert(tDevVarBase& variable)
{
    tScopedLock lock(mLock);
    const tDevMenuFolderPtr folder = fFindFolder(variable.fFolderPath(), true);
    if (!folder)
    {
        return;
    }
    // The folder holds a plain pointer and does not own the variable, which must be taken out with
    // fRemove before it is destroyed.
    folder->mVariables.fPushBack(&variable);
    // A running total of the rows, which fHandleRowInput uses as its bound. fRemove subtracts the
    // variable's count as it is then, so the count must not change while the variable is in the
    // menu.
    folder->mVariableRows += variable.fRowCount();
    // The stable sort leaves equal names in the order of insertion, so a lookup finds the one
    // inserted first.
    std::stable_sort(folder->mVariables.begin(), folder->mVariables.end(),
                     [](const tDevVarBase* a, const tDevVarBase* b)
                     { return fNameLess(a->fLeafName(), b->fLeafName()); });
}

void tDevMenu::fRemove(tDevVarBase& variable)
{
    tScopedLock lock(mLock);
    const tDevMenuFolderPtr found = fFindFolder(variable.fFolderPath(), false);
    // A variable that is not in the menu changes nothing; going on would take its rows off the
    // total without their having been added.
    if (!found || found->mVariables.fFindAndErase(&variable) == 0)
    {
        return;
    }
    found->mVariableRows -= variable.fRowCount();
    // Folders left with nothing in them leave the tree, up to the first that still holds
    // something.
    tDevMenuFolder* folder = found.fGetRawPtr();
    // Removing the last variable of "DevMenu_Colors" takes out "Colors", but "DevMenu" stays as
    // long as it holds a variable such as "Enabled". `found` keeps the first folder alive through
    // the loop, and each parent is held by the folder above it.
    while (folder->mParent != nullptr && folder->mVariables.fCount() == 0 && folder->mFolders.fCount() == 0)
    {
        tDevMenuFolder* parent = folder->mParent;
        // Cleared before the parent lets go, so that a folder somebody still holds does not point
        // at a parent that may go away.
        folder->mParent = nullptr;
        parent->mFolders.fFindAndErase(tDevMenuFolderPtr(folder));
        folder = parent;
    }
}

// Walks down from the root one word at a time: "Debug_Assert_Dialog" visits "Debug", then
// "Assert", then "Dialog". An empty path gives the root. If a word has no folder, the result is
// empty, or with `create` the folder is made and the walk goes on.
tDevMenuFolderPtr tDevMenu::fFindFolder(std::string_view path, bool create)
{
    tScopedLock lock(mLock);
    tDevMenuFolderPtr folder = mRoot;
    while (!path.empty())
    {
        const std::size_t split = path.find('_');
        const std::string_view word = path.substr(0, split);
        path = split == std::string_view::npos ? std::string_view() : path.substr(split + 1);
        tDevMenuFolderPtr next;
        for (const tDevMenuFolderPtr& sub : folder->mFolders)
        {
            // Case is ignored, so names that differ just in case share a folder, and it keeps the
            // spelling it was first made with.
            if (fNameEqual(sub->mName, word))
            {
                next = sub;
                break;
            }
        }
        if (!next)
        {
            if (!create)
            {
                return {};
            }
            // The child gets a plain pointer to its parent while the parent's list holds the
            // child, so the two do not keep each other alive.
            next = new tDevMenuFolder(folder.fGetRawPtr(), word);
            folder->mFolders.fPushBack(next);
            std::stable_sort(folder->mFolders.begin(), folder->mFolders.end(),
                             [](const tDevMenuFolderPtr& a, const tDevMenuFolderPtr& b)
                             { return fNameLess(a->mName, b->mName); });
        }
        folder = next;
    }
    return folder;
}

// On failure `index` is left as it was, but `folder` may be set: it is empty when the folder is
// missing and valid when just the variable is. The index holds until the folder's list next
// changes.
bool tDevMenu::fFindVariableAt(std::string_view name, tDevMenuFolderPtr& folder, u32& index)
{
    tScopedLock lock(mLock);
    std::string_view path;
    std::string_view leaf;
    fSplitName(name, path, leaf);
    folder = fFindFolder(path, false);
    if (!folder)
    {
        return false;
    }
    for (u32 i = 0; i < folder->mVariables.fCount(); ++i)
    {
        if (fNameEqual(folder->mVariables[i]->fLeafName(), leaf))
        {
            index = i;
            return true;
        }
    }
    return false;
}

// Notes the name and puts nothing into the tree, so fFindVariable still returns null for it until
// a variable of that name is inserted.
void tDevMenu::fDeclareLaterVariable(std::string_view name)
{
    tScopedLock lock(mLock);
    mLaterVariables.emplace(name);
}

bool tDevMenu::fIsDeclaredLaterVariable(std::string_view name)
{
    tScopedLock lock(mLock);
    return mLaterVariables.find(std::string(name)) != mLaterVariables.end();
}

// The lock ends with the call, so a caller that goes on to use the variable must keep it from
// being removed meanwhile; fReadSettings does so by holding the lock around both steps.
tDevVarBase* tDevMenu::fFindVariable(std::string_view name)
{
    tScopedLock lock(mLock);
    tDevMenuFolderPtr folder;
    u32 index = 0;
    return fFindVariableAt(name, folder, index) ? folder->mVariables[index] : nullptr;
}

std::string tDevMenu::fDumpText(const tDevMenuFolder* folder)
{
    tScopedLock lock(mLock);
    std::string text;
    // A null folder stands for the whole tree.
    fDumpFolder(folder != nullptr ? *folder : *mRoot, text);
    return text;
}

void tDevMenu::fDump()
{
    // The text is complete before the writing starts, so the menu is not locked while the file is
    // written.
    const std::string text = fDumpText();
    FileSystem::fWriteBytes(text.data(), static_cast<u32>(text.size()),
                            tFilePathPtr("c:\\Quorvel\\Temp\\dev_menu_dump.txt", cPlatformPcDx11));
}

void tDevMenu::fAddValueTable(const tOptionFile& table)
{
    tScopedLock lock(mLock);
    // The table is kept by its address and must stay alive until fRemoveValueTable takes it out.
    mValueTables.fPushBack(&table);
}

void tDevMenu::fRemoveValueTable(const tOptionFile& table)
{
    tScopedLock lock(mLock);
    mValueTables.fFindAndErase(&table);
}

std::string tDevMenu::fPathText(const tDevMenuFolder& folder)
{
    std::string names;
    // The walk goes upwards, so each name is put in front of those found so far. From "Assert"
    // inside "Debug" it first has "Assert", then "Debug\Assert", and returns "$:\Debug\Assert";
    // the root alone gives "$:\".
    for (const tDevMenuFolder* at = &folder; at->mParent != nullptr; at = at->mParent)
    {
        names.insert(0, names.empty() ? at->mName : at->mName + "\\");
    }
    return "$:\\" + names;
}

std::string tDevMenu::fFolderListText(const tDevMenuFolder& folder, u32 firstRow)
{
    std::string text;
    // A first row at or past the number of sub-folders gives an empty text.
    for (u32 i = firstRow; i < folder.mFolders.fCount(); ++i)
    {
        text += ".\\" + folder.mFolders[i]->mName + "\\...\n";
    }
    return text;
}

std::string tDevMenu::fItemNamesText(const tDevMenuFolder& folder, u32 firstVariableRow)
{
    // Names and values go through the same row walk, so for the same first row, line n of one text
    // belongs to line n of the other.
    return fRowLines(folder, firstVariableRow, &tDevVarBase::fItemName);
}

std::string tDevMenu::fItemValuesText(const tDevMenuFolder& folder, u32 firstVariableRow)
{
    return fRowLines(folder, firstVariableRow, &tDevVarBase::fValueText);
}

void tDevMenu::fHandleRowInput(tDevMenuFolder& folder, u32 row, const tDevMenuInput& input, f32 time,
                               f32 frameTime)
{
    tScopedLock lock(mLock);
    const u32 subFolders = folder.mFolders.fCount();
    // Rows of sub-folders take no input here, and a row past the last variable is ignored.
    if (row < subFolders || row >= subFolders + folder.mVariableRows)
    {
        return;
    }
    u32 start = 0;
    const u32 variableRow = row - subFolders;
    for (tDevVarBase* variable : folder.mVariables)
    {
        // With 2 sub-folders and variables of 1 and 4 rows, row 5 is variable row 3. It lies past
        // the first variable, so `start` becomes 1 and the second variable gets item 2.
        if (variableRow < start + variable->fRowCount())
        {
            // The variable is handed the menu itself and could change it, so the loop is left at
            // once and the list is not touched again.
            variable->fHandleInput(*this, variableRow - start, input, time, frameTime);
            return;
        }
        start += variable->fRowCount();
    }
}

void tDevMenu::fWriteSettings(std::ostream& out, const std::string& prefix, const tDevMenuFolder& folder,
                              bool recurse)
{
    tScopedLock lock(mLock);
    // Becomes the prefix for the sub-folders, so names grow on the way down: prefix "A", folder
    // "B" and sub-folder "C" give lines that begin with "A_B_C_".
    const std::string path = prefix + "_" + folder.mName;
    std::string name;
    std::string value;
    for (const tDevVarBase* variable : folder.mVariables)
    {
        for (u32 item = 0; item < variable->fRowCount(); ++item)
        {
            variable->fItemName(name, item);
            variable->fValueText(value, item);
            out << path << "_" << name << " = " << value << "\n";
        }
    }
    if (recurse)
    {
        for (const tDevMenuFolderPtr& sub : folder.mFolders)
        {
            fWriteSettings(out, path, *sub, true);
        }
    }
}

void tDevMenu::fReadSettings(std::istream& in)
{
    std::string line;
    while (std::getline(in, line))
    {
        const std::size_t equals = line.find('=');
        // A line must hold exactly one "=". The first that does not, a blank one included, ends
        // the reading; what was set before it stays.
        if (equals == std::string::npos || line.find('=', equals + 1) != std::string::npos)
        {
            return;
        }
        const std::string name = StringUtil::fTrim(std::string_view(line).substr(0, equals));
        const std::string value = StringUtil::fTrim(std::string_view(line).substr(equals + 1));
        // The part before the first full stop names the variable, and the part after the last
        // underscore names the item. "DevMenu_Colors_SubFolder.x" looks for the variable
        // "DevMenu_Colors_SubFolder" and in it the item "SubFolder.x". Without a full stop the
        // whole name is the variable's.
        const std::string variableName = name.substr(0, name.find('.'));
        const std::size_t lastUnderscore = name.rfind('_');
        const std::string itemName =
            lastUnderscore == std::string::npos ? name : name.substr(lastUnderscore + 1);
        // Taken for each line, so the menu is free while the stream is read, yet the variable
        // cannot leave the menu between being found and being set.
        tScopedLock lock(mLock);
        if (tDevVarBase* variable = fFindVariable(variableName))
        {
            const s32 item = variable->fFindItem(itemName);
            // A negative index means that the variable has no such item. Such a line is passed
            // over, like one that names an unknown variable, and the reading goes on.
            if (item >= 0)
            {
                variable->fSetItemFromText(static_cast<u32>(item), value);
            }
        }
    }
}
} // namespace Ekr
