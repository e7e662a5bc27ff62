#include "engine/app/tStatsOverlay.hpp"

#include "engine/app/tGameAppBase.hpp"
#include "engine/base/devvars/tDevVar.hpp"

namespace Ekr
{
namespace
{
tDevVarBool gStatsRender("Debug_Stats_Render", false);
tDevVarFloat gStatsPositionX("Debug_Stats_PositionX", 20.0f, 0.0f, 1280.0f);
tDevVarFloat gWarnPositionX("Debug_Warn_PositionX", 400.0f, 0.0f, 1280.0f);
tDevVarFloat gWarnPositionY("Debug_Warn_PositionY", 666.0f, 0.0f, 720.0f);
tDevVarBool gDumpSceneGraphs("Debug_Memory_DumpSceneGraphs", false);
tDevVarBool gDumpMeshesAndTextures("Debug_Memory_DumpMeshesAndTextures", false);
tDevVarBool gDumpAnims("Debug_Memory_DumpAnims", false);
tDevVarBool gDumpResources("Debug_Memory_DumpResources", false);
} // namespace

void tStatsOverlay::fResetOneShots()
{
    for (tDevVarBool* request : {&gDumpSceneGraphs, &gDumpMeshesAndTextures, &gDumpAnims})
    {
        if (*request || gDumpResources)
        {
            request->mValue = 0;
        }
    }
    gDumpResources.mValue = 0;
}

bool tStatsOverlay::fVisible(bool capturing)
{
    return gStatsRender && !capturing;
}

std::string tStatsOverlay::fWarningText(const tGrowableArray<tWarningEntry>& warnings)
{
    std::string text;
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
    return safeAreaLeft + gStatsPositionX.mValue + (devMenuOpen ? cDevMenuShift : 0.0f);
}

f32 tStatsOverlay::fOverlayY(f32 screenHeight, f32 panelHeight, f32 textHeight)
{
    return (screenHeight - panelHeight - textHeight) * 0.5f;
}

f32 tStatsOverlay::fWarningX()
{
    return gWarnPositionX.mValue;
}

f32 tStatsOverlay::fWarningY(f32 textHeight)
{
    return gWarnPositionY.mValue - textHeight;
}
} // namespace Ekr
