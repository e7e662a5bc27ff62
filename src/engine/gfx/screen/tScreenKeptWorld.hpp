#pragma once

// The screen's world picture kept between frames, for a screen that draws its world (the
// scene, its lighting and post effects) only every few frames: behind a menu that covers a
// still scene (the front end) the user interface goes on being drawn every frame over the
// picture of the last drawn world. A frame draws the world again when the interval is up,
// when a viewport's camera or rectangle moved, when an object of the scene was filed, moved or
// taken out, or when the back buffer's size changed.

#include "engine/base/core/Types.hpp"
#include "engine/gfx/targets/tRenderToTexture.hpp"
#include "engine/math/tMatrix4.hpp"
#include "engine/math/tRect.hpp"

#include <vector>

namespace Ekr::Gfx
{
class tScreen;

class tScreenKeptWorld
{
public:
    // Whether this frame draws the world, for a world drawn once in `interval` frames (1: every
    // frame, nothing kept).
    bool fDrawsWorld(tScreen& screen, u32 interval);
    // After a drawn world: keeps the back buffer's picture (before the user interface).
    void fKeep(tScreen& screen);
    // On a frame that does not draw the world: the kept picture back into the back buffer.
    void fRestore(tScreen& screen);
    // Drops the picture: the next frame draws the world.
    void fForget() noexcept;

private:
    struct tView
    {
        Math::tMat4f mWorldToProjection;
        Math::tRect mRect;
        bool mHidden = false;
    };
    // The viewports as they are now.
    static std::vector<tView> fViews(tScreen& screen);

    tRenderToTexture::tPtr mPicture;
    std::vector<tView> mViews;
    u32 mSinceDrawn = 0;
    // The scene's change count when the world was drawn.
    u32 mSceneChanges = 0;
    bool mKept = false;
};
} // namespace Ekr::Gfx
