/*
 * Runs the Flash UI from start to stop: it starts the Flash player, loads movies from the depot,
 * ticks and draws their players, and serves the calls, textures and translations their scripts ask
 * for. The screen's hooks and the player's callbacks are plain functions that reach the one shared
 * system. A player waits in the preloaded list until it is played, then sits in the active list,
 * which the tick and grouped drawing walk. Textures and players that are let go in mid-frame are
 * queued and released at the frame's end. Most work needs a successful start first, and the
 * shutdown undoes it in a fixed order.
 */
#include "engine/ui/tFuiSystem.hpp"

#include "engine/base/alloc/tAllocStamp.hpp"
#include "engine/base/core/tNeverDestroyed.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/localisation/tLocMgr.hpp"
#include "engine/base/memory/Allocators.hpp"
#include "engine/base/text/StringUtil.hpp"
#include "engine/gfx/allocators/tSliceAllocator.hpp"
#include "engine/ui/canvas/tCanvas.hpp"
#include "engine/gfx/device/tDevice.hpp"
#include "engine/gfx/screen/tAppScreen.hpp"
#include "engine/gfx/screen/tScreen.hpp"
#include "engine/gfx/screen/tScreenUiHooks.hpp"
#include "engine/gfx/targets/tRenderToTexture.hpp"
#include "engine/resource/depot/LoadFailureReport.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"
#include "engine/resource/lip/tByteFile.hpp"
#include "engine/rtti/FixedClassIds.hpp"
#include "engine/ui/FuiServices.hpp"
#include "engine/ui/tFuiCanvas.hpp"
#include "engine/ui/tFuiDataStore.hpp"
#include "engine/ui/tFuiResourceProvider.hpp"
#include "platform/flash/RendererKit.hpp"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace Ekr
{
namespace Flash = Platform::Flash;
namespace D3d = Platform::D3d11;

namespace
{
tDevVarBool gIggyRender("Fui_IggyRender", true);
// How many ticks each active movie gets beyond those it is ready for, in each call of `fTick`.
tDevVarU32 gForceTick("Fui_ForceTick", 0);
tDevVarBool gUseStateBlocks("Fui_UseD3DStateBlocks", true);
// When set, the limits passed to `fStartup` are ignored and the default ones below are used.
tDevVarBool gForceDefaultLimits("Fui_Limits_ForceUseDefaults", false);
tDevVarBool gHudShow("TrailerControls_Hud_Show", true);

// These variables write straight into the default limits. The limits live in a function's static,
// so they exist as soon as the first of these initialisers asks for their address. A change
// reaches the renderer kit at the next `fStartup` that uses the defaults.
tDevVarU32Ref gDefaultRenderTargetHandles("Fui_Limits_Default_RenderTargetHandles",
                                          &tFuiSystem::fDefaultLimits().mRenderTargetHandles, 0, 0xFFFFFFFFu,
                                          0);
tDevVarU32Ref gDefaultRenderTargetBytes("Fui_Limits_Default_RenderTargetBytes",
                                        &tFuiSystem::fDefaultLimits().mRenderTargetBytes, 0, 0xFFFFFFFFu, 0);
tDevVarU32Ref gDefaultTextureHandles("Fui_Limits_Default_TextureHandles",
                                     &tFuiSystem::fDefaultLimits().mTextureHandles, 0, 0xFFFFFFFFu, 0);
tDevVarU32Ref gDefaultTextureBytes("Fui_Limits_Default_TextureBytes",
                                   &tFuiSystem::fDefaultLimits().mTextureBytes, 0, 0xFFFFFFFFu, 0);
tDevVarU32Ref gDefaultVertexBufferHandles("Fui_Limits_Default_VertexBufferHandles",
                                          &tFuiSystem::fDefaultLimits().mVertexBufferHandles, 0, 0xFFFFFFFFu,
                                          0);
tDevVarU32Ref gDefaultVertexBufferBytes("Fui_Limits_Default_VertexBuffereBytes",
                                        &tFuiSystem::fDefaultLimits().mVertexBufferBytes, 0, 0xFFFFFFFFu, 0);

// Receives the renderer kit's notifications and drops them.
void fNoNotification(const char*) {}

// The screen's hooks into the system.
void fHookBeginFrame(void*) noexcept
{
    tFuiSystem::fInstance().fBeginFrame();
}
bool fHookGroupRendering(void*) noexcept
{
    return tFuiSystem::fGroupRendering();
}
void fHookDraw(void*, Gfx::tScreen& screen)
{
    // Without a player this draws the active movies when rendering is grouped; otherwise it sets
    // up the target but draws no movie.
    tFuiSystem::fInstance().fDraw(screen, nullptr);
}
void fHookEndFrame(void*, Gfx::tScreen& screen)
{
    tFuiSystem::fInstance().fEndFrame(&screen);
}
bool fHookRepeatsLastFrame(void*, const Gfx::tRenderRecord* items, u32 count)
{
    return tFuiSystem::fInstance().fRepeatsLastFrame(items, count);
}

// The screen hands back the plain pointer it was given in `fCreatePlayer`.
void fOnPlayerResize(void* player, u32 width, u32 height)
{
    static_cast<tFuiPlayer*>(player)->fOnScreenResize(width, height);
}

// Null when there is no target set or it has no first colour target; callers pass that on as
// "nothing bound".
D3d::tView* fColourView(const Gfx::tRenderToTexture* set) noexcept
{
    return set != nullptr && set->fColorTarget(0) != nullptr ? set->fColorTarget(0)->fView(0) : nullptr;
}

D3d::tView* fDepthView(const Gfx::tRenderToTexture* set) noexcept
{
    return set != nullptr && set->fDepthTarget() != nullptr ? set->fDepthTarget()->fView(0) : nullptr;
}
} // namespace

// The provider gets a reference to a system still under construction, so it may keep it but not
// read through it yet.
tFuiSystem::tFuiSystem() : mResourceProvider(std::make_unique<tFuiResourceProvider>(*this))
{
    mProvider = mResourceProvider.get();
}

// Defined here, where the provider's type is complete, as the owning pointer needs that to delete
// it.
tFuiSystem::~tFuiSystem() = default;

// Null goes back to the system's own provider. Queued textures are given back to whichever
// provider is set when the frame ends, so change it while no substituted texture is held or
// queued.
void tFuiSystem::fSetTextureProvider(tFuiTextureProvider* provider) noexcept
{
    mProvider = provider != nullptr ? provider : mResourceProvider.get();
}

// The destructor never runs at exit, so `fShutdown` is what lets go of players, textures and the
// device.
tFuiSystem& tFuiSystem::fInstance()
{
    static tNeverDestroyed<tFuiSystem> system;
    return system.fGet();
}

tFuiLimits& tFuiSystem::fDefaultLimits() noexcept
{
    static tFuiLimits limits;
    return limits;
}

void* tFuiSystem::fFlashAlloc(void*, std::size_t size, std::size_t* granted)
{
    if (granted != nullptr)
    {
        *granted = 0;
    }
    // The allocator takes 32-bit sizes. Without this check a request of 4294967296 bytes would be
    // cut to 0 by the cast below. Requests made before the allocators exist are refused as well.
    if (size == 0 || size > std::numeric_limits<u32>::max() || Allocators::gFui == nullptr)
    {
        return nullptr;
    }
    static const tAllocStamp stamp("Fui", "Fui.cpp", 117, "FuiVram", 0);
    void* const block = Allocators::gFui->fAlloc(static_cast<u32>(size), stamp);
    if (block != nullptr && granted != nullptr)
    {
        *granted = size;
    }
    return block;
}

void tFuiSystem::fFlashFree(void*, void* block)
{
    if (block != nullptr && Allocators::gFui != nullptr)
    {
        Allocators::gFui->fFree(block);
    }
}

// Start and stop -------------------------------------------------------------------------------------
void tFuiSystem::fStartup(tDevice* device, const tFuiLimits& limits)
{
    // Taken on every call, so a second start can bring new limits or a device without setting the
    // player up again.
    mLimits = gForceDefaultLimits ? fDefaultLimits() : limits;
    mDevice = device;
    // Geometry written into the shared allocators reaches the device at each frame's begin once
    // the UI is up: without movies that would otherwise switch it on, the writes of every frame
    // (particles, text, trails) would pile up unsent.
    Gfx::fEnablePendingUploads();

    const tScopedAllocStamp context(tAllocStamp("Fui", "Fui.cpp", 1287, "FuiVram", 0));
    // The player's own set-up happens once; a later call only reaches the renderer kit part below.
    if (!mStarted)
    {
        // The UI allocator has to exist before the Flash player starts, as `fFlashAlloc` answers
        // null without it.
        Allocators::fInit();
        Flash::tAllocator allocator;
        allocator.mAllocate = &fFlashAlloc;
        allocator.mFree = &fFlashFree;
        if (!Flash::fInit(allocator))
        {
            // The system stays unstarted, so nothing ticks or draws and a later call tries again
            // from the beginning.
            mDevice.fRelease();
            return;
        }
        Flash::fSetExternalFunctionCallback(&fOnExternalFunction, nullptr);
        Flash::fSetTextureSubstitutionCallbacks(&fSubstituteTexture, &fReleaseSubstitutedTexture, nullptr);
        Flash::fSetRuntimeTranslationFunction(&fTranslate, nullptr, &fFreeTranslation, nullptr);
        mStarted = true;
        // The hooks go in last, once the player and its callbacks are ready for a frame.
        fInstallScreenHooks(true);
    }
    // The first start may come without a device; the kit is then made by the first later call that
    // brings one.
    if (mKit == nullptr && device != nullptr)
    {
        mKit = Flash::tRendererKit::fCreate(device->fD3DDevice(), device->fImmediateContext(), 0, 0);
    }
    if (mKit != nullptr)
    {
        // Set on each start, for an existing kit too, so that new limits take effect.
        mKit->fSetResourceLimits(Flash::tRendererKit::cRenderTargets, mLimits.mRenderTargetHandles,
                                 mLimits.mRenderTargetBytes);
        mKit->fSetResourceLimits(Flash::tRendererKit::cTextures, mLimits.mTextureHandles,
                                 mLimits.mTextureBytes);
        mKit->fSetResourceLimits(Flash::tRendererKit::cVertexBuffers, mLimits.mVertexBufferHandles,
                                 mLimits.mVertexBufferBytes);
        mKit->fSetNotificationHook(&fNoNotification);
    }
    // The player gets the kit even when it is null, so it does not go on with an earlier one.
    Flash::fSetRendererKit(mKit);
}

void tFuiSystem::fStartupWithDefaultLimits(tDevice* device)
{
    fStartup(device, fDefaultLimits());
}

// Safe order matters here: players go while the Flash player still runs, the screen hooks go
// before it stops, and the kit goes only after the queued wrappers made by it.
void tFuiSystem::fShutdown()
{
    mDevice.fRelease();
    // Held in locals: a player's destructor may reach back into these lists.
    tGrowableArray<tFuiPlayerPtr> active;
    tGrowableArray<tFuiPlayerPtr> preloaded;
    // The member lists are already empty when the players are released, so code reached from a
    // destructor finds valid lists and cannot disturb the ones being emptied.
    active.fSwap(mActive);
    preloaded.fSwap(mPreloaded);
    active.fSetCount(0);
    preloaded.fSetCount(0);
    // Cached and listed textures belong to the depot, which may go after the system stops.
    mResourceProvider->fReleaseAll();
    // The steps above also serve a system that never started, since textures can be looked up and
    // cached without a start.
    if (!mStarted)
    {
        return;
    }
    fInstallScreenHooks(false);
    // The player's own objects go with it: nothing deferred is left to destroy.
    Flash::fShutdown();
    mDeferredPlayers.fSetCount(0);
    // Must come before the kit is destroyed: the queued wrappers are handed back to the kit.
    fReleaseDeferredTextures();
    Flash::tRendererKit::fDestroy(mKit);
    mKit = nullptr;
    // The handles are only forgotten, not destroyed one by one, because the Flash player they
    // belonged to has already shut down.
    for (tLibrary& library : mLibraries)
    {
        library.mHandle = Flash::cNoLibrary;
    }
    mLibraries.fSetCount(0);
    // After a new start a movie that is still missing is reported once more.
    mMissingMovies.fSetCount(0);
    // A player started later runs on the machine's clock until it is given the game's again.
    if (mOwnsClock)
    {
        // The clock callback holds a pointer to this system, so it is taken out together with the
        // flag that says it is installed.
        Flash::fSetClock(nullptr, nullptr);
        mOwnsClock = false;
    }
    mStarted = false;
}

// The whole set is replaced at once; a set left at its defaults is what takes the hooks out.
void tFuiSystem::fInstallScreenHooks(bool install) noexcept
{
    Gfx::tScreenUiHooks hooks;
    if (install)
    {
        hooks.mBeginFrame = &fHookBeginFrame;
        hooks.mGroupRendering = &fHookGroupRendering;
        hooks.mDraw = &fHookDraw;
        hooks.mEndFrame = &fHookEndFrame;
        hooks.mRepeatsLastFrame = &fHookRepeatsLastFrame;
    }
    Gfx::fSetScreenUiHooks(hooks);
}

// Frames ---------------------------------------------------------------------------------------------
void tFuiSystem::fTick()
{
    // Objects the data store handed out since the last tick go stale now (global instances stay).
    tFuiDataStore::fInstance().fExpireFrameHandles();
    if (!mStarted)
    {
        return;
    }
    fProfileBeforeTick();
    // A tick runs the movie's scripts, which may change the list: its length is read each time.
    for (u32 i = 0; i < mActive.fCount(); ++i)
    {
        // The handle is copied out, so the loop below does not touch the list entry while scripts
        // may be changing the list.
        const Flash::tPlayer handle = mActive[i]->fHandle();
        // A setting above 2147483647 turns negative as a signed number and counts as 0.
        s32 forced = std::max<s32>(gForceTick, 0);
        while (true)
        {
            // A ready movie ticks without using up the forced count, which is spent only when it
            // is not ready. With 2 forced ticks, a movie that is ready once and then no more ticks
            // three times: once as ready, then with the count going 2 to 1 and 1 to 0, and then
            // the loop ends.
            if (!Flash::fPlayerReadyToTick(handle))
            {
                if (forced == 0)
                {
                    break;
                }
                --forced;
            }
            Flash::fPlayerTick(handle);
        }
    }
    fProfileAfterTick();
}

// Puts the movies on the game's time. The first call starts from the player's current time, so
// movies see no jump when the clock changes hands.
void tFuiSystem::fAdvanceClock(f64 frameTime) noexcept
{
    if (!mOwnsClock)
    {
        // Read before the callback is installed; afterwards the player's clock would only answer
        // with `mClock` itself.
        mClock = Flash::fClockNow();
        Flash::fSetClock([](void* system) { return static_cast<tFuiSystem*>(system)->mClock; }, this);
        mOwnsClock = true;
    }
    // Time never runs backwards: from 12.0, a frame of 0.5 gives 12.5, while a negative frame
    // time, or one that is not a number, leaves 12.0.
    mClock += frameTime > 0.0 ? frameTime : 0.0;
}

// The HUD is hidden when its root canvas or any parent above it is invisible. Without a root it
// counts as shown.
bool tFuiSystem::fHudHidden() const noexcept
{
    for (const Gui::tCanvas* canvas = mHudRoot; canvas != nullptr; canvas = canvas->fParent())
    {
        if (canvas->fInvisible())
        {
            return true;
        }
    }
    return false;
}

// Draws all active movies when rendering is grouped, else just the given player's.
// `fRepeatsLastFrame` repeats these decisions, so a condition changed here has to be changed there
// too.
void tFuiSystem::fDraw(Gfx::tScreen& screen, tFuiPlayer* player)
{
    // The HUD canvas's visibility counts only for grouped drawing, which does not go through the
    // canvases of the single movies.
    if (!mStarted || !gIggyRender || (fGroupRendering() && fHudHidden()) || !gHudShow)
    {
        return;
    }
    fMarkDrawn();
    // A single movie is shifted by the whole-number part of its position; grouped movies, drawn
    // without a player, start at the target's origin.
    const s32 tileX = player != nullptr ? static_cast<s32>(player->fRect().mLeft) : 0;
    const s32 tileY = player != nullptr ? static_cast<s32>(player->fRect().mTop) : 0;
    tDevice* const device = screen.fDevice();
    D3d::tDeviceContext* const context = device != nullptr ? device->fContextForThread() : nullptr;
    if (gUseStateBlocks && context != nullptr)
    {
        // The movies start from the device's default state, so nothing the engine bound affects
        // them. The target is asked of the screen below, not read back from the context, so
        // clearing does not lose it.
        context->ClearState();
    }
    Gfx::tRenderToTexture* const target = screen.fCurrentRenderTargetSet();
    D3d::tView* const colour = fColourView(target);
    D3d::tView* const depth = fDepthView(target);
    if (mKit != nullptr)
    {
        // Before any player draws, since the kit draws into the target set last.
        mKit->fSetRenderTarget(colour, depth, nullptr, tileX, tileY);
    }
    if (fGroupRendering())
    {
        // In list order, so a movie that became active later is drawn over the earlier ones.
        for (const tFuiPlayerPtr& active : mActive)
        {
            if (active->mDrawEnabled != 0)
            {
                Flash::fPlayerDraw(active->fHandle());
            }
        }
    }
    else if (player != nullptr && player->mDrawEnabled != 0)
    {
        Flash::fPlayerDraw(player->fHandle());
    }
    // The kit may leave other targets bound, so the screen's views are bound again. With state
    // blocks off, this is the only state put back here.
    if (mDevice && mDevice->fImmediateContext() != nullptr)
    {
        D3d::tView* const views[1] = {colour};
        mDevice->fImmediateContext()->OMSetRenderTargets(1, views, depth);
    }
    if (gUseStateBlocks && context != nullptr)
    {
        // Clears what the movies left behind and then lets the screen set its own state, as
        // clearing alone would leave the engine with the device's defaults.
        context->ClearState();
        screen.fReapplyState();
    }
}

// Tells whether the UI would come out just as at the last call, by comparing the movies and the
// digests of their drawing. Each call replaces the record it compares with, so it belongs once in
// a frame: a second call would compare the frame with itself.
bool tFuiSystem::fRepeatsLastFrame(const Gfx::tRenderRecord* items, u32 count)
{
    // As `fDraw` decides, for each movie it would draw: its digest, 0 for none.
    const bool drawing = mStarted && gIggyRender && gHudShow;
    // A movie that is not drawn has digest 0 but stays in the record, so switching its drawing off
    // counts as a change.
    const auto digest = [drawing](const tFuiPlayer& player, bool shown, s32 tileX, s32 tileY)
    {
        return drawing && shown && player.mDrawEnabled != 0
                   ? Flash::fPlayerDrawDigest(player.fHandle(), tileX, tileY)
                   : u64(0);
    };
    tDrawnFrame now;
    now.mGrouped = fGroupRendering();
    if (now.mGrouped)
    {
        // Every active movie at once, in place of the items, at the target's origin.
        const bool shown = !fHudHidden();
        for (const tFuiPlayerPtr& active : mActive)
        {
            // The same zero offset that `fDraw` uses when it is called without a player.
            now.mMovies.push_back({active->fHandle(), digest(*active, shown, 0, 0)});
        }
    }
    else
    {
        for (u32 i = 0; i < count; ++i)
        {
            // The batch is checked first, so only items drawn by the Flash canvases' shared batch
            // are cast to a canvas.
            const auto* canvas = items[i].mBatch.fGetRawPtr() == Gui::tFuiCanvas::fSharedBatch()
                                     ? dynamic_cast<const Gui::tFuiCanvas*>(items[i].mInstance)
                                     : nullptr;
            if (canvas == nullptr)
            {
                // Drawn by something else, which tells nothing of its pixels.
                now.mKnown = false;
                continue;
            }
            // A canvas without a movie draws nothing from here, so it adds no entry and leaves the
            // frame known.
            if (const tFuiPlayer* movie = canvas->fMovie())
            {
                now.mMovies.push_back(
                    {movie->fHandle(), digest(*movie, true, static_cast<s32>(movie->fRect().mLeft),
                                              static_cast<s32>(movie->fRect().mTop))});
            }
        }
    }
    // Both frames must be known. After a frame with a foreign item, the next known frame still
    // answers false, and the one after that can be the first to answer true.
    const bool same = now.mKnown && mLastDrawn.mKnown && now == mLastDrawn;
    mLastDrawn = std::move(now);
    return same;
}

// The kit's wrappers go before the provider's textures, because each wrapper was made over a view
// of such a texture. Both lists are emptied even when there is no kit or provider to take them.
void tFuiSystem::fReleaseDeferredTextures()
{
    for (void* texture : mDeferredKitTextures)
    {
        if (mKit != nullptr)
        {
            mKit->fDestroyTexture(texture);
        }
    }
    mDeferredKitTextures.fSetCount(0);
    for (void* texture : mDeferredProviderTextures)
    {
        if (mProvider != nullptr)
        {
            mProvider->fReleaseTexture(texture);
        }
    }
    mDeferredProviderTextures.fSetCount(0);
}

void tFuiSystem::fEndFrame(Gfx::tScreen* screen)
{
    // Queued releases are carried out on every call, whether or not anything was drawn and whether
    // or not there is a screen.
    fReleaseDeferredTextures();
    tGrowableArray<Flash::tPlayer> players;
    // Swapped out first, so a handle queued while these are destroyed waits for the next frame's
    // end and does not change the list being walked.
    players.fSwap(mDeferredPlayers);
    for (const Flash::tPlayer handle : players)
    {
        Flash::fPlayerDestroy(handle);
    }
    // Nothing was drawn, so the device's state and the targets are left as they are.
    if (mDrawnThisFrame == 0)
    {
        return;
    }
    if (mKit != nullptr)
    {
        mKit->fNoMoreDrawingThisFrame();
    }
    if (screen == nullptr)
    {
        return;
    }
    tDevice* const device = screen->fDevice();
    if (D3d::tDeviceContext* const context = device != nullptr ? device->fContextForThread() : nullptr)
    {
        context->ClearState();
    }
    if (Gfx::tRenderToTexture* const target = screen->fCurrentRenderTargetSet())
    {
        // Clearing the state also unbound the targets, so the screen's current set is applied
        // again before it is cleared.
        target->fApply(*screen, 0, false);
    }
    screen->fClearTargets(false, true, Math::tVec4f(0.0f, 0.0f, 0.0f, 0.0f), 0);
}

// Players --------------------------------------------------------------------------------------------
tResourcePtr tFuiSystem::fLoadMovie(const tFilePathPtr& path)
{
    if (mDepot == nullptr || path.fEmpty())
    {
        return tResourcePtr();
    }
    // The depot knows movies by their compiled name, and the list of missing ones uses that name
    // too.
    const tFilePathPtr compiled = fAddBinarySuffix(path);
    const tResourcePtr movie = mDepot->fQueryLoadBlock({cMovieType, compiled}, this);
    if (!movie)
    {
        // Screens may ask for the same movie again and again, so a missing file is reported once
        // and remembered until the shutdown.
        if (mMissingMovies.fFind(compiled) == nullptr)
        {
            mMissingMovies.fPushBack(compiled);
            fWarnUnlessLoaded(nullptr, compiled, "the screen that plays it shows nothing");
        }
        return tResourcePtr();
    }
    // Still on its way, which is no failure: nothing is reported, and the caller may ask again
    // later.
    if (movie->fIsLoading() || mDepot->fIsQueued(*movie))
    {
        return tResourcePtr();
    }
    if (!movie->fHasData())
    {
        // A screen whose movie never came would show nothing and say nothing: its file is named.
        fWarnRefusedFile(movie.fGetRawPtr(), "movie", fLoadFailureReason(movie.fGetRawPtr()).c_str());
        return tResourcePtr();
    }
    return movie;
}

// Makes a player that is placed and sized but not yet playing and in neither list; the callers do
// the rest. Null when the movie is not loaded, the system is not started or the Flash player
// refuses the file.
tFuiPlayerPtr tFuiSystem::fCreatePlayer(const tFilePathPtr& path)
{
    const tResourcePtr movie = fLoadMovie(path);
    const lip::tSwfFile* const file = movie ? movie->fFileAs<lip::tSwfFile>(cMovieType) : nullptr;
    if (file == nullptr || !mStarted)
    {
        return tFuiPlayerPtr();
    }
    const tFilePathPtr compiled = fAddBinarySuffix(path);
    Flash::tPlayerConfig config;
    // Points into the text of `compiled`, a local that lives until after the player is made.
    config.mFileName = compiled.fCStr();
    std::string refusal;
    const Flash::tPlayer handle = Flash::fPlayerCreateFromMemory(file->base.mData.fBegin(),
                                                                 file->base.mData.fCount(), config, &refusal);
    if (handle == Flash::tPlayer::cNone)
    {
        fWarnRefusedFile(movie.fGetRawPtr(), "movie", refusal.c_str());
        return tFuiPlayerPtr();
    }
    // The player takes the handle and keeps the movie resource, by which `fPlayMovie` later
    // recognises a preloaded player.
    tFuiPlayerPtr player(new tFuiPlayer(handle, movie));
    s32 width = 0;
    s32 height = 0;
    if (mScreen != nullptr)
    {
        // The screen gets a plain pointer that does not keep the player alive, so the handler must
        // not outlast the player.
        mScreen->fAddResizeHandler(player.fGetRawPtr(), &fOnPlayerResize);
        width = static_cast<s32>(mScreen->fBackBufferWidth());
        height = static_cast<s32>(mScreen->fBackBufferHeight());
    }
    // Without a screen the area is fitted to 0 x 0, and the real size has to be set later.
    const Math::tRect area = tFuiPlayer::fFitArea(width, height);
    const f32 areaWidth = area.mRight - area.mLeft;
    const f32 areaHeight = area.mBottom - area.mTop;
    // The Flash player takes whole pixels, so the size is cut here, while the player object keeps
    // the fractions.
    Flash::fPlayerSetDisplaySize(handle, static_cast<s32>(areaWidth), static_cast<s32>(areaHeight));
    player->fSetPosition(area.mLeft, area.mTop);
    player->fSetDisplaySize(areaWidth, areaHeight);
    return player;
}

// Starts the movie ahead of its use. It is not in the active list, so `fTick` and grouped drawing
// pass it by until `fPlayMovie` moves it there.
void tFuiSystem::fPreloadMovie(const tFilePathPtr& path)
{
    const tFuiPlayerPtr player = fCreatePlayer(path);
    if (player)
    {
        // Listed before it starts, so that a native call made by its first scripts finds the
        // player through `fFindPlayer`.
        mPreloaded.fPushBack(player);
        player->fInitializeAndPlay();
    }
}

// Gives out a preloaded player of the same movie if there is one, unless `alwaysNew` is not 0.
// Each preloaded player is handed out once: a second request for the same movie makes a new one.
tFuiPlayerPtr tFuiSystem::fPlayMovie(const tResourcePtr& movie, s32 alwaysNew)
{
    if (!movie)
    {
        return tFuiPlayerPtr();
    }
    if (alwaysNew == 0)
    {
        for (u32 i = 0; i < mPreloaded.fCount(); ++i)
        {
            if (mPreloaded[i]->fMovie() == movie)
            {
                // This reference keeps the player alive while it is in neither list. It was
                // started when it was preloaded, so it is not started again.
                const tFuiPlayerPtr player = mPreloaded[i];
                mPreloaded.fErase(i);
                mActive.fPushBack(player);
                return player;
            }
        }
    }
    // The resource's path is already the compiled name, so this relies on `fAddBinarySuffix`
    // leaving such a name alone.
    const tFuiPlayerPtr player = fCreatePlayer(movie->fId().mPath);
    if (!player)
    {
        return tFuiPlayerPtr();
    }
    mActive.fPushBack(player);
    player->fInitializeAndPlay();
    return player;
}

tFuiPlayerPtr tFuiSystem::fLoadAndPlayMovie(const tFilePathPtr& path, s32 alwaysNew)
{
    const tResourcePtr movie = fLoadMovie(path);
    return movie ? fPlayMovie(movie, alwaysNew) : tFuiPlayerPtr();
}

// Pausing means leaving the active list, which ends ticks and grouped drawing. The list then no
// longer keeps the player alive, so whoever means to resume it must hold a reference.
void tFuiSystem::fSetMoviePaused(tFuiPlayer* player, bool paused)
{
    if (player == nullptr)
    {
        return;
    }
    if (paused)
    {
        fRemoveActivePlayer(player);
        return;
    }
    const tFuiPlayerPtr held(player);
    // Resuming a movie that is already active changes nothing; a second entry would tick and draw
    // it twice. A resumed movie joins at the end, so in grouped drawing it comes out on top.
    if (mActive.fFind(held) == nullptr)
    {
        mActive.fPushBack(held);
    }
}

void tFuiSystem::fRemoveActivePlayer(tFuiPlayer* player)
{
    for (u32 i = 0; i < mActive.fCount(); ++i)
    {
        if (mActive[i].fGetRawPtr() == player)
        {
            // The list's reference may be the last: the player goes after it has left the list.
            const tFuiPlayerPtr held = mActive[i];
            mActive.fErase(i);
            return;
        }
    }
}

// Null for a player in neither list, such as a paused one.
tFuiPlayerPtr tFuiSystem::fFindPlayer(Flash::tPlayer handle) const
{
    for (const tGrowableArray<tFuiPlayerPtr>* list : {&mPreloaded, &mActive})
    {
        for (const tFuiPlayerPtr& player : *list)
        {
            if (player->fHandle() == handle)
            {
                return player;
            }
        }
    }
    return tFuiPlayerPtr();
}

// The handle may be given up while its own script is still running, so `fEndFrame` destroys it.
// Once the system has stopped, the Flash player has gone and there is nothing to queue.
void tFuiSystem::fDeferPlayerDestroy(Flash::tPlayer handle)
{
    if (handle != Flash::tPlayer::cNone && mStarted)
    {
        mDeferredPlayers.fPushBack(handle);
    }
}

// Libraries ------------------------------------------------------------------------------------------
bool tFuiSystem::fLoadLibrary(const tFilePathPtr& path)
{
    const tFilePathPtr compiled = fAddBinarySuffix(path);
    for (const tLibrary& library : mLibraries)
    {
        // Loading a library twice is a success without a second copy, and no count is kept: one
        // unload removes it however often it was loaded.
        if (library.mType == cMovieType && library.mPath == compiled)
        {
            return true;
        }
    }
    const tResourcePtr movie = fLoadMovie(path);
    const lip::tSwfFile* const file = movie ? movie->fFileAs<lip::tSwfFile>(cMovieType) : nullptr;
    if (file == nullptr || !mStarted)
    {
        return false;
    }
    std::string refusal;
    // The Flash player is given the name as the caller wrote it, while the list below keeps the
    // compiled name that later loads and unloads are matched by.
    const Flash::tLibrary handle = Flash::fLibraryCreateFromMemory(path.fCStr(), file->base.mData.fBegin(),
                                                                   file->base.mData.fCount(), 0, &refusal);
    if (handle == Flash::cNoLibrary)
    {
        fWarnRefusedFile(movie.fGetRawPtr(), "movie library", refusal.c_str());
        return false;
    }
    mLibraries.fPushBack({cMovieType, compiled, handle});
    return true;
}

bool tFuiSystem::fUnloadLibrary(const tFilePathPtr& path)
{
    const tFilePathPtr compiled = fAddBinarySuffix(path);
    for (u32 i = 0; i < mLibraries.fCount(); ++i)
    {
        if (mLibraries[i].mType == cMovieType && mLibraries[i].mPath == compiled)
        {
            // Destroyed before the entry is erased, since the entry holds the handle.
            Flash::fLibraryDestroy(mLibraries[i].mHandle);
            mLibraries.fErase(i);
            return true;
        }
    }
    return false;
}

// Native functions -----------------------------------------------------------------------------------
bool tFuiSystem::fRegisterFunction(std::string_view name, tFuiNativeFunctions::tCallable function)
{
    return mNativeFunctions.fInsert(name, std::move(function));
}

bool tFuiSystem::fUnregisterFunction(std::string_view name)
{
    return mNativeFunctions.fRemove(name);
}

void tFuiSystem::fTranslateAndExecute(std::string_view name, Fui::tFuiFuncParams& params)
{
    mNativeFunctions.fCall(name, params);
}

// Takes a script's call to native code: finds the calling player, wraps the arguments and calls
// the registered function by name.
bool tFuiSystem::fOnExternalFunction(void*, Flash::tPlayer handle, const Flash::tCallRecord& call)
{
    tFuiSystem& system = fInstance();
    // A call without a name becomes an empty name, with its length ignored.
    const std::string_view name(call.mName != nullptr ? call.mName : "",
                                call.mName != nullptr ? call.mNameLength : 0);
    // Holds a reference during the call, so the native function may take the player off its list.
    // For an unlisted player the function gets null.
    const tFuiPlayerPtr player = system.fFindPlayer(handle);
    Fui::tFuiFuncParams params(player.fGetRawPtr(), &call);
    system.fTranslateAndExecute(name, params);
    // The answer is the same whether or not a function of that name was registered.
    return true;
}

// Fonts, textures and translation ----------------------------------------------------------------------
void tFuiSystem::fInstallFont(const tStringPtr& name, const void* bytes, u32 size, u32 flags)
{
    // An empty view may carry a null pointer, so the player is given "" with length 0 instead.
    const std::string_view text = name.fNull() ? std::string_view() : name.fView();
    Flash::fFontInstallTruetype(bytes, size, 0, text.data() != nullptr ? text.data() : "",
                                static_cast<s32>(text.size()), flags);
}

void tFuiSystem::fRemoveFont(const tStringPtr& name, u32 flags)
{
    // The name is built just as in `fInstallFont`; it and the flags are what identify the font to
    // remove.
    const std::string_view text = name.fNull() ? std::string_view() : name.fView();
    Flash::fFontRemove(text.data() != nullptr ? text.data() : "", static_cast<s32>(text.size()), flags);
}

// Answers the player with a kit texture wrapped around the provider's view. The provider's own
// handle goes out as the release data and comes back in `fReleaseSubstitutedTexture`. The outputs
// are written only on success.
void* tFuiSystem::fSubstituteTexture(void*, const char* name, s32* width, s32* height, void** releaseData)
{
    tFuiSystem& system = fInstance();
    s32 w = 0;
    s32 h = 0;
    void* view = nullptr;
    void* const texture = system.mProvider != nullptr && name != nullptr
                              ? system.mProvider->fFindTexture(name, w, h, view)
                              : nullptr;
    if (texture == nullptr)
    {
        return nullptr;
    }
    void* const wrapped =
        system.mKit != nullptr ? system.mKit->fWrapTexture(static_cast<D3d::tView*>(view)) : nullptr;
    if (wrapped == nullptr)
    {
        // The look-up has already taken a use of the texture, so it is queued to be given back
        // although the movie gets nothing.
        system.fDeferTextureRelease(nullptr, texture);
        return nullptr;
    }
    *releaseData = texture;
    *width = w;
    *height = h;
    return wrapped;
}

void* tFuiSystem::fFindTexture(std::string_view name, s32& width, s32& height)
{
    // Asks the system's own provider even when another has been set for the movies.
    return mResourceProvider->fFindTexture(name, width, height);
}

void tFuiSystem::fPreloadTexture(const tFilePathPtr& path)
{
    tResourceId id;
    id.mClassId = cTextureType;
    id.mPath = fAddBinarySuffix(path);
    // Pinned, so later look-ups and releases leave it in the cache until the provider lets
    // everything go. A file that does not load is not cached, and the caller is not told.
    mResourceProvider->fAcquireTexture(id, true);
}

void tFuiSystem::fReleaseSubstitutedTexture(void*, void* releaseData, void* texture)
{
    // The release data is the provider's handle and the texture is the kit's wrapper, hence the
    // changed order.
    fInstance().fDeferTextureRelease(texture, releaseData);
}

// Either may be null: a texture that could not be wrapped has only the provider's part. The wait
// until the frame's end keeps textures valid for drawing already issued in this frame.
void tFuiSystem::fDeferTextureRelease(void* kitTexture, void* providerTexture)
{
    if (kitTexture != nullptr)
    {
        mDeferredKitTextures.fPushBack(kitTexture);
    }
    if (providerTexture != nullptr)
    {
        mDeferredProviderTextures.fPushBack(providerTexture);
    }
}

bool tFuiSystem::fTranslate(void*, const char* source, u32 sourceLength, char** text, u32* length)
{
    *text = nullptr;
    *length = 0;
    // The source text is itself the id of the string to look up.
    const tStringPtr id(
        std::string_view(source != nullptr ? source : "", source != nullptr ? sourceLength : 0));
    // The game's strings are wide and the player takes UTF-8, so the length given back counts
    // bytes, not characters: "é" counts as 2.
    const std::string translated = StringUtil::fWideToUtf8(tLocMgr::fInstance().fLocString(id).fView());
    if (!translated.empty() && translated.size() <= std::numeric_limits<u32>::max())
    {
        // Just the text's bytes, with no end mark, as the length goes along. The block comes from
        // the heap that `fFreeTranslation` gives it back to, so the two must change together.
        void* const block =
            tHeap::fInstance()->fAlloc(static_cast<u32>(translated.size()), tAllocStamp::fNoContext());
        if (block != nullptr)
        {
            std::memcpy(block, translated.data(), translated.size());
            *text = static_cast<char*>(block);
            *length = static_cast<u32>(translated.size());
        }
    }
    // True even for an empty translation or a failed allocation; the text is then null and the
    // length 0.
    return true;
}

bool tFuiSystem::fTranslateIfKnown(void* user, const char* source, u32 sourceLength, char** text, u32* length)
{
    const tStringPtr id(
        std::string_view(source != nullptr ? source : "", source != nullptr ? sourceLength : 0));
    // Unlike `fTranslate`, an unknown id answers false and leaves the outputs untouched, so the
    // caller can keep its own text.
    if (!tLocMgr::fInstance().fLocStringExists(id))
    {
        return false;
    }
    return fTranslate(user, source, sourceLength, text, length);
}

void tFuiSystem::fFreeTranslation(void*, char* text, u32)
{
    if (text != nullptr)
    {
        tHeap::fInstance()->fFree(text);
    }
}

// State ----------------------------------------------------------------------------------------------
bool tFuiSystem::fGroupRendering() noexcept
{
    return fFuiGroupRendering();
}

bool tFuiSystem::fIgnoreInputForPerfmon() noexcept
{
    return fFuiIgnoreInput();
}
} // namespace Ekr
