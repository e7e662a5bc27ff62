#pragma once

// The development overlay that the game application draws each frame: the frame-time panel and
// the statistics text at the left, the recent warning lines at the bottom, all switched by dev
// variables ("Debug_Stats_*", "Debug_Warn_*").

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/math/tVector.hpp"

#include <string>

namespace Ekr
{
struct tWarningEntry;
class tFuiSystem;
class tHeap;
class tResourceDepot;
namespace Gfx
{
struct tRenderStats;
} // namespace Gfx

// What the statistics text shows of one frame.
struct tStatsFigures
{
    u32 mLiveLogics = 0;
    u32 mTotalLogics = 0;
    u32 mLiveEntities = 0;
    u32 mTotalEntities = 0;
    u32 mGoals = 0;
    u32 mTriangles = 0;
    u32 mShadowTriangles = 0;
    u32 mScreenTriangles = 0;
    u32 mBatches = 0;
    u32 mShadowBatches = 0;
    u32 mDraws = 0;
    u32 mShadowDraws = 0;
    // Megabytes of each memory provider: used, size, largest free chunk.
    f32 mResourceMB[3] = {};
    f32 mMainMB[3] = {};
    f32 mGroundCoverMB = 0.0f;
    f32 mGameTime = 0.0f;
    f32 mUnpausedTime = 0.0f;
    f32 mLoadTime = 0.0f;
};

class tStatsOverlay
{
public:
    // The warning lines shown: the oldest five.
    static constexpr u32 cShownWarnings = 5;
    static constexpr f32 cStatsWrapWidth = 400.0f;
    static constexpr f32 cWarningWrapWidth = 850.0f;
    static constexpr f32 cWatcherWrapWidth = 500.0f;
    static constexpr u32 cWatcherTextSize = 9192;
    static constexpr u32 cStatsTextSize = 8192;
    // How far an open dev menu pushes the overlay to the right.
    static constexpr f32 cDevMenuShift = 300.0f;

    // The colour of the panel, the statistics and the watcher text ("Debug_Stats_TextColor"), and
    // the fixed colour of the warning lines.
    static Math::tVec4f fTextColour();
    static Math::tVec4f fWarningColour() { return Math::tVec4f(0.0f, 0.75f, 0.75f, 1.0f); }
    // Runs the one-shot memory dumps asked for and sets the requests back; once a frame, first.
    // Each dump goes to the dump handler under its title: "Scene graph files", "Textures" and
    // "Meshes", "Anim Packs"; "Debug_Memory_DumpResources" asks for all three.
    static void fResetOneShots();
    // The handler of the memory dumps (null restores the one that logs each title).
    using tMemoryDumpHandler = void (*)(const char* title);
    static void fSetMemoryDumpHandler(tMemoryDumpHandler handler);
    // Whether the overlay and the warning lines are drawn this frame.
    static bool fVisible(bool capturing);

    // The statistics text of the groups that "Debug_Stats_RenderEnts", "..Gfx", "..Memory" and
    // "..GameTimes" switch on; every line ends with a line feed.
    static std::string fStatsText(const tStatsFigures& figures);
    // The screen's draw counts of its last frame into the figures: the world's (main view),
    // the shadow maps' and the screen-space layer's triangles, and the batches (draw runs) and
    // draws of the world and the shadow maps.
    static void fTakeRenderCounts(tStatsFigures& figures, const Gfx::tRenderStats& world,
                                  const Gfx::tRenderStats& shadows, const Gfx::tRenderStats& screenSpace);
    // The lines after the figures: the heap's pool lines when "Debug_Memory_DisplayMainMemPooled"
    // is set, then the build information, the depot's loading line and the Flash UI's memory
    // lines. The whole statistics text stays within cStatsTextSize bytes.
    static void fAppendTail(std::string& text, tHeap& heap, const std::string& buildInfo,
                            const tResourceDepot& depot, const tFuiSystem& ui);
    // The shown warning lines, each followed by "(SPAM x" and its repeat count and ")" when it
    // arrived more than once in a row.
    static std::string fWarningText(const tGrowableArray<tWarningEntry>& warnings);
    // Where the panel goes: right of the safe area's left edge, pushed further by an open dev
    // menu, and centred vertically with the text below the panel.
    static f32 fOverlayX(f32 safeAreaLeft, bool devMenuOpen);
    static f32 fOverlayY(f32 screenHeight, f32 panelHeight, f32 textHeight);
    // The warning lines' left and top edges for their height.
    static f32 fWarningX();
    static f32 fWarningY(f32 textHeight);
};
} // namespace Ekr
