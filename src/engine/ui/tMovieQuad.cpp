/*
 * Plays a movie inside a canvas by keeping a movie player in step with the quad. Moving or
 * resizing the quad, or setting a movie, recomputes the player's pixel rectangle. For drawing, the
 * quad adds a record with a shared batch to the list, and that batch's material finds the quad
 * again through the record and lets the player draw. Ticks watch for the movie's end and call the
 * script closure.
 */
#include "engine/ui/tMovieQuad.hpp"

#include "engine/base/core/NumberConversion.hpp"
#include "engine/gfx/device/tDevice.hpp"
#include "engine/scene/render/tMaterial.hpp"
#include "engine/scene/render/tPassContext.hpp"
#include "engine/scene/render/tRenderBatch.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptFunction.hpp"
#include "engine/script/tScriptVm.hpp"

#include <cmath>

namespace Ekr::Gui
{
namespace
{
// The material of the shared batch: it draws no geometry, it hands the item's quad the target.
class tMovieQuadMaterial final : public Gfx::tMaterial
{
public:
    void fDrawInstance(tDevice& device, const Gfx::tPassContext& pass, const Gfx::tRenderBatch&,
                       const Gfx::tRenderRecord& instance) override
    {
        // A record whose instance is not a movie quad draws nothing.
        if (const auto* quad = dynamic_cast<const tMovieQuad*>(instance.mInstance))
        {
            quad->fDrawMovie(device, fTruncateSaturated<u32>(pass.mRenderTargetDims.x),
                             fTruncateSaturated<u32>(pass.mRenderTargetDims.y));
        }
    }
};

s32 fRound(f32 value) noexcept
{
    return fTruncateSaturated<s32>(std::floor(value + 0.5f));
}
} // namespace

Gfx::tRenderBatch* tMovieQuad::fSharedBatch()
{
    // Made once and kept for the process.
    static Gfx::tRenderBatch* const batch = fMakeKeptBatch(new tMovieQuadMaterial);
    return batch;
}

tMovieQuad::tMovieQuad()
{
    fAssignRenderBatch(fSharedBatch());
    // There is no player yet, so what this leaves behind is an alpha of 1.
    fRefreshFromCanvas();
}

tMovieQuad::~tMovieQuad()
{
    // Closed explicitly because another counted pointer, such as the one held during fDrawMovie,
    // can outlive this one.
    if (mPlayer)
    {
        mPlayer->fClose();
    }
}

void tMovieQuad::fSetRect(const Math::tVec2f& size)
{
    Math::tRect rect;
    rect.mBottom = size.y;
    rect.mRight = size.x;
    fSetLocalRect(rect);
    fRefreshFromCanvas();
}

void tMovieQuad::fSetMovie(const char* path, s32 flag)
{
    if (mPlayer)
    {
        mPlayer->fClose();
    }
    const Math::tRect& local = fLocalRect();
    // A starting rectangle in local coordinates with fractions cut off; the refresh at the end
    // sends the rounded screen rectangle, so it has to come after the new player is stored.
    const tMoviePlayer::tRect rect{fTruncateSaturated<s32>(local.mTop), fTruncateSaturated<s32>(local.mLeft),
                                   fTruncateSaturated<s32>(local.mBottom),
                                   fTruncateSaturated<s32>(local.mRight)};
    mPlayer = new tMoviePlayer(tDevice::fInstance().fGetRawPtr(), path != nullptr ? path : "", rect,
                               flag != 0, false);
    // Lets the new movie report its own end; the closure itself carries over from the previous
    // movie.
    mFinishedReported = 0;
    fRefreshFromCanvas();
}

void tMovieQuad::fRefreshVideoRect(s32 x, s32 y, s32 width, s32 height)
{
    if (mPlayer)
    {
        // The player takes top, left, bottom, right: x 5, y 6, width 20 and height 10 become 6, 5,
        // 16, 25.
        mPlayer->fSetRect({y, x, y + height, x + width});
    }
}

void tMovieQuad::fRefreshFromCanvas()
{
    const Math::tVec3f screen = fCalculateScreenPosition();
    const Math::tRect& local = fLocalRect();
    // Position and size are rounded separately, so moving by fractions of a pixel never changes
    // the movie's size. A 320 x 180 quad at 10.4, 20.6 gets left 10, top 21, right 330 and bottom
    // 201.
    fRefreshVideoRect(fRound(screen.x), fRound(screen.y), fRound(local.mRight - local.mLeft),
                      fRound(local.mBottom - local.mTop));
    // Each refresh sets the alpha back to 1, so another value lasts only until the next move,
    // resize or new movie.
    fSetAlpha(1.0f);
}

void tMovieQuad::fPause(bool pause)
{
    if (mPlayer)
    {
        mPlayer->fPause(pause ? 1 : 0);
    }
}

f32 tMovieQuad::fTotalTimeInSeconds() const noexcept
{
    return mPlayer ? mPlayer->fTotalTimeInSeconds() : 0.0f;
}

f32 tMovieQuad::fVolume() const noexcept
{
    return mPlayer ? mPlayer->fVolume() : 0.0f;
}

void tMovieQuad::fSetVolume(f32 volume)
{
    if (mPlayer)
    {
        mPlayer->fSetVolume(volume);
    }
}

void tMovieQuad::fOnTick(f32 seconds)
{
    // Without a closure the end is not marked as reported, so a closure set after the movie has
    // finished is still called at the next tick.
    if (mPlayer && mFinishedReported == 0 && !mOnFinished.fIsNull() && mPlayer->fIsFinished())
    {
        // Marked before the call: if the closure sets another movie, fSetMovie clears the mark,
        // and setting it afterwards would swallow that movie's end.
        mFinishedReported = 1;
        // Held for the call: the closure may clear or replace itself.
        const tScriptObject closure = mOnFinished;
        // The closure runs with the root table as its environment.
        const tScriptFunction function(closure.fVm(), tScriptVm::fInstance().fRootTable().fGetObject(),
                                       closure.fGetObject());
        function.fCall();
    }
    tRenderableCanvas::fOnTick(seconds);
}

void tMovieQuad::fAddToRenderList(tCanvasDrawTarget& list) const
{
    if (fDisabled() || fInvisible() || !mPlayer)
    {
        return;
    }
    Gfx::tRenderRecord record;
    record.mInstance = const_cast<tMovieQuad*>(this);
    record.mBatch = fRenderBatch();
    record.mSortDistance = mWorld.mPosition.z;
    list.fAddScreenSpaceItem(record);
}

void tMovieQuad::fOnTransformChanged()
{
    tRenderableCanvas::fOnTransformChanged();
    fRefreshFromCanvas();
}

void tMovieQuad::fOnParentTransformChanged()
{
    tRenderableCanvas::fOnParentTransformChanged();
    // A moving parent shifts the quad on screen while its local rectangle stays the same, so the
    // player's rectangle must be recomputed here too.
    fRefreshFromCanvas();
}

void tMovieQuad::fDrawMovie(tDevice& device, u32 targetWidth, u32 targetHeight) const
{
    // Held for the call: the script may set another movie while this one draws.
    const tMoviePlayerPtr player = mPlayer;
    if (player)
    {
        player->fUpdate(device, targetWidth, targetHeight);
    }
}

namespace
{
void fScriptSetRectSize(tMovieQuad& quad, const Math::tVec2f& size)
{
    quad.fSetRect(size);
}
void fScriptSetRect(tMovieQuad& quad, f32 width, f32 height)
{
    quad.fSetRect(Math::tVec2f(width, height));
}
} // namespace

void tMovieQuad::fExportScriptInterface(tScriptVm& vm)
{
    if (!fScriptClassData<tRenderableCanvas>().fIsMade())
    {
        tRenderableCanvas::fExportScriptInterface(vm);
    }
    using T = tMovieQuad;
    tScriptDerivedClass<T, tRenderableCanvas, tScriptCountedAlloc<T>> quad(vm.fVm());
    // The overloads are told apart by argument count: one vector or two numbers, both ending in
    // fSetRect.
    quad.fOverload("SetRect", &fScriptSetRectSize, 1)
        .fOverload("SetRect", &fScriptSetRect, 2)
        .fFunc("RefreshVideoRect", &T::fRefreshVideoRect)
        .fFunc("SetMovie", &T::fSetMovie)
        .fFunc("Pause", &T::fPause)
        .fProp("OnFinished", &T::fOnFinished, &T::fSetOnFinished)
        .fFunc("TotalTimeInSeconds", &T::fTotalTimeInSeconds)
        .fProp("Volume", &T::fVolume, &T::fSetVolume)
        .fFunc("ClearOnFinished", &T::fClearOnFinished);
    vm.fNamespace("Gui").fBind("MovieQuad", quad);
}
} // namespace Ekr::Gui
