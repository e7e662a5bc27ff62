/*
 * Puts the developer menu's display under one user's control. Opening takes an input filter level
 * from the user and closing gives that same level back; in between, each tick passes the user's
 * raw devices to the display through a small adapter. The font and the start page may be set in
 * either order, as each setter selects the page again.
 */
#include "engine/user/tDebugMenu.hpp"

#include "engine/base/devvars/tDevMenuInput.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/user/tDevMenuDisplay.hpp"
#include "engine/user/tUser.hpp"

namespace Ekr
{
// What the display reads of a user's input: the raw devices, which the menu's own filter level
// holds for it while it is open.
class tDebugMenu::tUserInput final : public tDevMenuInput
{
public:
    // Keeps a bare pointer, which the device queries follow unchecked, so a user must be set
    // before the display asks for anything; fTick does so ahead of each display tick.
    void fSetUser(const tUser& user) noexcept { mUser = &user; }
    bool fPadButtonWentDown(u32 mask) const override { return fGamepad().fButtonDown(mask); }
    bool fPadButtonHeldFor(u32 mask, u32 samples) const override
    {
        return fGamepad().fButtonHeldFor(mask, static_cast<s32>(samples));
    }
    bool fPadButtonHeld(u32 mask) const override { return fGamepad().fButtonHeld(mask) != 0; }
    f32 fPadStick(u32 stick) const override
    {
        const tGamepadState& state = fGamepad().fState(0);
        switch (stick)
        {
            case cStickLeftX:
                return state.mLeftStick.x;
            case cStickLeftY:
                return state.mLeftStick.y;
            case cStickRightX:
                return state.mRightStick.x;
            case cStickRightY:
                return state.mRightStick.y;
            // An unknown stick reads as one at rest.
            default:
                return 0.0f;
        }
    }
    bool fKeyWentDown(u32 key) const override { return fKeyboard().fButtonDown(key); }
    bool fKeyHeld(u32 key) const override { return fKeyboard().fButtonHeld(key); }
    u32 fKeyHeldFrames(u32 key) const override { return fKeyboard().fButtonRepeat(key); }

private:
    const tGamepad& fGamepad() const noexcept { return mUser->fRawGamepad(); }
    const tKeyboard& fKeyboard() const noexcept { return mUser->fRawKeyboard(); }

    const tUser* mUser = nullptr;
};

tDebugMenu::tDebugMenu()
    : mDisplay(std::make_unique<tDevMenuDisplay>()), mInput(std::make_unique<tUserInput>())
{
}

// Defined here because tUserInput is complete only in this file, and deleting it through its
// unique_ptr needs the full type.
tDebugMenu::~tDebugMenu() = default;

void tDebugMenu::fSetFont(tResource* font)
{
    mDisplay->fReset(tResourcePtr(font));
    // The path is tried as a variable first and as a folder only when that fails.
    if (!mStartPage.empty() && !mDisplay->fSelectVariable(mStartPage))
    {
        mDisplay->fSelectFolder(mStartPage);
    }
}

const tResource* tDebugMenu::fFont() const noexcept
{
    return mDisplay->fFont().fGetRawPtr();
}

void tDebugMenu::fSetStartPage(const std::string& path)
{
    mStartPage = path;
    if (!mStartPage.empty() && !mDisplay->fSelectVariable(mStartPage))
    {
        mDisplay->fSelectFolder(mStartPage);
    }
}

void tDebugMenu::fOpen(tUser& user, const Math::tVec2f& position, f32 height)
{
    // A second open must not take another filter level: it would overwrite the first, which fClose
    // could then no longer give back.
    if (mOpen)
    {
        return;
    }
    mOpen = true;
    // Kept for fTick, which opens the display again with them while it is not yet showing.
    mPosition = position;
    mHeight = height;
    mFilterLevel = user.fIncInputFilterLevel();
    mDisplay->fOpen(position, height);
}

void tDebugMenu::fClose(tUser& user)
{
    if (!mOpen)
    {
        return;
    }
    mOpen = false;
    mDisplay->fClose();
    // The level came from the user given to fOpen, so the same user has to be passed here.
    user.fDecInputFilterLevel(mFilterLevel);
    mFilterLevel = 0;
}

void tDebugMenu::fTick(tUser& user, f32 frameTime)
{
    // Counts ticks with the menu closed as well.
    ++mTickCount;
    // A font still loading when the menu opened shows the panel once it has loaded.
    if (mOpen && !mDisplay->fIsOpen())
    {
        mDisplay->fOpen(mPosition, mHeight);
    }
    if (mOpen)
    {
        mInput->fSetUser(user);
        mDisplay->fTick(*mInput, frameTime);
    }
}
} // namespace Ekr
