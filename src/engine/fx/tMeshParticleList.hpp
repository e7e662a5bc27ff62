#pragma once

// The particle list of a particle system whose definition names a loaded mesh: every particle
// is shown by an entity of that mesh, spawned below the system, which the list places, turns,
// scales and tints at every frame preparation. The records carry what a quad particle does plus
// the entity, the third size, the spin angle and scale, and the axis, forward and drift vectors.
// Mesh lists never sort; ghosts are not capped by index width.

#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/fx/tParticleList.hpp"
#include "engine/scene/world/tEntity.hpp"

namespace Ekr::Effects
{
struct tMeshParticle : tParticle
{
    tRefCounterPtr<tEntity> mEntity;
    f32 mAngle = 0.0f;
    Math::tVec3f mScale{1.0f, 1.0f, 1.0f};
    Math::tVec3f mAxis{0.0f, 1.0f, 0.0f};
    Math::tVec3f mForward{0.0f, 0.0f, 1.0f};
    Math::tVec3f mDrift{0.0f, 0.0f, 0.0f};
};

class tMeshParticleList final : public tParticleList
{
public:
    // The mesh's scene file, which every particle's entity is spawned from.
    explicit tMeshParticleList(const tFilePathPtr& mesh) noexcept : mMesh(mesh) {}
    ~tMeshParticleList() override;

    u32 fParticleCount() const override { return mMain.fCount(); }
    u32 fGhostCount() const override { return mGhosts.fCount(); }
    u32 fTotalCount() const override { return mMain.fCount() + mGhosts.fCount(); }
    void fBeginFrame(Gfx::tRenderableEntity& owner, u32 toEmit, Gfx::tMaterial* material) override;
    void fClear() override;
    void fKillExpiring(f32 time) override;
    void fKillShorterThan(f32 time) override;
    void fEmit(const tParticleFrameContext& context, u32 count) override;
    void fUpdate(const tParticleFrameContext& context) override;
    void fSpawnGhosts(f32 lifetimeFactor, f32 frequency, f32 elapsed) override;
    // Gives every particle without an entity one (a particle whose mesh gives none is skipped
    // and tried again next time), places and tints them all, then deletes the entities of the
    // particles removed since.
    void fPostUpdate(f32 dt, Gfx::tRenderableEntity& owner, bool localSpace) override;
    // The tint a particle's entities take from its colour: times the scene's flat particle
    // colour when "Renderer_MeshParticles_ApplyParticleColor" is on.
    static Math::tVec4f fTintOf(const Math::tVec4f& colour) noexcept;

    tGrowableArray<tMeshParticle>& fMain() noexcept { return mMain; }
    tGrowableArray<tMeshParticle>& fGhosts() noexcept { return mGhosts; }
    const tFilePathPtr& fMesh() const noexcept { return mMesh; }
    void fSetMainLimit(u32 limit) noexcept { mMainLimit = limit < cMaxParticles ? limit : cMaxParticles; }

private:
    void fUpdateArray(tGrowableArray<tMeshParticle>& particles, const tParticleFrameContext& context,
                      bool move);
    void fRemove(tGrowableArray<tMeshParticle>& particles, u32 index);
    void fPlace(tMeshParticle& particle, f32 dt, Gfx::tRenderableEntity& owner, bool localSpace);

    tFilePathPtr mMesh;
    tGrowableArray<tMeshParticle> mMain;
    tGrowableArray<tMeshParticle> mGhosts;
    tGrowableArray<u32> mDead;
    // Entities of removed particles, deleted at the next placement on the main thread.
    tGrowableArray<tRefCounterPtr<tEntity>> mReleased;
    u32 mMainLimit = 0;
};
} // namespace Ekr::Effects
