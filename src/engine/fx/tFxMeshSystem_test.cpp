// A mesh system's mesh loads in the background: emission waits for it and never blocks.

#include "engine/fx/tFxMeshSystem.hpp"

#include "engine/base/files/tTempFolder_test.hpp"
#include "engine/resource/depot/tFolderResourceProvider.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"
#include "engine/scene/files/SceneDepot.hpp"
#include "engine/scene/files/tSceneGraphFile.hpp"
#include "lipwriter/ImageWriter.hpp"

#include <gtest/gtest.h>

#include <string>

namespace Ekr::Effects
{
namespace
{
u32 gSpawns = 0;

// Scene files "spawn" as plain entities, attached at once, counted.
tEntity* fSpawnCounted(tEntity& parent, const tFilePathPtr&)
{
    ++gSpawns;
    tRefCounterPtr<tEntity> entity(new tEntity);
    entity->fAttachAndSpawn(&parent);
    return entity.fGetRawPtr();
}

class FxMeshSystemMesh : public ::testing::Test, public tTempFolder
{
protected:
    FxMeshSystemMesh()
    {
        mProvider = new tFolderResourceProvider([](std::function<void()>) {});
        mProvider->fSetRoot(tFilePathPtr("data"));
        mDepot.fAddProvider(tResourceProviderPtr(mProvider.fGetRawPtr()));
        fSetSceneDepot(&mDepot);
        tEntity::tSceneFileSpawning spawning;
        spawning.mSpawnChildImmediate = &fSpawnCounted;
        tEntity::fSetSceneFileSpawning(spawning);
        gSpawns = 0;
    }
    ~FxMeshSystemMesh() override
    {
        tEntity::fSetSceneFileSpawning({});
        fSetSceneDepot(nullptr);
    }

    tRefCounterPtr<tFolderResourceProvider> mProvider;
    tResourceDepot mDepot;
};

TEST_F(FxMeshSystemMesh, ParticlesWaitForTheMeshToLoad)
{
    lip::ImageWriter writer;
    writer.fRoot<lip::tSceneGraphFile>();
    writer.fFileHeader(Rtti::FixedId::tSceneGraphFile, lip::cSceneGraphFileVersion);
    const std::vector<u8> image = writer.fFinish();
    fWriteRaw("data/fx/rock.ekrb", std::string(image.begin(), image.end()));

    const tRefCounterPtr<tFxMeshSystem> system(new tFxMeshSystem());
    system->fSetEmitterType(tEmitterShape::cSphere);
    system->fSetMesh(tFilePathPtr("fx\\rock.ekrml"));
    const tResourcePtr mesh = system->fMesh();
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->fGetPath(), tFilePathPtr("data\\fx\\rock.ekrb")) << "the compiled scene";
    ASSERT_FALSE(mesh->fIsLoaded()) << "asked to load, not waited for";
    // Two particles are due: none is made while the mesh loads, and nothing waits for it.
    system->mCarry = 2.0f;
    system->fEmit(0.0f);
    EXPECT_EQ(gSpawns, 0u);
    EXPECT_EQ(system->fLive().fCount(), 0u);
    EXPECT_FALSE(mesh->fIsLoaded());

    mesh->fBlockUntilLoaded();
    ASSERT_TRUE(mesh->fIsLoaded());
    system->mCarry = 2.0f;
    system->fEmit(0.0f);
    EXPECT_EQ(gSpawns, 2u);
    EXPECT_EQ(system->fLive().fCount(), 2u);

    // Without a depot, or with no path, nothing is held.
    system->fSetMesh(tFilePathPtr());
    EXPECT_FALSE(system->fMesh());
    fSetSceneDepot(nullptr);
    system->fSetMesh(tFilePathPtr("fx\\rock.ekrml"));
    EXPECT_FALSE(system->fMesh());
    system->fClearChildren();
}
} // namespace
} // namespace Ekr::Effects
