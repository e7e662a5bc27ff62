/*
 * Runs the gamer-picture frame as a small state machine. A request clears the children and starts
 * polling, the ticks poll until the picture yields a texture, and that texture becomes a child
 * quad, which ends the polling. Unsetting cancels the request from either later state, so a tick
 * afterwards no longer polls.
 */
#include "engine/ui/tGamerPictureQuad.hpp"

#include "engine/ui/canvas/tTexturedQuad.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

namespace Ekr::Gui
{
void tGamerPictureQuad::fRequestPicture(u32 localUser, u64 playerId, bool small)
{
    fClearChildren();
    mRequest.fRequest(localUser, playerId, small ? 1 : 0);
    mState = cPictureRequested;
}

void tGamerPictureQuad::fUnsetTexture()
{
    fClearChildren();
    mRequest.fCancel();
    mState = cPictureNone;
}

void tGamerPictureQuad::fOnTick(f32 seconds)
{
    if (mState == cPictureRequested)
    {
        mRequest.fPoll();
        Gfx::tTextureReference texture;
        f32 size = 0.0f;
        // Until a texture is available the state stays requested, so the next tick polls again.
        if (mRequest.fPicture().fGetTexture(texture, size))
        {
            fClearChildren();
            tRefCounterPtr<tTexturedQuad> quad(new tTexturedQuad);
            // One size serves as both width and height, so the quad is square.
            quad->fSetTextureObject(texture, Math::tVec2f(size, size));
            fAddChild(quad.fGetRawPtr());
            mState = cPictureShown;
        }
    }
    tCanvasFrame::fOnTick(seconds);
}

namespace
{
// Script cannot start a request: the picture's owner, the player id, is native.
void fScriptSetTexture(tGamerPictureQuad&, const tScriptObject&, const tScriptObject&, bool) {}
} // namespace

void tGamerPictureQuad::fExportScriptInterface(tScriptVm& vm)
{
    // The derived script class below needs its base class made first; the test keeps an existing
    // one from being exported again.
    if (!fScriptClassData<tCanvasFrame>().fIsMade())
    {
        tCanvasFrame::fExportScriptInterface(vm);
    }
    using T = tGamerPictureQuad;
    tScriptDerivedClass<T, tCanvasFrame, tScriptCountedAlloc<T>> quad(vm.fVm());
    quad.fFunc("SetTexture", &fScriptSetTexture).fFunc("UnsetTexture", &T::fUnsetTexture);
    vm.fNamespace("Gui").fBind("GamerPictureQuad", quad);
}
} // namespace Ekr::Gui
