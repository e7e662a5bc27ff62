#pragma once

// What the screen asks of the post-effect manager: named sequences, each with passes for the
// three stages of a frame (before lighting, before the alpha passes, after them), the target a
// sequence renders the scene into, its ambient-occlusion target, the shadow-filter sequences
// of the shadow layers, and notice of a size change. The game sets one on the screen; without
// one the stages do nothing and every pass draws into the screen's scene target set.
//
// The manager's pass builders make the passes of its sequences: each makes a pass material over
// the manager's post-effect material file, fills its inputs and parameters, and appends it with
// the target set it writes to a pass list. A builder that returns a pass returns the address of
// the new record, valid until the list grows; callers that keep a pass keep its material.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/gfx/posteffects/tPostEffectPassList.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/math/tRect.hpp"
#include "engine/math/tVector.hpp"

#include <unordered_map>
#include <vector>

namespace Ekr
{
class tDevice;
class tResource;
} // namespace Ekr

namespace Ekr::Gfx
{
class tRenderToTexture;
class tScreen;
class tViewport;
class tCamera;

// A named sequence: a pass list per stage, the set the screen draws the transparent objects
// into, and the set over the screen's colour target its last pass writes.
class tPostEffectSequence : public tRefCounter
{
public:
    tStringPtr mName;
    tPostEffectPassList mPassLists[3];
    tRenderToTexture::tPtr mStageTarget;
    tRenderToTexture::tPtr mOutputTarget;
};
using tPostEffectSequencePtr = tRefCounterPtr<tPostEffectSequence>;

// What a sequence is built with: which effects, and their parameters.
struct tPostEffectSettings
{
    u32 mAmbientOcclusion = 0;
    u32 mFog = 0;
    u32 mDepthOfField = 0;
    u32 mHdr = 0;
    u32 mFxaa = 0;
    // The bloom's levels with the tone map (0 to 4, the half-size level first; the four levels
    // when 4 or more): fewer levels blur a narrower glow over fewer passes, and without a level
    // the tone map adds no bloom.
    u32 mBloomLevels = 4;
    Math::tVec4f mAoParams{0, 0, 0, 0};
    Math::tVec4f mAoBlurParams{0, 0, 0, 0};
    Math::tVec4f mFogColor{0, 0, 0, 0};
    Math::tVec4f mFogParams{0, 0, 0, 0};
    Math::tVec4f mVerticalFogColor{0, 0, 0, 0};
    Math::tVec4f mVerticalFogParams{0, 0, 0, 0};
    Math::tVec4f mDofParams{0, 0, 0, 0};
    Math::tVec4f mHdrParams{0, 0, 0, 0};
    Math::tVec4f mToneMapParams{0, 0, 0, 0};
};

// What the deferred renderer's debug views show: the G-buffer, the two shadow maps, the depth
// and the set the views' last pass writes (any may be null).
struct tDebugViewSources
{
    tRenderToTexture* mGBuffer = nullptr;
    tRenderToTexture* mShadowMaps[2] = {nullptr, nullptr};
    tRenderToTexture* mDepth = nullptr;
    tRenderToTexture* mOutput = nullptr;
};

// Where a sequence's fog (0) and depth-of-field (1) pass materials are handed back.
using tPostEffectHandles = tGrowableArray<tPostEffectMaterialPtr>[2];

class tPostEffectManager : public tRefCounter
{
public:
    enum : u32
    {
        cPreLightingStage = 0,
        cPreAlphaStage = 1,
        cPostAlphaStage = 2,
        cStageCount = 3,
    };
    // "cPreLightingSequence", "cPreAlphaSequence", "cPostAlphaSequence"; "Unknown" for others.
    static const char* fStageName(u32 stage) noexcept;

    // Whether the named sequence has passes in the stage.
    virtual bool fHasPasses(const tStringPtr& sequence, u32 stage) const;
    // Runs the stage of the viewport's sequence; `first` and `last` say whether the viewport is
    // the first and the last drawn one whose sequence has passes in the stage.
    // The base renders the stage's list of the viewport's sequence over its rectangle, the last
    // pass's target left bound unless the viewport is the last one.
    virtual void fRenderViewportStage(tScreen& screen, const tViewport& viewport, u32 stage, bool first,
                                      bool last);
    // The target the sequence renders the scene into; null when the manager has no sequence of
    // that name (the screen's scene target set then).
    virtual tRenderToTexture* fSequenceTarget(const tStringPtr& sequence) const;
    // The set over the first HDR target that the lit scene is drawn into; null before targets.
    virtual tRenderToTexture* fSceneTarget() const { return mHdrSceneTarget.fGetRawPtr(); }
    // The screen draws its world (the scene, its lighting and these post effects) once in this
    // many frames and keeps the picture between (1: every frame); the user interface is drawn
    // every frame. A moved camera draws the world at once.
    virtual u32 fWorldFrameInterval() const { return 1; }
    // The second ambient-occlusion set (the occlusion passes' result).
    virtual tRenderToTexture* fAmbientOcclusionTarget() const { return mAoTargets[1].fGetRawPtr(); }
    // Whether the named sequence's pre-lighting list holds the ambient-occlusion passes.
    virtual bool fUsesAmbientOcclusion(const tStringPtr& sequence) const;
    // Whether the named sequence's post-alpha list ends in a tone map.
    bool fUsesToneMap(const tStringPtr& sequence) const;
    // The filter sequence of a shadow layer over shadow sets 0 (the layers), 2 (the cascade's
    // depth) and 3 (a temporary); null for none. The base makes the layer's blur pass list: the
    // depth blurred across into set 3, then down into the layer.
    virtual tPostEffectPassListPtr fMakeShadowFilterSequence(tScreen& screen, u32 layer,
                                                             tRenderToTexture* const (&sets)[3]);
    // Renders a shadow layer's filter sequence with the screen camera over a window of the
    // target (normalised), every pass given the filter scale (`mBlurScale`) and the layer's
    // depth range (`mTransformMul`). Without `clears` the passes leave their targets' clears to
    // the caller (the screen clears only what earlier frames drew outside the window).
    virtual void fRenderShadowFilter(tScreen& screen, tPostEffectPassList& sequence,
                                     const Math::tRect& window, const Math::tVec2f& filterScale,
                                     const Math::tVec4f& depthRange, bool clears = true);
    virtual void fOnScreenResized(u32 width, u32 height)
    {
        (void)width;
        (void)height;
    }

    // The intermediate targets at the screen's size (all sequences are dropped first: the owner
    // builds its own again) and their release.
    virtual void fCreateTargets(tScreen& screen);
    virtual void fReleaseTargets();

    // Builds a named sequence from the settings and the caller's final passes (which read the
    // first display target and write the second); the fog and depth-of-field pass materials
    // are appended to `handles` when given. False, and nothing changed, for an empty or known
    // name or a sequence without passes.
    bool fCreateSequence(const tPostEffectSettings& settings, tPostEffectHandles* handles, tScreen& screen,
                         const tStringPtr& name, const tPostEffectPassList* finalPasses);
    void fClearSequences() { mSequences.clear(); }
    tPostEffectSequencePtr fRemoveSequence(const tStringPtr& name);
    const tPostEffectSequence* fFindSequence(const tStringPtr& name) const;
    u32 fSequenceCount() const noexcept { return static_cast<u32>(mSequences.size()); }
    // The pass materials of the named sequence's stages, appended (none for an unknown name).
    void fPassMaterials(const tStringPtr& sequence, std::vector<const tPostEffectMaterial*>& into) const;
    // Renders the stage of the named sequence (nothing for an unknown name).
    void fRenderStage(tScreen& screen, const tStringPtr& name, const Math::tRect& rect, u32 stage,
                      bool resolveLast, const tCamera* sceneCamera = nullptr);
    tRenderToTexture* fDisplayTarget(u32 i) const noexcept { return mDisplayTargets[i & 1].fGetRawPtr(); }
    tRenderToTexture* fHdrTarget(u32 i) const noexcept { return mHdrTargets[i & 1].fGetRawPtr(); }

    // The owner's nine parameter vectors (ambient occlusion to tone map) into the settings; the
    // enable flags are left alone. The base writes nothing.
    virtual void fGetParams(tPostEffectSettings& settings) const { (void)settings; }
    // The owner's sequences built again for the screen, and the scene's values handed down for
    // them (they reach the sequences at the next rebuild). The base does nothing.
    virtual void fRebuildSequences(tScreen& screen) { (void)screen; }
    virtual void fSetAmbientOcclusionParams(const Math::tVec4f& params, const Math::tVec4f& blurParams)
    {
        (void)params;
        (void)blurParams;
    }
    virtual void fSetFogParams(const Math::tVec4f& colour, const Math::tVec4f& params,
                               const Math::tVec4f& verticalColour, const Math::tVec4f& verticalParams)
    {
        (void)colour;
        (void)params;
        (void)verticalColour;
        (void)verticalParams;
    }
    virtual void fSetDofParams(const Math::tVec4f& params) { (void)params; }
    virtual void fSetHdrParams(const Math::tVec4f& hdrParams, const Math::tVec4f& toneMapParams)
    {
        (void)hdrParams;
        (void)toneMapParams;
    }

    // The deferred renderer's debug views as sequences (each only when its source exists; a
    // name already present is skipped): the G-buffer targets, the specular channels, every
    // shadow-map layer, linear depth, the light accumulation and the ambient occlusion.
    void fAddDebugViews(tScreen& screen);
    void fAddDebugViews(tScreen& screen, const tDebugViewSources& sources);
    // The name of debug view 1 to 13; null for other values.
    static const char* fDebugViewName(u32 view) noexcept;

    // The post-effect material file every pass material is made over (held by its owner).
    void fSetMaterialFile(tResource* file) noexcept { mMaterialFile = file; }
    tResource* fMaterialFile() const noexcept { return mMaterialFile; }
    // The render state of every pass batch: colour writes, no culling (a full-screen quad has
    // no back), no depth test or writes, no blending.
    const tRenderState& fRenderState() const noexcept { return mRenderState; }

    using tTarget = tRenderToTexture;
    using tSwizzle = Math::tVec4f[4];
    tPostEffectPass* fAddCopyPass(tPostEffectPassList& list, tTarget& source, tTarget& target,
                                  const Math::tVec4f& tint);
    tPostEffectPass* fAddCopyTargetPass(tPostEffectPassList& list, tTarget& source, u32 n, tTarget& target);
    tPostEffectPass* fAddSwizzleTargetPass(tPostEffectPassList& list, tTarget& source, u32 n, u32 layer,
                                           tTarget& target, const tSwizzle& swizzle);
    tPostEffectPass* fAddLinearDepthPass(tPostEffectPassList& list, tTarget& depth, tTarget& target);
    tPostEffectPass* fAddAddPass(tPostEffectPassList& list, tTarget& a, tTarget& b, tTarget& target);
    tPostEffectPass* fAddBlendPass(tPostEffectPassList& list, tTarget& a, tTarget& b, tTarget& target,
                                   const Math::tVec4f& weights);
    tPostEffectPass* fAddBlendSrc1AlphaPass(tPostEffectPassList& list, tTarget& a, tTarget& b,
                                            tTarget& target);
    tPostEffectPass* fAddBlendSrc1AlphaTexturePass(tPostEffectPassList& list, tTarget& a,
                                                   const tTextureReference& texture, u32 width, u32 height,
                                                   tTarget& target);
    tPostEffectPass* fAddDownsample2x2Pass(tPostEffectPassList& list, tTarget& source, tTarget& target);
    tPostEffectPass* fAddDownsample4x4Pass(tPostEffectPassList& list, tTarget& source, tTarget& target);
    // Horizontally into the temporary set, vertically back into the set; both materials are
    // appended to `materials` when given.
    void fAddGaussBlurPasses(tPostEffectPassList& list, tTarget& set, tTarget& temporary,
                             tGrowableArray<tPostEffectMaterialPtr>* materials);
    // Texture n of the source into slice m of the temporary set, then texture m of the temporary
    // set into slice k of the target (cleared first to 65504).
    void fAddLogGaussBlurPasses(tPostEffectPassList& list, tTarget& source, u32 n, tTarget& temporary, u32 m,
                                tTarget& target, u32 k);
    tPostEffectPass* fAddDofPass(tPostEffectPassList& list, tTarget& scene, tTarget& blurred, tTarget& depth,
                                 tTarget& target, const Math::tVec4f& params, const Math::tVec3f* saturation);
    // An overlay whose reference has no texture counts as none.
    tPostEffectPass* fAddDofOverlayPass(tPostEffectPassList& list, const tTextureReference& overlay,
                                        u32 width, u32 height, tTarget& scene, tTarget& blurred,
                                        tTarget& depth, tTarget& target, const Math::tVec4f& params,
                                        const Math::tVec3f* saturation);
    tPostEffectPass* fAddFogPass(tPostEffectPassList& list, tTarget& scene, tTarget& depth, tTarget& target,
                                 const Math::tVec4f& fogColor, const Math::tVec4f& fogParams,
                                 const Math::tVec4f& verticalColor, const Math::tVec4f& verticalParams);
    tPostEffectPass* fAddSaturationPass(tPostEffectPassList& list, tTarget& source, tTarget& target,
                                        const Math::tVec3f& colour);
    tPostEffectPass* fAddFilmGrainPass(tPostEffectPassList& list, tTarget& scene,
                                       const tTextureReference& grain, u32 width, u32 height,
                                       tTarget& target);
    tPostEffectPass* fAddTransformPass(tPostEffectPassList& list, tTarget& source, tTarget& target,
                                       const Math::tVec4f& add, const Math::tVec4f& multiply);
    tPostEffectPass* fAddHighPassPass(tPostEffectPassList& list, tTarget& source, tTarget& target,
                                      const Math::tVec4f& params);
    // The logarithm of the source's luminance at each target texel's centre, or with `fourByFour`
    // the mean of the logarithms at 4 x 4 points spread over the texel (the pass at four times
    // the size and a 4 x 4 downsample of it, in one pass).
    void fAddLuminancePass(tPostEffectPassList& list, tTarget& source, tTarget& target,
                           bool fourByFour = false);
    void fAddExponentialPass(tPostEffectPassList& list, tTarget& source, tTarget& target);
    tPostEffectPass* fAddFxaaPass(tPostEffectPassList& list, tTarget& source, tTarget& target);
    // The tone map of the scene and the bloom; without a bloom (null) the scene's alone, with a
    // shader that reads no bloom.
    void fAddToneMapPass(tPostEffectPassList& list, tTarget& scene, tTarget* bloom, tTarget& luminance,
                         tTarget& target, const Math::tVec4f& hdrParams, const Math::tVec4f& toneMapParams);
    // Four compute passes; the result is in the second set.
    void fAddAmbientOcclusionPasses(tPostEffectPassList& list, tTarget& depth, tTarget& first,
                                    tTarget& second, const Math::tVec4f& params,
                                    const Math::tVec4f& blurParams);
    // A film-grain pass's grain texture replaced (other kinds are left alone).
    static void fSetPassInput(tPostEffectMaterial& material, const tTextureReference& grain, u32 width,
                              u32 height);
    // The two log-space blur passes of a shadow layer as a list of their own, their batches
    // made over the device's quad.
    tPostEffectPassListPtr fCreateBlurPassList(tTarget& source, tTarget& temporary, tTarget& target,
                                               u32 index, tDevice& device);

    // Runs the passes of a list in order over a viewport rectangle (normalised; top, left,
    // bottom, right in the rectangle's fields), with the screen camera: each pass binds its
    // target's slice, clears it when asked, draws its quad and resolves the target, except the
    // last one when `resolveLast` is off (its target stays bound). Passes without a batch get
    // one made on the screen's device. Compute passes run only on devices with compute shaders.
    // Passes that read depth place its points with the scene camera (the screen camera without
    // one).
    // Without `clears` no pass clears its target.
    void fRender(tScreen& screen, tPostEffectPassList& list, const Math::tRect& rect, bool resolveLast,
                 const tCamera* sceneCamera = nullptr, bool clears = true);

protected:
    tPostEffectMaterialPtr fNewMaterial(u16 kind, u16 vertexShader = 0) const;
    // A material of the kind reading the source's texture 0 as gSource0.
    tPostEffectMaterialPtr fNewMaterial(u16 kind, tTarget& source) const;
    tPostEffectPass* fAppend(tPostEffectPassList& list, const tPostEffectMaterialPtr& material,
                             tTarget& target, const char* name, bool clearColour = false, u32 slice = 0);

    // The unordered-access views of the set's colour targets bound as a compute pass's outputs
    // in place of its render targets, the set made the screen's current one; null unbinds them.
    static constexpr u32 cMaxComputeOutputs = 4;
    static void fBindComputeOutputs(tScreen& screen, tRenderToTexture* target);

    void fBuildPasses(const tPostEffectSettings& settings, tPostEffectHandles* handles,
                      tPostEffectSequence& sequence, const tPostEffectPassList* finalPasses, tScreen& screen);
    void fFinishSequence(tPostEffectSequence& sequence, tScreen& screen);

    tResource* mMaterialFile = nullptr;
    tRenderToTexture::tPtr mDisplayTargets[2];
    tRenderToTexture::tPtr mHdrTargets[2];
    tRenderToTexture::tPtr mAoTargets[2];
    tRenderToTexture::tPtr mHdrSceneTarget;
    tGrowableArray<tRenderToTexture::tPtr> mBloomChainA;
    tGrowableArray<tRenderToTexture::tPtr> mBloomChainB;
    tGrowableArray<tRenderToTexture::tPtr> mLuminanceTargets;
    // By the name's intern id; the sequence keeps its name.
    std::unordered_map<u32, tPostEffectSequencePtr> mSequences;
    tRenderState mRenderState{
        tRenderState::cColorWrites | tRenderState::cFrontClockwise | tRenderState::cNoCulling, 0, 0x10, 0, 0};
};
using tPostEffectManagerPtr = tRefCounterPtr<tPostEffectManager>;
} // namespace Ekr::Gfx
