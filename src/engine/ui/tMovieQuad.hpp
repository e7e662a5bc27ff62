#pragma once

// A drawable canvas that plays a video (script class "MovieQuad" of namespace "Gui") inside its
// rectangle: script sets the rectangle and the movie, starts it with "Pause"(false), reads its
// length and volume, and hears of its end once through "OnFinished". The movie is drawn by the
// movie player from the quad's item of the screen-space list; the player's rectangle follows
// the quad's screen position and size in whole pixels. A movie that cannot be opened counts as
// finished. Without a movie, "Pause" and "Volume" do nothing and the length and volume read 0.
// Main thread.

#include "engine/ui/canvas/tRenderableCanvas.hpp"
#include "engine/gfx/movies/tMoviePlayer.hpp"
#include "engine/script/tScriptObject.hpp"

namespace Ekr
{
class tScriptVm;
} // namespace Ekr

namespace Ekr::Gui
{
class tMovieQuad : public tRenderableCanvas
{
public:
    tMovieQuad();
    ~tMovieQuad() override;

    // The local rectangle at the origin of that size, then the player's rectangle.
    void fSetRect(const Math::tVec2f& size);
    // Closes an open movie and opens the one at the path, paused; `flag` other than 0 loops it.
    // The end is reported again for the new movie.
    void fSetMovie(const char* path, s32 flag);
    // The player's rectangle in pixels: top y, left x, bottom y + height, right x + width.
    void fRefreshVideoRect(s32 x, s32 y, s32 width, s32 height);
    void fPause(bool pause);
    f32 fTotalTimeInSeconds() const noexcept;
    f32 fVolume() const noexcept;
    void fSetVolume(f32 volume);
    const tScriptObject& fOnFinished() const noexcept { return mOnFinished; }
    void fSetOnFinished(const tScriptObject& closure) { mOnFinished = closure; }
    void fClearOnFinished() { mOnFinished = tScriptObject(); }
    tMoviePlayer* fPlayer() const noexcept { return mPlayer.fGetRawPtr(); }

    // Reports the end once, then the canvas's own tick.
    void fOnTick(f32 seconds) override;
    // One item of the shared batch unless disabled, invisible or without a movie (neither the
    // alpha nor the switch that hides the other drawable canvases hides it).
    void fAddToRenderList(tCanvasDrawTarget& list) const override;
    void fOnTransformChanged() override;
    void fOnParentTransformChanged() override;
    // The player's frame into the bound target of that size (the shared batch's material calls
    // it when the list draws the item).
    void fDrawMovie(tDevice& device, u32 targetWidth, u32 targetHeight) const;

    static Gfx::tRenderBatch* fSharedBatch();
    // Derived from "RenderableCanvas".
    static void fExportScriptInterface(tScriptVm& vm);

private:
    // The player's rectangle from the screen position and the local size, rounded to pixels.
    void fRefreshFromCanvas();

    tMoviePlayerPtr mPlayer;
    tScriptObject mOnFinished;
    u32 mFinishedReported = 0;
};
} // namespace Ekr::Gui
