#pragma once

// A user's debug menu: opened and closed by the user's chord, it takes an input filter level
// of its own while open, so that code reading the user's devices at another level gets null
// devices. It keeps its font, start page, position and height for the drawing, which is not
// done yet. Main thread only.

#include "engine/base/core/Types.hpp"
#include "engine/math/tVector.hpp"

#include <string>

namespace Ekr
{
class tUser;

class tDebugMenu
{
public:
    // The font resource the menu's text is drawn with (not owned).
    void fSetFont(const void* font) noexcept { mFont = font; }
    const void* fFont() const noexcept { return mFont; }
    // The path of the page shown first when it exists.
    void fSetStartPage(const std::string& path) { mStartPage = path; }
    const std::string& fStartPage() const noexcept { return mStartPage; }

    bool fIsOpen() const noexcept { return mOpen; }
    // Shows the menu at the position and takes a new input filter level of the user.
    void fOpen(tUser& user, const Math::tVec2f& position, f32 height);
    // Hides it and gives the level back.
    void fClose(tUser& user);
    void fTick(tUser& user, f32 frameTime);

    s32 fFilterLevel() const noexcept { return mFilterLevel; }
    const Math::tVec2f& fPosition() const noexcept { return mPosition; }
    f32 fHeight() const noexcept { return mHeight; }
    u32 fTickCount() const noexcept { return mTickCount; }

private:
    const void* mFont = nullptr;
    std::string mStartPage;
    bool mOpen = false;
    s32 mFilterLevel = 0;
    Math::tVec2f mPosition{0.0f, 0.0f};
    f32 mHeight = 0.0f;
    u32 mTickCount = 0;
};
} // namespace Ekr
