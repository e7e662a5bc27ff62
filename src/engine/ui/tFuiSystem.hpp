#pragma once

// The Flash-UI system: the one object that starts and stops the Flash player, turns Flash movie
// resources into players fitted to a 16:9 area of the screen, ticks and draws them, keeps Flash
// libraries, routes the calls movies make into the native functions registered with it, and lets
// go of player and texture objects at the end of each frame. Everything in the engine that talks
// to the Flash player goes through this system and its players.
//
// The screen's render pass calls `fBeginFrame`, then `fDraw` (once for all players when they are
// drawn as a group, else once per movie canvas with its player), then `fEndFrame`, through the
// hooks the system installs in the screen at start-up. The application ticks it once a frame
// before the screen renders, and gives it its depot, screen and HUD root canvas.
//
// Main thread only: the player's callbacks (native calls, textures, translation, memory) arrive
// on it during ticks, calls and draws.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/ui/tFuiLimits.hpp"
#include "engine/ui/tFuiNativeFunctions.hpp"
#include "engine/ui/tFuiPlayer.hpp"
#include "platform/flash/FlashPlayer.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::Flash
{
class tRendererKit;
}

namespace Ekr
{
class tDevice;
class tResourceDepot;
template <typename tChar>
class tFixedStringOf;
using tFixedString = tFixedStringOf<char>;
namespace Gfx
{
struct tRenderRecord;
class tAppScreen;
class tScreen;
} // namespace Gfx
namespace Gui
{
class tCanvas;
}

// What the system needs of the UI's texture provider: textures by name (with their size and the
// view the kit wraps) and their release.
class tFuiResourceProvider;

class tFuiTextureProvider
{
public:
    virtual ~tFuiTextureProvider() = default;
    virtual void* fFindTexture(std::string_view name, s32& width, s32& height, void*& view) = 0;
    virtual void fReleaseTexture(void* texture) = 0;
};

class tFuiSystem
{
public:
    // The Flash movie resource and its file class.
    static constexpr u32 cMovieType = 0x65FDEE83;
    // The texture resource type (for preloading through the provider).
    static constexpr u32 cTextureType = 0x84E879BE;

    static tFuiSystem& fInstance();
    // The default limits: the storage of "Fui_Limits_Default_RenderTargetHandles" and its five
    // sisters.
    static tFuiLimits& fDefaultLimits() noexcept;

    // The application's services ------------------------------------------------------------------
    void fSetResourceDepot(tResourceDepot* depot) noexcept { mDepot = depot; }
    tResourceDepot* fResourceDepot() const noexcept { return mDepot; }
    // The screen whose back buffer players fit and follow.
    void fSetScreen(Gfx::tAppScreen* screen) noexcept { mScreen = screen; }
    Gfx::tAppScreen* fScreen() const noexcept { return mScreen; }
    // The HUD root: while drawn as a group, players are not drawn while it or an ancestor is hidden.
    void fSetHudRoot(Gui::tCanvas* root) noexcept { mHudRoot = root; }
    // Another texture provider in place of the system's own; null puts its own back.
    void fSetTextureProvider(tFuiTextureProvider* provider) noexcept;
    // The system's own provider: textures of files and player pictures, and the movies' load lists.
    tFuiResourceProvider& fResourceProvider() noexcept { return *mResourceProvider; }

    // Start and stop -------------------------------------------------------------------------------
    // Starts the player on the device with the limits (the defaults with
    // "Fui_Limits_ForceUseDefaults"), its memory from the Flash-UI allocator, its callbacks and
    // its renderer kit; installs the screen hooks. Again while started, only the limits and the
    // device change.
    void fStartup(tDevice* device, const tFuiLimits& limits);
    void fStartupWithDefaultLimits(tDevice* device);
    // Lets go of the device and of every active and preloaded player, then stops the player.
    // Libraries are not unloaded one by one: they go with the player, and their list is emptied.
    void fShutdown();
    bool fStarted() const noexcept { return mStarted; }

    // Frames ---------------------------------------------------------------------------------------
    // Ticks every active player that is due, and up to "Fui_ForceTick" more times one that is not.
    void fTick();
    // The movies run on the game's clock: from the first call on, their frames fall due by the
    // frame times the application gives here (its frames' time, fixed steps in a fast run), not
    // by the machine's clock. The game's clock goes on from where the player's clock stood.
    void fAdvanceClock(f64 frameTime) noexcept;
    void fBeginFrame() noexcept { mDrawnThisFrame = 0; }
    // Draws the player (or, drawn as a group, every active player) into the screen's target.
    void fDraw(Gfx::tScreen& screen, tFuiPlayer* player);
    // Lets go of the frame's deferred textures and Flash players; after drawing, ends the kit's
    // frame and gives the screen its targets back with depth cleared.
    void fEndFrame(Gfx::tScreen* screen);
    void fMarkDrawn() noexcept { mDrawnThisFrame = 1; }
    // Whether the screen-space items (in drawing order) draw what they drew when this was last
    // asked: every item a Flash canvas then and now (or the active movies drawn as a group both
    // times), and each movie's digest (`Flash::fPlayerDrawDigest`) its digest then. Keeps this
    // frame's digests for the next call.
    bool fRepeatsLastFrame(const Gfx::tRenderRecord* items, u32 count);
    bool fDrawnThisFrame() const noexcept { return mDrawnThisFrame != 0; }

    // Players --------------------------------------------------------------------------------------
    // A player of the movie at the path (".swf" or ".swfb"), fitted to the screen; null when the
    // movie does not load or the player refuses it.
    tFuiPlayerPtr fCreatePlayer(const tFilePathPtr& path);
    void fPreloadMovie(const tFilePathPtr& path);
    // The player now in the active list: with `alwaysNew` 0 a preloaded player of the same movie
    // (not initialised again), else a new one.
    tFuiPlayerPtr fPlayMovie(const tResourcePtr& movie, s32 alwaysNew);
    tFuiPlayerPtr fLoadAndPlayMovie(const tFilePathPtr& path, s32 alwaysNew);
    // Paused leaves the active list; resumed joins it (once: an active player is not added twice).
    void fSetMoviePaused(tFuiPlayer* player, bool paused);
    void fRemoveActivePlayer(tFuiPlayer* player);
    // The preloaded player, else the active one, of the handle; null when none.
    tFuiPlayerPtr fFindPlayer(Platform::Flash::tPlayer handle) const;
    const tGrowableArray<tFuiPlayerPtr>& fActivePlayers() const noexcept { return mActive; }
    const tGrowableArray<tFuiPlayerPtr>& fPreloadedPlayers() const noexcept { return mPreloaded; }
    // The Flash player is destroyed at the next end of frame.
    void fDeferPlayerDestroy(Platform::Flash::tPlayer handle);

    // Libraries ------------------------------------------------------------------------------------
    bool fLoadLibrary(const tFilePathPtr& path);
    bool fUnloadLibrary(const tFilePathPtr& path);
    u32 fLibraryCount() const noexcept { return mLibraries.fCount(); }

    // Native functions -----------------------------------------------------------------------------
    tFuiNativeFunctions& fNativeFunctions() noexcept { return mNativeFunctions; }
    bool fRegisterFunction(std::string_view name, tFuiNativeFunctions::tCallable function);
    bool fUnregisterFunction(std::string_view name);
    void fTranslateAndExecute(std::string_view name, Fui::tFuiFuncParams& params);
    // The player's external-function callback: always handled.
    static bool fOnExternalFunction(void* user, Platform::Flash::tPlayer player,
                                    const Platform::Flash::tCallRecord& call);

    // Fonts, textures and translation ----------------------------------------------------------------
    void fInstallFont(const tStringPtr& name, const void* bytes, u32 size, u32 flags);
    void fRemoveFont(const tStringPtr& name, u32 flags);
    static void* fSubstituteTexture(void* user, const char* name, s32* width, s32* height,
                                    void** releaseData);
    static void fReleaseSubstitutedTexture(void* user, void* releaseData, void* texture);
    // The provider's texture of the name with its size (the platform handle, or null).
    void* fFindTexture(std::string_view name, s32& width, s32& height);
    // Loads the texture of the path and keeps it for as long as the system lives.
    void fPreloadTexture(const tFilePathPtr& path);
    // Both go at the end of the frame, the kit's texture first.
    void fDeferTextureRelease(void* kitTexture, void* providerTexture);
    static bool fTranslate(void* user, const char* source, u32 sourceLength, char** text, u32* length);
    static void fFreeTranslation(void* user, char* text, u32 length);
    // As `fTranslate`, but false (the destination left alone) when no loaded table holds the id.
    static bool fTranslateIfKnown(void* user, const char* source, u32 sourceLength, char** text, u32* length);

    // State ----------------------------------------------------------------------------------------
    const tFuiLimits& fLimits() const noexcept { return mLimits; }
    tDevice* fDevice() const noexcept { return mDevice.fGetRawPtr(); }
    Platform::Flash::tRendererKit* fRendererKit() const noexcept { return mKit; }
    static bool fGroupRendering() noexcept;
    static bool fIgnoreInputForPerfmon() noexcept;

    // Diagnostics ------------------------------------------------------------------------------------
    // With "Debug_Stats_RenderFui": "FUI = " and one line per kind of the kit's use against the
    // limits.
    void fReportMemory(tFixedString& text) const;
    // "   NAME = U of L (P%) (B/1024 of M/1024KB (Q%))" and a line break; a limit of 0 gives 0 %.
    static void fWriteUsageLine(tFixedString& text, const char* name, u32 used, u32 limit, u32 bytes,
                                u32 byteLimit);
    void fResourceUsage(u32 kind, s32& handles, s32& bytes) const;
    static const char* fResultName(s32 result) noexcept;
    static const char* fValueTypeName(u32 type) noexcept;
    // The step profile fed by the player's debugger lines.
    static void fOnDebuggerLine(std::string_view line);
    static void fEndDebuggerFrame() noexcept;
    static bool fDebuggerLineSeen() noexcept;
    static u32 fProfileDepth() noexcept;
    static tStringPtr fProfileTop() noexcept;
    static u32 fProfileSteps(const tStringPtr& name) noexcept;

    // Player memory: from "Allocators::gFui"; none for 0 bytes.
    static void* fFlashAlloc(void* user, std::size_t size, std::size_t* granted);
    static void fFlashFree(void* user, void* block);

private:
    struct tLibrary
    {
        u32 mType = 0;
        tFilePathPtr mPath;
        Platform::Flash::tLibrary mHandle = Platform::Flash::cNoLibrary;
    };

    tFuiSystem();
    ~tFuiSystem();
    friend class tNeverDestroyedAccess;
    template <typename T>
    friend class tNeverDestroyed;
    bool fHudHidden() const noexcept;
    // The movie's resource at the compiled path, loaded; null unless it holds its data.
    tResourcePtr fLoadMovie(const tFilePathPtr& path);
    static void fProfileBeforeTick();
    static void fProfileAfterTick();
    void fInstallScreenHooks(bool install) noexcept;
    // The kit's wrapped textures first, then the provider's.
    void fReleaseDeferredTextures();

    u32 mDrawnThisFrame = 0;
    // The movies the last `fRepeatsLastFrame` found drawn, in order, with their digests.
    struct tDrawnMovie
    {
        Platform::Flash::tPlayer mPlayer;
        u64 mDigest;
        bool operator==(const tDrawnMovie&) const = default;
    };
    // What the last `fRepeatsLastFrame` found: whether every item was a movie (none asked yet:
    // not known), whether they were drawn as a group, and the movies.
    struct tDrawnFrame
    {
        bool mKnown = true;
        bool mGrouped = false;
        std::vector<tDrawnMovie> mMovies;
        bool operator==(const tDrawnFrame&) const = default;
    };
    tDrawnFrame mLastDrawn{false, false, {}};
    tRefCounterPtr<tDevice> mDevice;
    tGrowableArray<tLibrary> mLibraries;
    // The movies asked for that the depot does not have, each named once.
    tGrowableArray<tFilePathPtr> mMissingMovies;
    tGrowableArray<tFuiPlayerPtr> mPreloaded;
    tGrowableArray<tFuiPlayerPtr> mActive;
    tFuiNativeFunctions mNativeFunctions;
    std::unique_ptr<tFuiResourceProvider> mResourceProvider;
    tFuiTextureProvider* mProvider = nullptr;
    tFuiLimits mLimits;
    tGrowableArray<void*> mDeferredKitTextures;
    tGrowableArray<void*> mDeferredProviderTextures;
    tGrowableArray<Platform::Flash::tPlayer> mDeferredPlayers;
    Platform::Flash::tRendererKit* mKit = nullptr;
    tResourceDepot* mDepot = nullptr;
    Gfx::tAppScreen* mScreen = nullptr;
    Gui::tCanvas* mHudRoot = nullptr;
    bool mStarted = false;
    // The game's clock in seconds, once fAdvanceClock has given the player it.
    f64 mClock = 0.0;
    bool mOwnsClock = false;
};
} // namespace Ekr
