/*
 * Loads a texture through the depot and swaps it in, with a new child quad, once its load has
 * ended. fSetTexture records the texture as pending and hangs an observer on it; fOnPendingLoaded
 * then moves it from pending to current, replaces the child and calls the script closure. The
 * completion can run inside fSetTexture when the texture is already loaded, so the pending state
 * has to be set before the observer is.
 */
#include "engine/ui/canvas/tAsyncTexturedQuad.hpp"

#include "engine/ui/canvas/tTexturedQuad.hpp"
#include "engine/gfx/drawing/tDefaultAllocators.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"
#include "engine/resource/depot/tResourceTypes.hpp"
#include "engine/rtti/FixedClassIds.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptFunction.hpp"
#include "engine/script/tScriptTable.hpp"
#include "engine/script/tScriptVm.hpp"

namespace Ekr::Gui
{
tAsyncTexturedQuad::tAsyncTexturedQuad() : tAsyncTexturedQuad(Gfx::tDefaultAllocators::fInstance()) {}

// The allocator set is kept by reference and must outlive the frame, which reads its depot at each
// request.
tAsyncTexturedQuad::tAsyncTexturedQuad(Gfx::tDefaultAllocators& source) : mSource(source) {}

tAsyncTexturedQuad::~tAsyncTexturedQuad()
{
    // A texture can outlive the frame and would otherwise call back into a destroyed object
    // through the observer's pointer.
    mPendingLoaded.fDetachAll();
}

void tAsyncTexturedQuad::fSetTexture(const char* path)
{
    if (path == nullptr || path[0] == '\0' || mSource.mResourceDepot == nullptr)
    {
        return;
    }
    // The depot knows the compiled file, so "a.png" is asked for as "a.pngb".
    const tResourcePtr texture =
        mSource.mResourceDepot->fQuery({Rtti::FixedId::tTextureFile, fAddBinarySuffix(tFilePathPtr(path))});
    if (!texture)
    {
        return;
    }
    if ((texture == mCurrent && !mPending) || texture == mPending)
    {
        // Asked again: told again, and once more when a pending load ends.
        fCallOnLoaded();
        return;
    }
    if (mPending)
    {
        // The one observer serves every request, so it leaves the old texture before it is hung on
        // the next.
        mPending->fRemoveLoadCallback(&mPendingLoaded);
    }
    // Set before the load starts, because fOnPendingLoaded compares the finished texture with it
    // and may run before this method returns.
    mPending = texture;
    texture->fLoadDefault(this);
    // Runs the completion at once when nothing is left to load.
    texture->fCallWhenLoaded(mPendingLoaded);
}

void tAsyncTexturedQuad::fOnPendingLoaded(void* self, tResource& texture, u32 success)
{
    auto& frame = *static_cast<tAsyncTexturedQuad*>(self);
    // The frame may be told by a texture it no longer waits for: only the pending one counts.
    texture.fRemoveLoadCallback(&frame.mPendingLoaded);
    if (frame.mPending.fGetRawPtr() != &texture)
    {
        return;
    }
    // Releasing mPending may drop the frame's last reference; this one keeps the texture alive
    // until the method returns.
    const tResourcePtr held(&texture);
    if (success == 0 || !texture.fHasData())
    {
        frame.mPending.fRelease();
        return;
    }
    if (frame.mPending == frame.mCurrent)
    {
        // Already shown; it stays recorded as pending.
        return;
    }
    // The old texture and its child go only now that the new one can take their place.
    frame.mCurrent.fRelease();
    frame.fClearChildren();
    frame.mCurrent = frame.mPending;
    frame.mPending.fRelease();
    // The child joins the frame before it takes its texture, so a rectangle it sets then reaches
    // the frame's bounds.
    tTexturedQuad* const quad = new tTexturedQuad(frame.mSource);
    frame.fAddChild(quad);
    quad->fSetTextureResource(frame.mCurrent.fGetRawPtr());
    // Called last, so the closure finds the new child in place and may already ask for another
    // texture.
    frame.fCallOnLoaded();
}

void tAsyncTexturedQuad::fCallOnLoaded()
{
    // Only closures written in script are called; a native closure has another type tag and is
    // passed over.
    if (mOnLoaded.fIsLive() && mOnLoaded.fGetObject()._type == OT_CLOSURE)
    {
        const tScriptRootTable root(mOnLoaded.fVm());
        const tScriptFunction function(mOnLoaded.fVm(), root.fGetObject(), mOnLoaded.fGetObject());
        function.fCall(this);
    }
}

void tAsyncTexturedQuad::fBlockForLoad()
{
    if (mPending)
    {
        // The completion releases mPending during the wait, so a copy holds the texture that is
        // being waited on.
        const tResourcePtr pending = mPending;
        pending->fBlockUntilLoaded();
    }
}

// Looks at the texture shown alone: a pending one does not make the frame count as not loaded.
bool tAsyncTexturedQuad::fIsLoaded() const noexcept
{
    return mCurrent && mCurrent->fHasData() && !mCurrent->fIsLoading();
}

void tAsyncTexturedQuad::fUnload()
{
    if (!fIsLoaded())
    {
        return;
    }
    fClearChildren();
    if (mPending)
    {
        mPending->fRemoveLoadCallback(&mPendingLoaded);
    }
    mCurrent.fRelease();
}

Math::tVec2f tAsyncTexturedQuad::fTextureDimensions() const noexcept
{
    if (!fIsLoaded())
    {
        return Math::tVec2f(0.0f, 0.0f);
    }
    const Math::tRect& r = fLocalRect();
    return Math::tVec2f(r.mRight - r.mLeft, r.mBottom - r.mTop);
}

void tAsyncTexturedQuad::fExportScriptInterface(tScriptVm& vm)
{
    // A derived script class needs its base made first; the test keeps the base from being
    // exported twice.
    if (!fScriptClassData<tCanvasFrame>().fIsMade())
    {
        tCanvasFrame::fExportScriptInterface(vm);
    }
    using T = tAsyncTexturedQuad;
    tScriptDerivedClass<T, tCanvasFrame, tScriptCountedAlloc<T>> quad(vm.fVm());
    quad.fFunc("SetTexture", &T::fSetTexture)
        .fFunc("BlockForLoad", &T::fBlockForLoad)
        .fFunc("IsLoaded", &T::fIsLoaded)
        .fProp("OnLoaded", &T::fOnLoaded, &T::fSetOnLoaded)
        .fFunc("Unload", &T::fUnload)
        .fFunc("TextureDimensions", &T::fTextureDimensions);
    vm.fNamespace("Gui").fBind("AsyncTexturedQuad", quad);
}
} // namespace Ekr::Gui
