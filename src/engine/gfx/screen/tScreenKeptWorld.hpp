#pragma once

// The screen's world picture kept between frames, for a screen that draws its world (the
// scene, its lighting and post effects) only every few frames: behind a menu that covers a
// still scene (the front end) the user interface goes on being drawn every frame over the
// picture of the last drawn world. A frame draws the world again when a viewport's camera or
// rectangle moved, when an object of the scene was filed, moved or taken out, or when the back
// buffer's size changed. Once the interval is up the world's lists are built and described
// again: a world that would draw what the picture shows keeps the picture for another interval,
// so a still scene is drawn once.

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
    enum class tVerdict : u8
    {
        // Nothing changed and the interval runs: the picture stands.
        cKeep,
        // Nothing changed that the screen sees, the interval is up: the world is described
        // and drawn only when the description differs (`fShowsStill`).
        cAsk,
        // Drawn: something changed, or nothing is kept.
        cDraw,
    };
    // What this frame does with the world, for a world looked at once in `interval` frames (1:
    // drawn every frame, nothing kept).
    tVerdict fVerdict(tScreen& screen, u32 interval);
    // After `cAsk`: whether the world described now is the one the picture shows; the interval
    // then starts again.
    bool fShowsStill(const std::vector<u8>& description);
    // After a drawn world: keeps the back buffer's picture (before the user interface) and the
    // description of what it shows.
    void fKeep(tScreen& screen, const std::vector<u8>& description);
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
    std::vector<u8> mDescription;
    std::vector<tView> mViews;
    u32 mSinceDrawn = 0;
    // The scene's change count when the world was drawn.
    u32 mSceneChanges = 0;
    bool mKept = false;
};
} // namespace Ekr::Gfx
