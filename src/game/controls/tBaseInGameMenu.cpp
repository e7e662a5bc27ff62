/*
 * Loads a Flash movie onto a canvas, connects players' input to it through the relay, and takes
 * both down again. fCreate comes first, because binding, the movie's own calls and the viewport
 * fit all need a loaded movie. fSetPlayerAndViewport then adds players, and fReleaseMovie unloads
 * the movie while the canvas stays and can load another.
 */
#include "game/controls/tBaseInGameMenu.hpp"

#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"
#include "engine/ui/canvas/tCanvas.hpp"
#include "engine/ui/tFuiCanvas.hpp"
#include "engine/ui/tFuiFunction.hpp"

#include <cmath>

namespace Gav
{
tBaseInGameMenu::tBaseInGameMenu(Ekr::s32 layer) : mCanvas(new Ekr::Gui::tFuiCanvas)
{
    // The relay gets a raw pointer, while mCanvas keeps the reference. As mCanvas is declared
    // before mRelay, it is destroyed after it.
    mRelay.fSetCanvas(mCanvas.fGetRawPtr());
    mCanvas->fSetZPos(fLayerDepth(layer));
}

tBaseInGameMenu::~tBaseInGameMenu()
{
    mRelay.fClearPlayers();
    mRelay.fUnbindFunctions();
    fDetachCanvas();
}

Ekr::tFuiPlayer* tBaseInGameMenu::fMovie() const noexcept
{
    return mCanvas->fMovie();
}

void tBaseInGameMenu::fCreate(const Ekr::tFilePathPtr& moviePath, Ekr::Gui::tCanvasFrame* parent)
{
    mCanvas->fLoadAndPlayMovie(moviePath, 1);
    // Players from an earlier movie are dropped, so they must be added again after each fCreate.
    mRelay.fClearPlayers();
    mRelay.fBindFunctions();
    Ekr::tFuiFunction create;
    create.fCreate("fCreate", mCanvas->fMovie());
    create.fExecute(nullptr, 0);
    if (parent != nullptr)
    {
        parent->fAddChild(mCanvas.fGetRawPtr());
    }
}

void tBaseInGameMenu::fSetPlayerAndViewport(Ekr::tThreadSafeRefCounter& player, tGameController& controller,
                                            const tViewportFit* fit)
{
    mRelay.fAddPlayer(player, controller);
    if (fit != nullptr)
    {
        fFitToViewport(*fit);
    }
}

void tBaseInGameMenu::fFitToViewport(const tViewportFit& fit)
{
    Ekr::tFuiPlayer* movie = mCanvas->fMovie();
    if (movie == nullptr)
    {
        return;
    }
    // Halves round up: 640.5 becomes 641 and -0.5 becomes 0.
    const auto fRound = [](Ekr::f32 value) { return std::floor(value + 0.5f); };
    const Ekr::f32 left = fRound(fit.mLeft);
    const Ekr::f32 top = fRound(fit.mTop);
    const Ekr::f32 right = fRound(fit.mRight);
    const Ekr::f32 bottom = fRound(fit.mBottom);
    movie->fSetPosition(left, top);
    // The size comes from the rounded edges, so two viewports that share an edge still meet
    // without a gap or overlap.
    movie->fSetDisplaySize(right - left, bottom - top);
    movie->fSetSplitScreenHalf(fit.mLocalPlayers > 1);
    // Without a screen (a headless run) there is nothing to fit to.
    if (fit.mScreenWidth != 0 && fit.mScreenHeight != 0)
    {
        movie->fOnScreenResize(fit.mScreenWidth, fit.mScreenHeight);
    }

    Ekr::tFuiFunction tell;
    tell.fCreate("fSetPlayerAndViewport", movie);
    const Platform::Flash::tArgument arguments[] = {
        Ekr::tFuiFunction::fNumber(static_cast<Ekr::f64>(fit.mPlayerIndex)),
        Ekr::tFuiFunction::fNumber(static_cast<Ekr::f64>(fit.mLocalPlayers)),
        Ekr::tFuiFunction::fNumber(0.0),
        Ekr::tFuiFunction::fNumber(0.0),
        Ekr::tFuiFunction::fNumber(0.0),
        Ekr::tFuiFunction::fNumber(0.0),
    };
    tell.fExecute(arguments, 6);
}

void tBaseInGameMenu::fReleaseMovie()
{
    if (mRelay.fActive())
    {
        // Input is switched off while the movie is still loaded, before its functions are unbound.
        mRelay.fSetActive(false, false);
    }
    mRelay.fUnbindFunctions();
    mCanvas->fUnloadMovie();
}

void tBaseInGameMenu::fClearPlayers()
{
    if (mRelay.fActive())
    {
        mRelay.fSetActive(false, false);
    }
    mRelay.fClearPlayers();
}

void tBaseInGameMenu::fDetachCanvas()
{
    // The check lets the destructor detach again after an explicit fDetachCanvas.
    if (mCanvas->fParent() != nullptr)
    {
        mCanvas->fRemoveFromParent();
    }
}

void tBaseInGameMenu::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    vm.fRootTable().fBind(
        "tBaseInGameMenu",
        Ekr::tScriptClass<tBaseInGameMenu, Ekr::tScriptNoConstructor<tBaseInGameMenu>>(vm.fVm()));
}
} // namespace Gav
