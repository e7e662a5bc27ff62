/*
 * Browses the dev menu's folder tree for one user and shows it as a panel on a canvas. A reset
 * builds the drawing for a font and an open fixes the panel's place and row count. Each tick of an
 * open display then holds the menu's lock while it checks folder and selection, lets input move
 * them or reach the selected row, and rebuilds layout and texts, from which the canvas items are
 * filled. Layout and texts are made even without a drawing. The pause hooks and the canvas parent
 * are shared by all displays.
 */
#include "engine/user/tDevMenuDisplay.hpp"

#include "engine/base/devvars/tDevMenuInput.hpp"
#include "engine/base/devvars/tDevVarBase.hpp"
#include "engine/base/threads/tScopedLock.hpp"
#include "engine/ui/canvas/tCanvas.hpp"
#include "engine/ui/canvas/tColoredQuad.hpp"
#include "engine/ui/canvas/tText.hpp"

#include <algorithm>
#include <cmath>

namespace Ekr
{
namespace
{
// A key or pad button held this long moves the selection again each frame.
constexpr u32 cRepeatSamples = 10;
// The test is "more than ten": a held key moves on its first frame, rests through the tenth and
// moves on each frame from the eleventh.
constexpr u32 cRepeatFrames = 10;
// Texts wrap nothing but the values.
constexpr f32 cNoWrap = 1.0e6f;
constexpr f32 cBackgroundDepth = 0.01f;
constexpr f32 cBarDepth = 0.005f;

tDevMenuDisplay::tPauseQuery gPauseQuery = nullptr;
tDevMenuDisplay::tPauseSet gPauseSet = nullptr;
// Not owned, and read only by fReset: a later change leaves existing drawings under the parent
// they joined.
Gui::tCanvasFrame* gCanvasParent = nullptr;

enum eColour : u32
{
    cCurrentFolder,
    cSubFolder,
    cEntryName,
    cEntryValue,
    cBackground,
    cPathSeparator,
    cHighlightBar,
    cColourCount
};

// Indexed by eColour, so the names must stay in the enum's order; an enum value added without a
// name here leaves a null entry.
constexpr const char* cColourNames[cColourCount] = {
    "DevMenu_Colors_CurrentFolder", "DevMenu_Colors_SubFolder",  "DevMenu_Colors_EntryName",
    "DevMenu_Colors_EntryValue",    "DevMenu_Colors_Background", "DevMenu_Colors_PathSeparator",
    "DevMenu_Colors_HighlightBar",
};

// Looks the variable up at each call, so a colour edited through the menu shows in the draw of the
// same tick. A name with no variable gives the default colour value.
Math::tVec4f fColour(eColour which)
{
    const tDevVarBase* variable = tDevMenu::fInstance().fFindVariable(cColourNames[which]);
    const tDevVarColourValue c = variable != nullptr ? variable->fRowColour() : tDevVarColourValue{};
    return Math::tVec4f(c.mRed, c.mGreen, c.mBlue, c.mAlpha);
}

bool fMoves(const tDevMenuInput& input, u32 button, u32 key)
{
    return input.fPadButtonWentDown(button) || input.fPadButtonHeldFor(button, cRepeatSamples) ||
           input.fKeyWentDown(key) || input.fKeyHeldFrames(key) > cRepeatFrames;
}

// The first `count` lines of a text of whole lines.
std::string fFirstLines(const std::string& text, s32 count)
{
    // `end` steps past one newline per line: for "a\nb\nc\n" and a count of 2 it goes 0, 2, 4. A
    // shorter text comes back whole, and a count of zero or less gives an empty string.
    std::size_t end = 0;
    for (s32 line = 0; line < count && end < text.size(); ++line)
    {
        const std::size_t feed = text.find('\n', end);
        end = feed == std::string::npos ? text.size() : feed + 1;
    }
    return count <= 0 ? std::string() : text.substr(0, end);
}

// The variable that owns a variable row (counted from the first variable), or null.
const tDevVarBase* fRowVariable(const tDevMenuFolder& folder, u32 variableRow)
{
    // `start` is the first row of the variable at hand. With variables of 1 and 3 rows, row 2 is
    // not below 1, `start` becomes 1, and 2 < 4 picks the second.
    u32 start = 0;
    for (const tDevVarBase* variable : folder.mVariables)
    {
        if (variableRow < start + variable->fRowCount())
        {
            return variable;
        }
        start += variable->fRowCount();
    }
    return nullptr;
}
} // namespace

struct tDevMenuDisplay::tDrawing
{
    Gui::tCanvasFramePtr mFrame{new Gui::tCanvasFrame};
    tRefCounterPtr<Gui::tText> mPath{new Gui::tText(false)};
    tRefCounterPtr<Gui::tText> mFolders{new Gui::tText(false)};
    tRefCounterPtr<Gui::tText> mNames{new Gui::tText(false)};
    tRefCounterPtr<Gui::tText> mValues{new Gui::tText(false)};
    tRefCounterPtr<Gui::tColoredQuad> mBackground{new Gui::tColoredQuad};
    tRefCounterPtr<Gui::tColoredQuad> mBar{new Gui::tColoredQuad};
    tRefCounterPtr<Gui::tColoredQuad> mSeparator{new Gui::tColoredQuad};
    tRefCounterPtr<Gui::tColoredQuad> mSwatch{new Gui::tColoredQuad};

    explicit tDrawing(const tResourcePtr& font)
    {
        for (Gui::tText* text :
             {mPath.fGetRawPtr(), mFolders.fGetRawPtr(), mNames.fGetRawPtr(), mValues.fGetRawPtr()})
        {
            text->fSetFont(font);
        }
        // All items start transparent under a hidden frame and first get their colours in fDraw,
        // so a new panel shows nothing before its first tick.
        const Math::tVec4f clear(0.0f, 0.0f, 0.0f, 0.0f);
        for (Gui::tCanvas* child : {static_cast<Gui::tCanvas*>(mBackground.fGetRawPtr()),
                                    static_cast<Gui::tCanvas*>(mBar.fGetRawPtr()),
                                    static_cast<Gui::tCanvas*>(mSeparator.fGetRawPtr()),
                                    static_cast<Gui::tCanvas*>(mSwatch.fGetRawPtr()),
                                    static_cast<Gui::tCanvas*>(mPath.fGetRawPtr()),
                                    static_cast<Gui::tCanvas*>(mFolders.fGetRawPtr()),
                                    static_cast<Gui::tCanvas*>(mNames.fGetRawPtr()),
                                    static_cast<Gui::tCanvas*>(mValues.fGetRawPtr())})
        {
            child->fSetRgba(clear);
            mFrame->fAddChild(child);
        }
        mFrame->fSetInvisible(true);
    }
};

void tDevMenuDisplay::fSetPauseHooks(tPauseQuery query, tPauseSet set) noexcept
{
    gPauseQuery = query;
    gPauseSet = set;
}

void tDevMenuDisplay::fSetCanvasParent(Gui::tCanvasFrame* parent) noexcept
{
    gCanvasParent = parent;
}

// Defined here, like the destructor, because the unique_ptr needs the full tDrawing to delete it
// and the header only declares it.
tDevMenuDisplay::tDevMenuDisplay() = default;

tDevMenuDisplay::~tDevMenuDisplay()
{
    if (mDrawing)
    {
        mDrawing->mFrame->fRemoveFromParent();
    }
}

void tDevMenuDisplay::fReset(const tResourcePtr& font, f32 lineHeight)
{
    if (mDrawing)
    {
        mDrawing->mFrame->fRemoveFromParent();
        mDrawing.reset();
    }
    mFont = font;
    mFallbackLineHeight = lineHeight;
    if (mFont)
    {
        mDrawing = std::make_unique<tDrawing>(mFont);
        if (gCanvasParent != nullptr)
        {
            gCanvasParent->fAddChild(mDrawing->mFrame.fGetRawPtr());
        }
    }
    mLineHeight = mDrawing ? static_cast<f32>(mDrawing->mPath->fLineHeight()) : lineHeight;
    mFolder = tDevMenuFolderPtr(&tDevMenu::fInstance().fRoot());
    // Outside any folder's rows, so that the next fValidate chooses a row.
    mSelection = -1;
    mFirstRow = 0;
}

bool tDevMenuDisplay::fOpen(const Math::tVec2f& origin, f32 height)
{
    // A font that loads after the reset gives its line height now.
    if (mDrawing && mDrawing->mPath->fLineHeight() > 0)
    {
        mLineHeight = static_cast<f32>(mDrawing->mPath->fLineHeight());
    }
    // Keeps a zero row height out of the division below.
    if (mLineHeight <= 0.0f)
    {
        return false;
    }
    mOpen = true;
    mJustOpened = true;
    mLayout.mOrigin = origin;
    mLayout.mHeight = height;
    // One path line with a margin above and below: an origin y of 36 and rows of 16 give 36 + 10 +
    // 16 + 10 = 72. A height of 648 then leaves 576, or 36 whole rows. A height too small for a
    // row gives 0, not a negative count.
    mLayout.mListTop = origin.y + cTopMargin + mLineHeight + cTopMargin;
    mLayout.mListHeight = height - mLayout.mListTop;
    mLayout.mVisibleRows = std::max(0, static_cast<s32>(std::floor(mLayout.mListHeight / mLineHeight)));
    if (mDrawing)
    {
        mDrawing->mFrame->fSetInvisible(false);
    }
    return true;
}

void tDevMenuDisplay::fClose()
{
    mOpen = false;
    if (mDrawing)
    {
        mDrawing->mFrame->fSetInvisible(true);
    }
}

Gui::tCanvasFrame* tDevMenuDisplay::fCanvas() const noexcept
{
    return mDrawing ? mDrawing->mFrame.fGetRawPtr() : nullptr;
}

void tDevMenuDisplay::fValidate()
{
    tDevMenu& menu = tDevMenu::fInstance();
    // A folder with neither parent nor sub-folders counts as gone from the tree. The root has no
    // parent either; when it is empty it is simply chosen again.
    if (!mFolder || (mFolder->mParent == nullptr && mFolder->mFolders.fCount() == 0))
    {
        mFolder = tDevMenuFolderPtr(&menu.fRoot());
    }
    // The first variable row; the first row of a folder that holds only sub-folders.
    if (mSelection < 0 || mSelection >= static_cast<s32>(mFolder->fRowCount()))
    {
        mSelection = mFolder->mVariableRows != 0 ? static_cast<s32>(mFolder->mFolders.fCount()) : 0;
    }
}

// Takes no lock itself: its callers, fTick and fSelectFolder, already hold the menu's.
void tDevMenuDisplay::fOpenFolder(const tDevMenuFolderPtr& folder)
{
    if (mFolder)
    {
        // Kept under this display's address, so that several displays can each have a row of their
        // own in one folder.
        mFolder->mSelections.fInsert(this, mSelection);
    }
    mFolder = folder;
    const s32* kept = mFolder->mSelections.fFind(this);
    mSelection = kept != nullptr ? *kept : 0;
    fValidate();
}

bool tDevMenuDisplay::fSelectVariable(std::string_view name)
{
    tDevMenu& menu = tDevMenu::fInstance();
    tScopedLock lock(menu.fLock());
    tDevMenuFolderPtr folder;
    u32 index = 0;
    if (!menu.fFindVariableAt(name, folder, index))
    {
        return false;
    }
    // The variable's first row: after the sub-folders and the rows of the variables before it.
    s32 row = static_cast<s32>(folder->mFolders.fCount());
    for (u32 i = 0; i < index; ++i)
    {
        row += static_cast<s32>(folder->mVariables[i]->fRowCount());
    }
    // Unlike fOpenFolder, this passes over the row kept in the new folder, since the variable's
    // own row is wanted.
    if (mFolder)
    {
        mFolder->mSelections.fInsert(this, mSelection);
    }
    mFolder = folder;
    mSelection = row;
    return true;
}

bool tDevMenuDisplay::fSelectFolder(std::string_view path)
{
    tDevMenu& menu = tDevMenu::fInstance();
    tScopedLock lock(menu.fLock());
    const tDevMenuFolderPtr folder = menu.fFindFolder(path, false);
    if (!folder)
    {
        return false;
    }
    fOpenFolder(folder);
    return true;
}

void tDevMenuDisplay::fTick(const tDevMenuInput& input, f32 frameTime)
{
    if (!mOpen)
    {
        return;
    }
    tDevMenu& menu = tDevMenu::fInstance();
    tScopedLock lock(menu.fLock());
    mTime += frameTime;
    fValidate();
    const bool acts = !mJustOpened;
    mJustOpened = false;
    if (acts)
    {
        const s32 rows = static_cast<s32>(mFolder->fRowCount());
        if (fMoves(input, cPadDpadDown, cKeyDown))
        {
            ++mSelection;
        }
        if (fMoves(input, cPadDpadUp, cKeyUp))
        {
            --mSelection;
        }
        // One step past either end wraps: with 4 rows, 4 becomes 0 and -1 becomes 3. Without rows,
        // up leaves -1, which is why the enter step also tests for a negative selection.
        mSelection = mSelection < 0 ? rows - 1 : (mSelection >= rows ? 0 : mSelection);

        const bool enter = input.fPadButtonWentDown(cPadA) || input.fKeyWentDown(cKeyReturn);
        if (enter && mSelection >= 0 && mSelection < static_cast<s32>(mFolder->mFolders.fCount()))
        {
            fOpenFolder(mFolder->mFolders[static_cast<u32>(mSelection)]);
        }
        // Looks at the folder as it is after the enter step, so A and B pressed together on a
        // sub-folder's row go in and come out again.
        const bool back = input.fPadButtonWentDown(cPadB) || input.fKeyWentDown(cKeyEscape);
        if (back && mFolder->mParent != nullptr)
        {
            fOpenFolder(tDevMenuFolderPtr(mFolder->mParent));
        }
        // The row passed on counts the sub-folders too. After a folder change it is the new
        // folder's row, which then gets this same frame's input.
        if (mSelection >= static_cast<s32>(mFolder->mFolders.fCount()))
        {
            menu.fHandleRowInput(*mFolder, static_cast<u32>(mSelection), input, mTime, frameTime);
        }
        // Return is also the enter key, so one press can both open a sub-folder and flip the
        // pause. Neither Return nor START flips it while Esc or BACK is held.
        const bool pause = input.fPadButtonWentDown(cPadStart) || input.fKeyWentDown(cKeyReturn);
        if (pause && !input.fPadButtonHeld(cPadBack) && !input.fKeyHeld(cKeyEscape) &&
            gPauseQuery != nullptr && gPauseSet != nullptr)
        {
            gPauseSet(!gPauseQuery());
        }
        // The variable may have changed its row count, or left.
        fValidate();
    }
    fLayOut();
    fDraw();
}

void tDevMenuDisplay::fLayOut()
{
    const s32 subFolders = static_cast<s32>(mFolder->mFolders.fCount());
    // Scrolling starts only once the selection passes the visible count: with 36 visible rows, row
    // 36 still has a first row of 0, and row 45 gives 9 with the bar 36 rows down.
    mFirstRow = std::max(0, mSelection - mLayout.mVisibleRows);
    // Sub-folders come first in the list, so they scroll away first. With 2 of them and a first
    // row of 9, no folder line is left and 7 variable rows are skipped.
    const s32 firstVariableRow = std::max(0, mFirstRow - subFolders);
    const f32 x0 = mLayout.mOrigin.x;
    const f32 y0 = mLayout.mOrigin.y;
    const f32 h = mLineHeight;
    const f32 top = mLayout.mListTop;
    const f32 namesTop = top + static_cast<f32>(std::max(0, subFolders - mFirstRow)) * h;
    mLayout.mPathText = Math::tVec2f(x0 + cLeftMargin, y0 + cTopMargin);
    mLayout.mFolderList = Math::tVec2f(x0 + cLeftMargin, top);
    mLayout.mItemNames = Math::tVec2f(x0 + cLeftMargin, namesTop);
    // The box is as wide as the panel but moved left by the margin, so right-aligned values end 10
    // units inside the panel: for a panel from 64 to 364 they end at 354.
    mLayout.mItemValues = Math::tVec2f(x0 - cLeftMargin, namesTop);
    mLayout.mHighlightBar = Math::tVec2f(x0, top + static_cast<f32>(mSelection - mFirstRow) * h);
    mLayout.mSeparator = Math::tVec2f(x0, y0 + h + 15.0f);
    mLayout.mSwatch = Math::tVec2f(x0 + cWidth + 5.0f, y0 + h + 15.0f);

    // The rows below the list area are not drawn.
    const s32 shown = mLayout.mVisibleRows + 1;
    const s32 folderLines = std::clamp(subFolders - mFirstRow, 0, shown);
    mTexts.mPath = tDevMenu::fPathText(*mFolder);
    mTexts.mFolders =
        fFirstLines(tDevMenu::fFolderListText(*mFolder, static_cast<u32>(mFirstRow)), folderLines);
    // Names and values take the same first row and the same number of lines, or they would not
    // stay level with each other. The folder lines have used up their share of the shown rows
    // before them.
    mTexts.mNames = fFirstLines(tDevMenu::fItemNamesText(*mFolder, static_cast<u32>(firstVariableRow)),
                                shown - folderLines);
    mTexts.mValues = fFirstLines(tDevMenu::fItemValuesText(*mFolder, static_cast<u32>(firstVariableRow)),
                                 shown - folderLines);
}

void tDevMenuDisplay::fDraw()
{
    if (!mDrawing)
    {
        return;
    }
    tDrawing& d = *mDrawing;
    const auto place = [](Gui::tCanvas& canvas, const Math::tVec2f& at, f32 depth)
    { canvas.fSetPosition(Math::tVec3f(at.x, at.y, depth)); };
    const f32 h = mLineHeight;
    d.mBackground->fSetRect(Math::tVec2f(cWidth, mLayout.mHeight));
    place(*d.mBackground, mLayout.mOrigin, cBackgroundDepth);
    d.mSeparator->fSetRect(Math::tVec2f(cWidth, 2.0f));
    place(*d.mSeparator, mLayout.mSeparator, cBarDepth);
    d.mBar->fSetRect(Math::tVec2f(cWidth, h));
    place(*d.mBar, mLayout.mHighlightBar, cBarDepth);
    d.mBackground->fSetRgba(fColour(cBackground));
    d.mSeparator->fSetRgba(fColour(cPathSeparator));
    d.mBar->fSetRgba(fColour(cHighlightBar));

    // A colour variable's row shows its colour beside the panel.
    const s32 subFolders = static_cast<s32>(mFolder->mFolders.fCount());
    // fRowVariable counts from the first variable, so the sub-folders are taken off. On a
    // sub-folder's row the swatch gets the default colour value.
    const tDevVarBase* selected = mSelection >= subFolders
                                      ? fRowVariable(*mFolder, static_cast<u32>(mSelection - subFolders))
                                      : nullptr;
    const tDevVarColourValue swatch = selected != nullptr ? selected->fRowColour() : tDevVarColourValue{};
    d.mSwatch->fSetRect(Math::tVec2f(2.0f * h, 2.0f * h));
    place(*d.mSwatch, mLayout.mSwatch, cBarDepth);
    d.mSwatch->fSetRgba(Math::tVec4f(swatch.mRed, swatch.mGreen, swatch.mBlue, swatch.mAlpha));

    d.mPath->fSetText(mTexts.mPath, cNoWrap);
    place(*d.mPath, mLayout.mPathText, 0.0f);
    d.mPath->fSetRgba(fColour(cCurrentFolder));
    d.mFolders->fSetText(mTexts.mFolders, cNoWrap);
    place(*d.mFolders, mLayout.mFolderList, 0.0f);
    d.mFolders->fSetRgba(fColour(cSubFolder));
    d.mNames->fSetText(mTexts.mNames, cNoWrap);
    place(*d.mNames, mLayout.mItemNames, 0.0f);
    d.mNames->fSetRgba(fColour(cEntryName));
    // Right alignment needs an edge to align to, hence a box of the panel's width where the other
    // texts run unwrapped from their left.
    d.mValues->fBakeBox(cWidth, mTexts.mValues, Gui::tText::cAlignRight);
    place(*d.mValues, mLayout.mItemValues, 0.0f);
    d.mValues->fSetRgba(fColour(cEntryValue));
}
} // namespace Ekr
