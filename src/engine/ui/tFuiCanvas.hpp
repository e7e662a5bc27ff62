#pragma once

// A drawable canvas that plays one Flash movie (script class "FuiCanvas" of namespace "Gui"):
// script loads a movie by path, and while the canvas is in a drawn, visible canvas tree the movie
// is one item of the screen-space list, which the Flash-UI system draws when the list reaches it.
// Playing, ticking and drawing the movie belong to the Flash-UI system; a hidden canvas's movie
// keeps ticking. Neither the world alpha nor the switch that hides the other drawable canvases
// hides it. Main thread.

#include "engine/ui/canvas/tRenderableCanvas.hpp"
#include "engine/ui/tFuiPlayer.hpp"

namespace Ekr
{
class tScriptVm;
} // namespace Ekr

namespace Ekr::Gui
{
class tFuiCanvas : public tRenderableCanvas
{
public:
    // Holds the render batch every Flash canvas shares.
    tFuiCanvas();
    ~tFuiCanvas() override;

    // Unloads the current movie, then plays the one at the path (a preloaded player may serve
    // when the flag is 0); no movie, silently, when its resource is not loaded.
    void fLoadAndPlayMovie(const tFilePathPtr& path, s32 alwaysNew);
    // Stops and lets go of the movie; nothing without one.
    void fUnloadMovie();
    // Nothing without a movie.
    void fPauseMovie();
    void fUnPauseMovie();
    tFuiPlayer* fMovie() const noexcept { return mMovie.fGetRawPtr(); }

    void fOnTick(f32 seconds) override { (void)seconds; }
    // One item of the shared batch, unless the canvas is disabled, invisible or without a movie.
    void fAddToRenderList(tCanvasDrawTarget& list) const override;
    // Draws the movie through the Flash-UI system onto its screen (the shared batch's material
    // calls this when the list draws the item).
    void fDrawMovie() const;

    // The batch every Flash canvas adds.
    static Gfx::tRenderBatch* fSharedBatch();
    // Derived from "RenderableCanvas".
    static void fExportScriptInterface(tScriptVm& vm);

private:
    tFuiPlayerPtr mMovie;
};
} // namespace Ekr::Gui
