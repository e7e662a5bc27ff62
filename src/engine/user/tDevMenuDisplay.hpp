#pragma once

// The dev menu's on-screen browser over the folder tree of the dev variables: a panel 300 units
// wide down the left of its user's viewport showing the current folder's path, its sub-folders
// and the names and values of its variables' rows, with a bar behind the selected row. The
// arrows (or the gamepad's pad) move the selection, with repeat while held; Return (A) opens a
// sub-folder, Esc (B) goes back to the parent, and the selected variable takes the row's input
// (left and right, the shoulders, the sticks). Return (START) also flips the application's pause.
// The drawing is a canvas frame of its own, four texts and three quads, that the application
// puts on its status layer; it is hidden while the display is closed. The display keeps its
// folder and selection while closed. Main thread only.

#include "engine/base/core/Types.hpp"
#include "engine/base/devvars/tDevMenu.hpp"
#include "engine/math/tVector.hpp"
#include "engine/resource/depot/tResource.hpp"

#include <memory>
#include <string>
#include <string_view>

namespace Ekr
{
namespace Gui
{
class tCanvasFrame;
class tColoredQuad;
class tText;
} // namespace Gui

class tDevMenuDisplay
{
public:
    static constexpr f32 cWidth = 300.0f;
    static constexpr f32 cLeftMargin = 10.0f;
    static constexpr f32 cTopMargin = 10.0f;

    // The application's pause state, read and set by the pause step.
    using tPauseQuery = bool (*)();
    using tPauseSet = void (*)(bool paused);
    static void fSetPauseHooks(tPauseQuery query, tPauseSet set) noexcept;
    // The canvas the drawing of displays reset from now on joins (the application's status
    // layer); null for none.
    static void fSetCanvasParent(Gui::tCanvasFrame* parent) noexcept;

    // Where the panel's parts go, in screen units (y down), from the last open and tick.
    struct tLayout
    {
        Math::tVec2f mOrigin{0.0f, 0.0f};
        f32 mHeight = 0.0f;
        // The top of the list area, the list's height and the rows it shows.
        f32 mListTop = 0.0f;
        f32 mListHeight = 0.0f;
        s32 mVisibleRows = 0;
        Math::tVec2f mPathText{0.0f, 0.0f};
        Math::tVec2f mFolderList{0.0f, 0.0f};
        Math::tVec2f mItemNames{0.0f, 0.0f};
        // The left edge of the values' box, which is `cWidth` wide; values end at its right.
        Math::tVec2f mItemValues{0.0f, 0.0f};
        Math::tVec2f mHighlightBar{0.0f, 0.0f};
        Math::tVec2f mSeparator{0.0f, 0.0f};
        Math::tVec2f mSwatch{0.0f, 0.0f};
    };

    tDevMenuDisplay();
    ~tDevMenuDisplay();
    tDevMenuDisplay(const tDevMenuDisplay&) = delete;
    tDevMenuDisplay& operator=(const tDevMenuDisplay&) = delete;

    // Keeps the font and draws with it from now on (its line height is the rows' height), goes
    // to the root folder and forgets the selection. Without a font resource the display still
    // browses with `lineHeight` rows but draws nothing (programs without a screen).
    void fReset(const tResourcePtr& font, f32 lineHeight = 0.0f);
    // Opens the panel at the origin with that height; nothing while there is no row height (no
    // font, or a font not loaded yet). Whether it is open.
    bool fOpen(const Math::tVec2f& origin, f32 height);
    void fClose();
    bool fIsOpen() const noexcept { return mOpen; }
    // One frame of the open display: the steps of the header's comment, then the drawing.
    void fTick(const tDevMenuInput& input, f32 frameTime);
    // Goes to the variable's folder and selects its first row; whether the variable exists.
    bool fSelectVariable(std::string_view name);
    // Goes to the folder of the path (words joined by "_"); whether it exists.
    bool fSelectFolder(std::string_view path);

    // The panel's drawing; null without a font.
    Gui::tCanvasFrame* fCanvas() const noexcept;
    const tDevMenuFolder* fFolder() const noexcept { return mFolder.fGetRawPtr(); }
    s32 fSelection() const noexcept { return mSelection; }
    s32 fFirstRow() const noexcept { return mFirstRow; }
    f32 fLineHeight() const noexcept { return mLineHeight; }
    const tResourcePtr& fFont() const noexcept { return mFont; }
    f32 fTime() const noexcept { return mTime; }
    const tLayout& fLayout() const noexcept { return mLayout; }
    // The texts drawn at the last tick.
    struct tTexts
    {
        std::string mPath;
        std::string mFolders;
        std::string mNames;
        std::string mValues;
    };
    const tTexts& fTexts() const noexcept { return mTexts; }

private:
    struct tDrawing;

    // Back to the root when the folder is gone or empty; the first variable row when the
    // selection is outside the folder's rows.
    void fValidate();
    // Keeps this display's selection in the folder it leaves and takes the one it had in the
    // new folder.
    void fOpenFolder(const tDevMenuFolderPtr& folder);
    void fLayOut();
    void fDraw();

    bool mOpen = false;
    // The tick of the frame that opened the display acts on no input: the chord's Esc would
    // otherwise also take it back a folder.
    bool mJustOpened = false;
    f32 mTime = 0.0f;
    f32 mLineHeight = 0.0f;
    f32 mFallbackLineHeight = 0.0f;
    tLayout mLayout;
    tResourcePtr mFont;
    tTexts mTexts;
    std::unique_ptr<tDrawing> mDrawing;
    tDevMenuFolderPtr mFolder;
    s32 mSelection = -1;
    s32 mFirstRow = 0;
};
} // namespace Ekr
