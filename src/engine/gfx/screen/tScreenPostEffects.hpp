#pragma once

// The screen's side of the post effects: the manager the game sets, the scene-lighting values a
// level's environment hands over (kept until committed, then handed down to the manager), the
// debug views named on the viewports, the target each viewport's passes draw into, and the
// three stages of sequences run between the world's passes. Used from the main thread.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/math/tVector.hpp"
#include "engine/scene/render/tSceneLightingTarget.hpp"

namespace Ekr::Gfx
{
class tPostEffectManager;
class tRenderToTexture;
class tScreen;
class tViewport;

class tScreenPostEffects final : public tSceneLightingTarget
{
public:
    // The scene-lighting values last set and committed (the post effects read them once they
    // exist).
    struct tSceneLighting
    {
        Math::tVec4f mAmbientOcclusion{0.0f, 0.0f, 0.0f, 0.0f};
        f32 mBlurRadius = 0.0f;
        f32 mBlurSharpness = 0.0f;
        Math::tVec4f mFog[4] = {};
        Math::tVec4f mDepthOfField{0.0f, 0.0f, 0.0f, 0.0f};
        Math::tVec4f mToneMapping{0.0f, 0.0f, 0.0f, 0.0f};
        Math::tVec3f mExposure{0.0f, 0.0f, 0.0f};
    };

    explicit tScreenPostEffects(tScreen& screen) noexcept;
    ~tScreenPostEffects() override;
    tScreenPostEffects(const tScreenPostEffects&) = delete;
    tScreenPostEffects& operator=(const tScreenPostEffects&) = delete;

    // Holds the manager (or none), makes its targets when there is a back buffer, and has the
    // shadow filters made again by it.
    void fSetManager(tPostEffectManager* manager);
    tPostEffectManager* fManager() const noexcept { return mManager.fGetRawPtr(); }
    // Lets go of the manager (the screen's shutdown) without touching the shadow filters.
    void fDropManager() noexcept;
    // "Renderer_Settings_RenderPostEffects", and the game's settings allow them: the stages and
    // the choice of targets. Off, the world is drawn straight into the screen's targets.
    static bool fEnabled() noexcept;
    // The game's graphics settings (their post-effect level "Off" allows none); allowed at first.
    static void fSetAllowed(bool allowed) noexcept;

    // With "Renderer_Debug_GBufferDebugDisplay" at 1 to 13, names every viewport's sequence
    // after that debug view (other values leave the names); run before every stage.
    void fApplyDebugView();
    // The post-effect stage of every drawn viewport whose sequence has passes in it.
    void fRunStage(u32 stage);
    // The first and last drawn viewports whose sequence has passes in the stage; -1 for none.
    void fFindStageRange(u32 stage, s32& first, s32& last) const;
    // The target the viewport's alpha passes draw into: its sequence's, else the scene set.
    tRenderToTexture* fStageTarget(const tViewport& viewport) const;
    // The target the viewport's light pass writes: the manager's scene target, where its sequence
    // reads the lit scene; a viewport naming no sequence of the manager is lit in the scene set.
    tRenderToTexture* fLightingTarget(const tViewport& viewport) const;

    // Scene lighting ------------------------------------------------------------------------------
    void fSetAmbientOcclusion(const Math::tVec4f& parameters, f32 blurRadius, f32 blurSharpness) override;
    void fSetFog(const Math::tVec4f (&fog)[4]) override;
    void fSetDepthOfField(const Math::tVec4f& focus) override;
    void fSetToneMapping(const Math::tVec4f& toneMap, const Math::tVec3f& exposure) override;
    void fCommitLighting() override;
    void fCommitLightingAlt() override;
    const tSceneLighting& fPendingLighting() const noexcept { return mPendingLighting; }
    const tSceneLighting& fSceneLighting() const noexcept { return mSceneLighting; }
    const tSceneLighting& fSpawnedSceneLighting() const noexcept { return mSpawnedSceneLighting; }

private:
    tScreen& mScreen;
    tRefCounterPtr<tPostEffectManager> mManager;
    tSceneLighting mPendingLighting;
    tSceneLighting mSceneLighting;
    tSceneLighting mSpawnedSceneLighting;
};
} // namespace Ekr::Gfx
