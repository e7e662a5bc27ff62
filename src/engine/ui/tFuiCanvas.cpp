/*
 * Plays a movie inside a canvas by putting one item in the draw list and drawing the movie when
 * that item's turn comes. The item carries the canvas as its instance and a batch shared by all
 * such canvases; the batch's material finds the canvas again and calls fDrawMovie.
 */
#include "engine/ui/tFuiCanvas.hpp"

#include "engine/gfx/screen/tScreen.hpp"
#include "engine/scene/render/tMaterial.hpp"
#include "engine/scene/render/tRenderBatch.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"
#include "engine/ui/tFuiSystem.hpp"

namespace Ekr::Gui
{
namespace
{
// The material of the shared batch: it draws no geometry, it hands the item's canvas to the
// Flash-UI system.
class tFuiCanvasMaterial final : public Gfx::tMaterial
{
public:
    void fDrawInstance(tDevice&, const Gfx::tPassContext&, const Gfx::tRenderBatch&,
                       const Gfx::tRenderRecord& instance) override
    {
        // The batch says nothing about the instance's type, so the cast checks it; any other
        // instance draws nothing.
        if (const auto* canvas = dynamic_cast<const tFuiCanvas*>(instance.mInstance))
        {
            canvas->fDrawMovie();
        }
    }
};
} // namespace

Gfx::tRenderBatch* tFuiCanvas::fSharedBatch()
{
    // Made once and kept for the process.
    static Gfx::tRenderBatch* const batch = fMakeKeptBatch(new tFuiCanvasMaterial);
    return batch;
}

tFuiCanvas::tFuiCanvas()
{
    fAssignRenderBatch(fSharedBatch());
}

tFuiCanvas::~tFuiCanvas()
{
    // The movie is stopped here as well, since releasing the pointer alone would skip fStop.
    fUnloadMovie();
}

void tFuiCanvas::fLoadAndPlayMovie(const tFilePathPtr& path, s32 alwaysNew)
{
    // The old movie goes first, so a load that yields no player leaves the canvas empty instead of
    // playing the earlier one.
    fUnloadMovie();
    tFuiPlayerPtr movie = tFuiSystem::fInstance().fLoadAndPlayMovie(path, alwaysNew);
    if (movie != mMovie)
    {
        mMovie = movie;
    }
}

void tFuiCanvas::fUnloadMovie()
{
    if (mMovie)
    {
        // Stopping needs the pointer, so it comes before the release.
        mMovie->fStop();
        mMovie.fRelease();
    }
}

void tFuiCanvas::fPauseMovie()
{
    if (mMovie)
    {
        tFuiSystem::fInstance().fSetMoviePaused(mMovie.fGetRawPtr(), true);
    }
}

void tFuiCanvas::fUnPauseMovie()
{
    if (mMovie)
    {
        tFuiSystem::fInstance().fSetMoviePaused(mMovie.fGetRawPtr(), false);
    }
}

void tFuiCanvas::fAddToRenderList(tCanvasDrawTarget& list) const
{
    if (fDisabled() || fInvisible() || !mMovie)
    {
        return;
    }
    Gfx::tRenderRecord record;
    // The record takes a non-const instance; the material only reads it back as a const canvas.
    record.mInstance = const_cast<tFuiCanvas*>(this);
    record.mBatch = fRenderBatch();
    record.mSortDistance = mWorld.mPosition.z;
    list.fAddScreenSpaceItem(record);
}

void tFuiCanvas::fDrawMovie() const
{
    // Held for the call: the movie may be unloaded while it draws.
    const tFuiPlayerPtr movie = mMovie;
    tFuiSystem& ui = tFuiSystem::fInstance();
    auto* screen = dynamic_cast<Gfx::tScreen*>(ui.fScreen());
    if (movie && screen != nullptr)
    {
        ui.fDraw(*screen, movie.fGetRawPtr());
    }
}

namespace
{
void fScriptLoadAndPlayMovie(tFuiCanvas& canvas, const char* path, s32 alwaysNew)
{
    // A null path from script becomes an empty one.
    canvas.fLoadAndPlayMovie(tFilePathPtr(path != nullptr ? path : ""), alwaysNew);
}
} // namespace

void tFuiCanvas::fExportScriptInterface(tScriptVm& vm)
{
    // The derived class names tRenderableCanvas as its base, so the base is exported first, unless
    // that was done before.
    if (!fScriptClassData<tRenderableCanvas>().fIsMade())
    {
        tRenderableCanvas::fExportScriptInterface(vm);
    }
    using T = tFuiCanvas;
    tScriptDerivedClass<T, tRenderableCanvas, tScriptCountedAlloc<T>> canvas(vm.fVm());
    canvas.fFunc("LoadAndPlayMovie", &fScriptLoadAndPlayMovie)
        .fFunc("UnloadMovie", &T::fUnloadMovie)
        .fFunc("PauseMovie", &T::fPauseMovie)
        .fFunc("UnPauseMovie", &T::fUnPauseMovie);
    vm.fNamespace("Gui").fBind("FuiCanvas", canvas);
}
} // namespace Ekr::Gui
