#pragma once

// What the dev menu and its variables read of a user's input: the latest gamepad samples
// (buttons in XInput's layout, sticks from -1 to 1) and the keyboard (Windows virtual-key
// codes). The user object of the application implements it; the menu keeps no state in it.

#include "engine/base/core/Types.hpp"

namespace Ekr
{
enum eDevMenuPadButton : u32
{
    cPadDpadUp = 0x0001,
    cPadDpadDown = 0x0002,
    cPadStart = 0x0010,
    cPadBack = 0x0020,
    cPadLeftShoulder = 0x0100,
    cPadRightShoulder = 0x0200,
    cPadA = 0x1000,
    cPadB = 0x2000,
};

enum eDevMenuKey : u32
{
    cKeyReturn = 13,
    cKeyEscape = 27,
    cKeyLeft = 37,
    cKeyUp = 38,
    cKeyRight = 39,
    cKeyDown = 40,
};

enum eDevMenuStick : u32
{
    cStickLeftX = 0,
    cStickLeftY = 1,
    cStickRightX = 2,
    cStickRightY = 3,
};

class tDevMenuInput
{
public:
    // Down in the latest sample and up in the one before.
    virtual bool fPadButtonWentDown(u32 mask) const = 0;
    // Down in each of the last `samples` + 1 samples.
    virtual bool fPadButtonHeldFor(u32 mask, u32 samples) const = 0;
    virtual bool fPadButtonHeld(u32 mask) const = 0;
    virtual f32 fPadStick(u32 stick) const = 0;
    // Down now and up in the previous frame.
    virtual bool fKeyWentDown(u32 key) const = 0;
    virtual bool fKeyHeld(u32 key) const = 0;
    virtual u32 fKeyHeldFrames(u32 key) const = 0;

protected:
    ~tDevMenuInput() = default;
};
} // namespace Ekr
