#pragma once

// A user's debug menu: the holder of the user's dev-menu display (tDevMenuDisplay), opened and
// closed by the user's chord. While open it holds the user's input: it takes an input filter
// level of its own, so that code reading the user's devices at another level gets null devices,
// and hands the user's raw gamepad and keyboard to the display each frame. The menu opens and
// holds the input even when the display cannot draw (no font); the display then shows nothing.
// Main thread only.

#include "engine/base/core/Types.hpp"
#include "engine/math/tVector.hpp"

#include <memory>
#include <string>

namespace Ekr
{
class tDevMenuDisplay;
class tResource;
class tUser;

class tDebugMenu
{
public:
    tDebugMenu();
    ~tDebugMenu();

    // The font resource the menu's text is drawn with; the display is reset with it.
    void fSetFont(tResource* font);
    const tResource* fFont() const noexcept;
    // The path of the page shown first when it exists: a variable's full name, or a folder's.
    void fSetStartPage(const std::string& path);
    const std::string& fStartPage() const noexcept { return mStartPage; }

    bool fIsOpen() const noexcept { return mOpen; }
    // Shows the menu at the position and takes a new input filter level of the user.
    void fOpen(tUser& user, const Math::tVec2f& position, f32 height);
    // Hides it and gives the level back.
    void fClose(tUser& user);
    // Ticks the display with the user's raw gamepad and keyboard.
    void fTick(tUser& user, f32 frameTime);

    s32 fFilterLevel() const noexcept { return mFilterLevel; }
    const Math::tVec2f& fPosition() const noexcept { return mPosition; }
    f32 fHeight() const noexcept { return mHeight; }
    u32 fTickCount() const noexcept { return mTickCount; }
    tDevMenuDisplay& fDisplay() noexcept { return *mDisplay; }
    const tDevMenuDisplay& fDisplay() const noexcept { return *mDisplay; }

private:
    class tUserInput;

    std::unique_ptr<tDevMenuDisplay> mDisplay;
    // One object for the menu's life: the variables keep their key repeat per input object.
    std::unique_ptr<tUserInput> mInput;
    std::string mStartPage;
    bool mOpen = false;
    s32 mFilterLevel = 0;
    Math::tVec2f mPosition{0.0f, 0.0f};
    f32 mHeight = 0.0f;
    u32 mTickCount = 0;
};
} // namespace Ekr
