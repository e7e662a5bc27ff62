// The layer polygon pass held against the navigation library's own on every layer of every tier
// of every sample level's navigation, as the build baked it.

#include "engine/app/tProjectFile.hpp"
#include "engine/nav/mesh/NavMeshLayerPolygons_test.hpp"
#include "engine/nav/mesh/tNavMeshManager.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/resource/lip/tPinList.hpp"
#include "engine/scene/files/tNavMeshEntityDef.hpp"
#include "engine/scene/files/tSceneGraphFile.hpp"
#include "lipwriter/ImageWriter.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace Ekr::Pathfinding
{
namespace
{
// Loads the sample project, gathers the navigation files below the levels folder and takes them
// one at a time through an in-place load. Each navigation definition in a file passes through the
// shared mesh manager into a stored set, which is then compared. The project and the manager are
// process-wide instances, so the order of load, compare, free and reset matters.
std::string fReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace

TEST(SampleLevelPolygons, EveryBakedLayerMakesTheLibrarysPolygons)
{
    ASSERT_TRUE(tProjectFile::fInstance().fLoad(fReadBytes(GAV_SAMPLE_PROJECT)));
    std::vector<std::string> files;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(std::string(GAV_SAMPLE_DATA_ROOT) + "/levels"))
    {
        const std::string name = entry.path().filename().string();
        // The suffix has 9 characters, so "a_nav.ekrb" (10) is compared from index 1. The size
        // test comes first because a shorter name would wrap the unsigned subtraction.
        if (entry.is_regular_file() && name.size() > 9 && name.compare(name.size() - 9, 9, "_nav.ekrb") == 0)
        {
            files.push_back(entry.path().string());
        }
    }
    // Directory iteration has no specified order; sorting gives each run the same sequence.
    std::sort(files.begin(), files.end());
    // The dev level, the range, the skirmish and the proving fields.
    EXPECT_GE(files.size(), 10u);
    tNavMeshManager& manager = tNavMeshManager::fInstance();
    for (const std::string& file : files)
    {
        SCOPED_TRACE(file);
        const std::string bytes = fReadBytes(file);
        lip::OwnedImage image(std::vector<u8>(bytes.begin(), bytes.end()));
        tPinList pins;
        ASSERT_EQ(fLoadInPlaceFile(image.fData(), image.fSize(), lip::cSceneGraphFileType, pins),
                  lip::tLoadResult::cOk);
        // The scene is a view into the image's own buffer, so it is valid only while the image
        // lives.
        auto* scene = reinterpret_cast<lip::tSceneGraphFile*>(image.fData());
        u32 layers = 0;
        for (u32 i = 0; i < scene->mObjects.fCount(); ++i)
        {
            const lip::tNavMeshEntityDef* def = fAsNavMeshEntityDef(*scene->mObjects[i].get());
            if (def == nullptr)
            {
                continue;
            }
            ASSERT_TRUE(fAddNavMeshSet(*def));
            tNavMeshStoredSet set;
            ASSERT_TRUE(fStoreToEntityDef(manager, set));
            layers += fCompareStoredLayerPolygons(set, manager);
            // Emptied before the next definition is added, as the manager outlives this loop.
            manager.fFreeTiers();
        }
        fUnloadInPlaceFile(scene->base, pins);
        // A file without navigation definitions would otherwise pass with nothing compared.
        EXPECT_GT(layers, 0u) << "no layer to compare";
    }
    tProjectFile::fInstance().fReset();
}
} // namespace Ekr::Pathfinding
