/*
 * Turns the dev variables below and the figures handed in by the caller into the overlay's
 * strings, colours and positions; it draws nothing itself. A frame starts with fResetOneShots,
 * then fTakeRenderCounts fills the draw counts that fStatsText prints, and fAppendTail extends
 * that same string and bounds its length. The warning lines follow a separate path through
 * fWarningText, fWarningX and fWarningY. The methods are static, so the only state kept between
 * calls is the dev variables and the memory dump handler.
 */
#include "engine/app/tStatsOverlay.hpp"

#include "engine/app/tGameAppBase.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/alloc/tHeap.hpp"
#include "engine/base/debug/Log.hpp"
#include "engine/base/text/tFixedString.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"
#include "engine/scene/render/tRenderableLists.hpp"
#include "engine/ui/tFuiSystem.hpp"

#include <cmath>
#include <cstdio>

namespace Ekr
{
namespace
{
tDevVarBool gStatsRender("Debug_Stats_Render", false);
tDevVarFloat gStatsPositionX("Debug_Stats_PositionX", 20.0f, 0.0f, 1280.0f, 0);
tDevVarFloat gWarnPositionX("Debug_Warn_PositionX", 400.0f, 0.0f, 1280.0f, 0);
tDevVarFloat gWarnPositionY("Debug_Warn_PositionY", 666.0f, 0.0f, 720.0f, 0);
tDevVarBool gDumpSceneGraphs("Debug_Memory_DumpSceneGraphs", false);
tDevVarBool gDumpMeshesAndTextures("Debug_Memory_DumpMeshesAndTextures", false);
tDevVarBool gDumpAnims("Debug_Memory_DumpAnims", false);
tDevVarBool gDumpResources("Debug_Memory_DumpResources", false);
constexpr f32 cStatsColourDefault[4] = {0.75f, 0.75f, 1.0f, 0.75f};
constexpr f32 cStatsColourMin[4] = {0.0f, 0.0f, 0.0f, 0.0f};
constexpr f32 cStatsColourMax[4] = {1.0f, 1.0f, 1.0f, 1.0f};
tDevVarColor gStatsTextColour("Debug_Stats_TextColor", cStatsColourDefault, cStatsColourMin, cStatsColourMax,
                              true);
tDevVarBool gStatsEnts("Debug_Stats_RenderEnts", true);
tDevVarBool gStatsGfx("Debug_Stats_RenderGfx", true);
tDevVarBool gStatsMemory("Debug_Stats_RenderMemory", true);
tDevVarBool gStatsGameTimes("Debug_Stats_RenderGameTimes", true);
tDevVarBool gStatsMainMemPooled("Debug_Memory_DisplayMainMemPooled", false);

// Decimal digits in groups of three separated by ",".
std::string fStatsGrouped(u32 value)
{
    // A comma goes in wherever the number of digits still to come is a multiple of three. For
    // 1234567 that is before index 1 (six left) and index 4 (three left), giving 1,234,567. The
    // test on i keeps a number such as 123 from starting with a comma.
    const std::string digits = std::to_string(value);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i)
    {
        if (i != 0 && (digits.size() - i) % 3 == 0)
        {
            grouped.push_back(',');
        }
        grouped.push_back(digits[i]);
    }
    return grouped;
}

// The format must consume exactly one floating-point argument. An f32 printed with "%f" needs at
// most 47 characters, sign included, so the buffer holds it, and snprintf would cut anything
// longer.
std::string fStatsFormat(const char* format, f64 value)
{
    char text[64];
    std::snprintf(text, sizeof(text), format, value);
    return text;
}

// "m:ss" of a time rounded to whole seconds.
std::string fStatsClock(f32 seconds)
{
    // Rounding happens before the split into minutes and seconds, so the seconds part can't show
    // 60: 125.6 becomes 126 and prints 2:06, and 59.6 becomes 1:00. Negative times are clamped to
    // 0 first because the result is unsigned.
    const u32 whole = static_cast<u32>(std::lround(seconds < 0.0f ? 0.0f : seconds));
    char text[32];
    std::snprintf(text, sizeof(text), "%u:%02u", whole / 60, whole % 60);
    return text;
}

// Taking the array by reference to exactly three elements makes the compiler refuse an array of
// another length. The values 1.5, 64 and 10.25 print as "1.500000/64.000000, 10.250000MB contig".
std::string fStatsProvider(const f32 (&mb)[3])
{
    return fStatsFormat("%f", mb[0]) + "/" + fStatsFormat("%f", mb[1]) + ", " + fStatsFormat("%f", mb[2]) +
           "MB contig";
}
} // namespace

namespace
{
void fLogMemoryDump(const char* title)
{
    fLogPrint(LOG_GROUP_NONE, "Memory dump: %s\n", title);
}

// Never null: it starts at the logging handler and fSetMemoryDumpHandler swaps null for that one,
// so fResetOneShots calls it unchecked.
tStatsOverlay::tMemoryDumpHandler gMemoryDumpHandler = &fLogMemoryDump;

// Sets a switch back through its own option-file operation, so that the menu shows it cleared.
void fClear(tDevVarBool& request)
{
    // A switch has one number, so only the first slot carries a value and the other three are
    // marked as missing.
    const f32 off[4] = {0.0f, tDevVarBase::cMissingValue, tDevVarBase::cMissingValue,
                        tDevVarBase::cMissingValue};
    request.fSetFromNumbers(off);
}
} // namespace

void tStatsOverlay::fSetMemoryDumpHandler(tMemoryDumpHandler handler)
{
    gMemoryDumpHandler = handler != nullptr ? handler : &fLogMemoryDump;
}

void tStatsOverlay::fResetOneShots()
{
    // Read once up front, because this request stands in for the three others and is itself
    // cleared only at the end.
    const bool all = gDumpResources;
    if (gDumpSceneGraphs || all)
    {
        // The request is cleared before the handler runs, so a request is already off when its
        // dump starts, and the next frame doesn't repeat it.
        fClear(gDumpSceneGraphs);
        gMemoryDumpHandler("Scene graph files");
    }
    if (gDumpMeshesAndTextures || all)
    {
        fClear(gDumpMeshesAndTextures);
        gMemoryDumpHandler("Textures");
        gMemoryDumpHandler("Meshes");
    }
    if (gDumpAnims || all)
    {
        fClear(gDumpAnims);
        gMemoryDumpHandler("Anim Packs");
    }
    fClear(gDumpResources);
}

Math::tVec4f tStatsOverlay::fTextColour()
{
    const f32* const rgba = gStatsTextColour.mValue;
    return Math::tVec4f(rgba[0], rgba[1], rgba[2], rgba[3]);
}

bool tStatsOverlay::fVisible(bool capturing)
{
    // Capturing wins over the switch, so captured frames stay free of the overlay.
    return gStatsRender && !capturing;
}

void tStatsOverlay::fTakeRenderCounts(tStatsFigures& figures, const Gfx::tRenderStats& world,
                                      const Gfx::tRenderStats& shadows, const Gfx::tRenderStats& screenSpace)
{
    figures.mTriangles = world.fTriangles();
    figures.mShadowTriangles = shadows.fTriangles();
    figures.mScreenTriangles = screenSpace.fTriangles();
    figures.mBatches = world.mRuns;
    figures.mShadowBatches = shadows.mRuns;
    figures.mDraws = world.mInstances;
    figures.mShadowDraws = shadows.mInstances;
}

std::string tStatsOverlay::fStatsText(const tStatsFigures& f)
{
    std::string text;
    if (gStatsEnts)
    {
        // Each group reads its own switch and adds whole lines, so turning one off leaves the
        // others' text unchanged.
        text += "logics = " + std::to_string(f.mLiveLogics) + " / " + std::to_string(f.mTotalLogics) + "\n";
        text += "ents = " + std::to_string(f.mLiveEntities) + " / " + std::to_string(f.mTotalEntities) + "\n";
        text += "goals = " + std::to_string(f.mGoals) + "\n";
    }
    if (gStatsGfx)
    {
        text += "tris = " + fStatsGrouped(f.mTriangles) + " (+ " + fStatsGrouped(f.mShadowTriangles) +
                " shadows, " + fStatsGrouped(f.mScreenTriangles) + " screen)\n";
        // The main count is printed plainly and the shadow count in groups, as in "1500 (+ 2,500
        // shadows)", with a space before the line feed. The tests compare these lines character by
        // character.
        text += "batches = " + std::to_string(f.mBatches) + " (+ " + fStatsGrouped(f.mShadowBatches) +
                " shadows) \n";
        text +=
            "draws = " + std::to_string(f.mDraws) + " (+ " + fStatsGrouped(f.mShadowDraws) + " shadows) \n";
    }
    if (gStatsMemory)
    {
        // The total adds the used megabytes of the two providers, so 1.5 and 2.25 show as 3.75.
        // Ground cover has its own line and isn't part of the sum.
        text += "memory = " + fStatsFormat("%.2f", f.mResourceMB[0] + f.mMainMB[0]) + " (free: 0.00)\n";
        text += "   mem abyss = 0.00\n";
        text += "   res = " + fStatsProvider(f.mResourceMB) + "\n";
        text += "   main = " + fStatsProvider(f.mMainMB) + "\n";
        text += "   audio = 0.00\n";
        text += "   sqrat = 0.00\n";
        text += "   gc = " + fStatsFormat("%.2f", f.mGroundCoverMB) + "\n";
    }
    if (gStatsGameTimes)
    {
        text += "time = " + fStatsClock(f.mGameTime) + "\n";
        text += "unpaused time = " + fStatsClock(f.mUnpausedTime) + "\n";
        text += "load = " + fStatsFormat("%f", f.mLoadTime) + " s\n";
    }
    return text;
}

void tStatsOverlay::fAppendTail(std::string& text, tHeap& heap, const std::string& buildInfo,
                                const tResourceDepot& depot, const tFuiSystem& ui)
{
    if (gStatsMainMemPooled)
    {
        // The heap writes into a fixed text, so its report never allocates.
        tFixedStringN<cStatsTextSize> pooled;
        heap.fDumpUsage(pooled);
        text += pooled.fView();
    }
    text += buildInfo;
    depot.fDescribeLoading(text);
    // Four short lines: a small fixed text holds them without allocating.
    tFixedStringN<512> fui;
    ui.fReportMemory(fui);
    text += fui.fView();
    // The limit is applied last, over everything appended, and leaves one byte of cStatsTextSize
    // free. An overlong text loses its end, so the build information and the lines after it go
    // before the figures do.
    if (text.size() > cStatsTextSize - 1)
    {
        text.resize(cStatsTextSize - 1);
    }
}

std::string tStatsOverlay::fWarningText(const tGrowableArray<tWarningEntry>& warnings)
{
    std::string text;
    // Entries are taken from index 0, so with six warnings the sixth isn't shown until an earlier
    // one leaves the array.
    const u32 shown = warnings.fCount() < cShownWarnings ? warnings.fCount() : cShownWarnings;
    for (u32 i = 0; i < shown; ++i)
    {
        const tWarningEntry& entry = warnings[i];
        text += entry.mText;
        if (entry.mRepeat > 1)
        {
            text += "(SPAM x" + std::to_string(entry.mRepeat) + ")";
        }
        text += "\n";
    }
    return text;
}

f32 tStatsOverlay::fOverlayX(f32 safeAreaLeft, bool devMenuOpen)
{
    // With a safe area starting at 10 and the default position of 20 the result is 30, or 330
    // while the dev menu is open.
    return safeAreaLeft + gStatsPositionX.mValue + (devMenuOpen ? cDevMenuShift : 0.0f);
}

f32 tStatsOverlay::fOverlayY(f32 screenHeight, f32 panelHeight, f32 textHeight)
{
    // Panel and text are centred as one block: 720 - 100 - 200 leaves 420, so the top is at 210. A
    // block taller than the screen gives a negative top and overhangs equally at both ends.
    return (screenHeight - panelHeight - textHeight) * 0.5f;
}

f32 tStatsOverlay::fWarningX()
{
    return gWarnPositionX.mValue;
}

f32 tStatsOverlay::fWarningY(f32 textHeight)
{
    // The variable holds the bottom edge, so the block grows upwards as lines are added: 666 - 66
    // puts the top at 600.
    return gWarnPositionY.mValue - textHeight;
}
} // namespace Ekr
