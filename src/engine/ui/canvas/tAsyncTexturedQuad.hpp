#pragma once

// A frame that loads a texture in the background and, once it is in, shows it in a textured
// quad of the texture's size that it makes as its only child (script class "AsyncTexturedQuad" of
// namespace "Gui"). Script hears of each texture shown through its "OnLoaded" closure, called
// with the frame. A new texture keeps the old child until its load has ended; a load that ends
// without data leaves the frame as it was.

#include "engine/ui/canvas/tCanvas.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/script/tScriptObject.hpp"

namespace Ekr::Gfx
{
class tDefaultAllocators;
} // namespace Ekr::Gfx

namespace Ekr::Gui
{
class tAsyncTexturedQuad : public tCanvasFrame
{
public:
    tAsyncTexturedQuad();
    explicit tAsyncTexturedQuad(Gfx::tDefaultAllocators& source);
    ~tAsyncTexturedQuad() override;

    // Asks for the texture of the path (its compiled name) from the allocator set's depot. The
    // texture shown with nothing pending, or the one pending, calls "OnLoaded" at once and
    // changes nothing else; any other replaces what is pending and starts loading.
    void fSetTexture(const char* path);
    // Waits for the pending texture's load to end (nothing when none is pending).
    void fBlockForLoad();
    // A texture is shown whose data is loaded and which is not loading again.
    bool fIsLoaded() const noexcept;
    // When loaded: the child goes, and so does the texture shown.
    void fUnload();
    // When loaded, the size of the frame's local rectangle; else 0, 0.
    Math::tVec2f fTextureDimensions() const noexcept;

    const tScriptObject& fOnLoaded() const noexcept { return mOnLoaded; }
    void fSetOnLoaded(const tScriptObject& closure) { mOnLoaded = closure; }
    const tResourcePtr& fCurrentTexture() const noexcept { return mCurrent; }
    const tResourcePtr& fPendingTexture() const noexcept { return mPending; }

    // Derived from "CanvasFrame".
    static void fExportScriptInterface(tScriptVm& vm);

private:
    static void fOnPendingLoaded(void* self, tResource& texture, u32 success);
    void fCallOnLoaded();

    Gfx::tDefaultAllocators& mSource;
    tResourcePtr mCurrent;
    tResourcePtr mPending;
    tScriptObject mOnLoaded;
    tResource::tObserver mPendingLoaded{this, &fOnPendingLoaded};
};
} // namespace Ekr::Gui
