/*
 * Bakes a level's navigation mesh offline by running the engine's own spawning, gathering and
 * building code on a compiled scene. Project settings come first, as they give the numbers of the
 * flag and enumeration that the gathering looks for. The level image is then loaded in place, its
 * objects are spawned into a temporary scene graph, and the ground is gathered from that graph.
 * The gathered geometry fixes the box to build, and the stored result is written out as a new
 * scene image. The project file and the navigation manager are process-wide instances, so a bake
 * replaces the loaded project and uses the manager's tiers while it runs.
 */
#include "navbake/NavMeshBaker.hpp"

#include "engine/app/tApplication.hpp"
#include "engine/app/tProjectFile.hpp"
#include "engine/nav/mesh/tNavMeshBuilder.hpp"
#include "engine/nav/mesh/tNavMeshManager.hpp"
#include "engine/nav/mesh/tNavMeshTileSet.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/resource/lip/tPinList.hpp"
#include "engine/scene/files/tSceneGraphFile.hpp"
#include "engine/scene/files/tSceneRefEntity.hpp"
#include "engine/scene/shapes/tSceneNavMeshInput.hpp"
#include "engine/scene/shapes/tShapeEntityDef.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/scene/world/tSpawnContext.hpp"
#include "lipwriter/ImageWriter.hpp"
#include "navbake/NavMeshSceneImage.hpp"

#include <algorithm>
#include <cstring>

namespace Ekr::Tools
{
const char* const cNavBakeHelp =
    "The source is a compiled level scene (.ekrb). Its objects spawn as the game spawns them, but\n"
    "for the scene files it places, which are not read: the level's own ground counts. Entities\n"
    "tagged with the project's \"Ground\" flag (or below one that is) are walked on; values of the\n"
    "project's \"NavMeshModifier\" enumeration make an entity solid, a carve or a slow volume.\n"
    "The three tiers take the project's navigation settings and cover the box of what was\n"
    "gathered. The output is a scene file of one navigation-mesh definition, for the level to\n"
    "place.\n";

namespace
{
// The names the gathering needs, as the project numbers them.
bool fInputNames(const tProjectFile& project, tSceneNavMeshInput::tNames& names, std::string& error)
{
    for (const tNamedKey& flag : project.GameFlags)
    {
        if (flag.Name == "Ground")
        {
            // The remainder brings the key into 0 to 31: a key of 37 gives 5. It can't be
            // negative, so a negative value after the loop means that no flag matched.
            names.mGroundFlag = static_cast<s32>(flag.Key % 32u);
            break;
        }
    }
    if (names.mGroundFlag < 0)
    {
        error = "the project names no game flag \"Ground\"";
        return false;
    }
    u32 key = 0;
    const tEnumeratedType* modifier = project.fFindEnumeratedType("NavMeshModifier", &key);
    if (modifier == nullptr)
    {
        error = "the project names no game enumeration \"NavMeshModifier\"";
        return false;
    }
    // The enumeration is identified by the key the lookup wrote, its values by their index within
    // it.
    names.mModifierEnum = static_cast<s32>(key);
    names.mSolid = modifier->fValueIndexByName("NavMeshSolid");
    names.mCarve = modifier->fValueIndexByName("NavMeshCarve");
    names.mSlow = modifier->fValueIndexByName("NavMeshSlow");
    return true;
}

// The box of everything gathered, carve and slow volumes included.
Math::tAabbf fGatheredBox(const Pathfinding::tNavMeshInput& input)
{
    // The box starts inside out, so the first corner replaces both bounds: with x = 2, min(1e30,
    // 2) and max(-1e30, 2) both give 2. With no triangles it stays inside out, which is why the
    // caller checks for ground before asking for it.
    Math::tAabbf box(Math::tVec3f(1e30f, 1e30f, 1e30f), Math::tVec3f(-1e30f, -1e30f, -1e30f));
    const auto add = [&box](const Math::tTrianglef& triangle)
    {
        for (const Math::tVec3f& corner : {triangle.mA, triangle.mB, triangle.mC})
        {
            box.mMin = Math::tVec3f(std::min(box.mMin.x, corner.x), std::min(box.mMin.y, corner.y),
                                    std::min(box.mMin.z, corner.z));
            box.mMax = Math::tVec3f(std::max(box.mMax.x, corner.x), std::max(box.mMax.y, corner.y),
                                    std::max(box.mMax.z, corner.z));
        }
    };
    std::for_each(input.mTriangles.begin(), input.mTriangles.end(), add);
    for (const auto* volumes : {&input.mCarve, &input.mSlow})
    {
        for (const Pathfinding::tNavMeshVolume& volume : *volumes)
        {
            std::for_each(volume.mTriangles.begin(), volume.mTriangles.end(), add);
        }
    }
    return box;
}
} // namespace

// Returns true only once the image has been written; on failure the image is left as it was and
// the error says which stage stopped.
bool fBakeNavMesh(std::string_view projectXml, std::string_view levelImage, std::vector<u8>& image,
                  std::string& error)
{
    // The ground is read from the level's shape entities: their records must be known to the
    // loader whatever else this program links.
    fRegisterShapeEntityDef();
    tProjectFile& project = tProjectFile::fInstance();
    project.fReset();
    if (!project.fLoad(projectXml))
    {
        error = "the project file is not a project settings document";
        return false;
    }
    tSceneNavMeshInput::tNames names;
    if (!fInputNames(project, names, error))
    {
        return false;
    }

    // Every kind the level holds must be known to load it, whatever else the linker kept.
    fRegisterStoredRecordClasses();
    // Loading in place works on the bytes themselves, so the read-only view is copied into a
    // buffer owned here. The scene file below is a reference into that buffer and is valid only as
    // long as it.
    lip::OwnedImage level(std::vector<u8>(levelImage.begin(), levelImage.end()));
    tPinList pins;
    if (fLoadInPlaceFile(level.fData(), level.fSize(), lip::cSceneGraphFileType, pins) !=
        lip::tLoadResult::cOk)
    {
        error = "the source is no compiled scene this build can load";
        return false;
    }
    auto& file = *reinterpret_cast<lip::tSceneGraphFile*>(level.fData());

    bool built = false;
    {
        // The inner block drops this reference to the scene graph before the level image, which
        // holds the definitions its entities were spawned from, is unloaded.
        const tRefCounterPtr<tSceneGraph> scene(new tSceneGraph());
        const tSpawnContext context;
        for (u32 i = 0; i < file.mObjects.fCount(); ++i)
        {
            const lip::tEntityDef* def = file.mObjects[i].get();
            // Empty entries and references to other scene files are passed over; everything else
            // spawns under the root entity.
            if (def != nullptr && fAsSceneRefEntityDef(*def) == nullptr)
            {
                fSpawn(*def, tSpawnRequest{&scene->fRootEntity(), &context, nullptr});
            }
        }
        // Entities join the scene graph's spatial sets on its next tick.
        scene->fTick(1.f / 30.f);

        tSceneNavMeshInput input(*scene, names);
        Pathfinding::tNavMeshInput gathered;
        // This gather serves the emptiness test and the box; the builder is handed the input
        // object itself, not this result. Carve or slow volumes alone don't count as ground.
        if (!input.fGather(gathered) || gathered.mTriangles.empty())
        {
            error = "the level holds no ground: nothing is tagged \"Ground\" or solid";
        }
        else
        {
            const Math::tAabbf box = fGatheredBox(gathered);
            Pathfinding::tNavMeshBuilder builder;
            std::vector<Math::tTrianglef> extra;
            std::vector<Pathfinding::tNavMeshVolume> carve, slow;
            Pathfinding::tNavMeshStoredSet set;
            // The store reads the tiers from the shared manager, so it must follow a successful
            // build; the short circuit skips it otherwise. The three lists go in empty, the
            // level's geometry coming through the input.
            if (!builder.fBuild(box.mMin, box.mMax, &input, extra, carve, slow) ||
                !Pathfinding::fStoreToEntityDef(Pathfinding::tNavMeshManager::fInstance(), set))
            {
                error = "the navigation build failed";
            }
            else
            {
                image = fNavMeshSceneImage(set);
                built = true;
            }
            // The manager outlives this call, so its tiers are freed whether or not the build
            // worked, and only after the image has been made.
            Pathfinding::tNavMeshManager::fInstance().fFreeTiers();
        }
        scene->fClear();
    }
    // Reached with or without a mesh once the level has loaded. It takes the pins filled by the
    // load and must run while the level buffer still exists, since the file's base lies inside it.
    fUnloadInPlaceFile(file.base, pins);
    return built;
}
} // namespace Ekr::Tools
