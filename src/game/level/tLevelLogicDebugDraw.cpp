// The level's debug drawing: its vehicle launch points and the paths its units walk.

#include "game/level/tLevelLogic.hpp"
#include "game/level/services/tLevelServices.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/scene/render/tDebugDraw.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tPathEntity.hpp"

#include <algorithm>
#include <vector>

namespace Gav
{
using namespace Ekr;

namespace
{
// Draws two debug overlays, each behind its own dev variable and off by default. One shows the
// vehicle launch points as boxes and picks out the one nearest to the radial menu; the other walks
// the waypoint graph from the path starts and draws spheres and links. Both return early when
// there is no debug draw instance or their switch is off. The path colours come from dev variables
// read on each call, so a changed value shows at the next draw.
tDevVarS32 gRenderLaunchPoints("Gameplay_LaunchBox_RenderPoints", 0);
tDevVarBool gRenderPaths("Debug_Paths_Render", false);

const char* const cColourNames[4] = {"R", "G", "B", "A"};
constexpr f32 cColourMin[4] = {0.0f, 0.0f, 0.0f, 0.0f};
constexpr f32 cColourMax[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr f32 cSphereColour[4] = {1.0f, 0.54f, 0.24f, 0.1f};
constexpr f32 cInaccessibleColour[4] = {1.0f, 0.1f, 0.1f, 0.1f};
constexpr f32 cLineColour[4] = {0.24f, 0.7f, 1.0f, 0.5f};
tDevVarVector4 gPathSphereColour("Debug_Paths_SphereColor", cSphereColour, cColourMin, cColourMax, 2,
                                 cColourNames);
tDevVarVector4 gPathInaccessibleColour("Debug_Paths_InaccessibleColor", cInaccessibleColour, cColourMin,
                                       cColourMax, 2, cColourNames);
tDevVarVector4 gPathLineColour("Debug_Paths_LineColor", cLineColour, cColourMin, cColourMax, 2, cColourNames);

const Math::tVec4f cLaunchPointColour(1.0f, 0.0f, 0.0f, 0.3f);
const Math::tVec4f cNearestLaunchPointColour(0.0f, 1.0f, 0.0f, 0.3f);
const Math::tVec4f cProjectedPointColour(1.0f, 1.0f, 0.8f, 1.0f);
constexpr f32 cProjectedPointRadius = 0.5f;
constexpr f32 cWaypointRadius = 0.5f;

Math::tVec4f fColour(const tDevVarVector4& variable)
{
    return Math::tVec4f(variable.mValue[0], variable.mValue[1], variable.mValue[2], variable.mValue[3]);
}

// A launch point is the cube (-1..1) under its object-to-world matrix.
Math::tObbf fLaunchBox(const tEntity& point)
{
    return Math::tObbf(Math::tAabbf(Math::tVec3f(-1.0f), Math::tVec3f(1.0f)), point.fGetMatrix());
}
} // namespace

void tLevelLogic::fDrawLaunchPoints() const
{
    tDebugDraw* draw = tDebugDraw::fInstance();
    if (draw == nullptr || gRenderLaunchPoints.fValue() == 0 || mGameMode.fIsFrontEnd())
    {
        return;
    }
    tLevelServices& host = tLevelServices::fGet();
    // Stays null when the host gives no radial menu position; every box is then red and no sphere
    // is drawn.
    tEntity* nearest = nullptr;
    Math::tVec3f projected(0.0f);
    Math::tVec3f reference(0.0f);
    if (host.fRadialMenuPosition(reference))
    {
        const s32 team = host.fPrimaryPlayerTeam();
        // The search also fills projected, which is read below only when a point was found.
        nearest = fNearestLaunchPoint(team, reference, nullptr, &projected);
    }
    for (u32 i = 0; i < mVehicleLaunchPoints.fCount(); ++i)
    {
        const tEntity* point = mVehicleLaunchPoints[i].fGetRawPtr();
        draw->fAddShapeRenderable(fLaunchBox(*point),
                                  point == nearest ? cNearestLaunchPointColour : cLaunchPointColour);
    }
    if (nearest != nullptr)
    {
        draw->fAddSphere(Math::tSpheref(projected, cProjectedPointRadius), cProjectedPointColour);
    }
}

// Walks the graph depth first with an explicit stack. With A linked to B and B back to A: A is
// drawn with line A-B and pushes B, B is drawn with line B-A and pushes A, and the second A is
// skipped, which empties the stack.
void tLevelLogic::fDrawPaths() const
{
    tDebugDraw* draw = tDebugDraw::fInstance();
    if (draw == nullptr || !gRenderPaths)
    {
        return;
    }
    // Paths share waypoints and may loop: each waypoint and its links are drawn once.
    std::vector<const tPathEntity*> drawn;
    std::vector<const tPathEntity*> pending;
    for (const tPathKind kind : {cPathStart, cExitGenStart, cTrenchStart})
    {
        for (u32 i = 0; i < mPathStarts[kind].fCount(); ++i)
        {
            pending.push_back(fPathStart(kind, i));
        }
    }
    // No waypoint is marked inaccessible until waypoints carry their own data (drawn then in
    // Debug_Paths_InaccessibleColor).
    const Math::tVec4f sphereColour = fColour(gPathSphereColour);
    const Math::tVec4f lineColour = fColour(gPathLineColour);
    while (!pending.empty())
    {
        const tPathEntity* point = pending.back();
        pending.pop_back();
        // The test is made on popping, not on pushing, so a waypoint may wait in pending several
        // times. Without it a loop would never end.
        if (std::find(drawn.begin(), drawn.end(), point) != drawn.end())
        {
            continue;
        }
        drawn.push_back(point);
        draw->fAddSphere(Math::tSpheref(point->fGetPosition(), cWaypointRadius), sphereColour);
        for (u32 n = 0; n < point->fNextPointCount(); ++n)
        {
            if (const tPathEntity* next = point->fNextPoint(n))
            {
                // The line is drawn even if next was drawn before, so that no link is lost where
                // paths merge.
                draw->fAddLine(point->fGetPosition(), next->fGetPosition(), lineColour);
                pending.push_back(next);
            }
        }
    }
}
} // namespace Gav
