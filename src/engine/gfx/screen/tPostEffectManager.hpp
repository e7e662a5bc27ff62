#pragma once

// What the screen asks of the post-effect manager: named sequences, each with passes for the
// three stages of a frame (before lighting, before the alpha passes, after them), the target a
// sequence renders the scene into, its ambient-occlusion target, the shadow-filter sequences
// of the shadow layers, and notice of a size change. The game sets one on the screen; without
// one the stages do nothing and every pass draws into the screen's scene target set.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/math/tRect.hpp"
#include "engine/math/tVector.hpp"

namespace Ekr::Gfx
{
class tRenderToTexture;
class tScreen;
class tViewport;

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

    virtual bool fHasPasses(const tStringPtr& sequence, u32 stage) const = 0;
    // Runs the stage of the viewport's sequence; `first` and `last` say whether the viewport is
    // the first and the last drawn one whose sequence has passes in the stage.
    virtual void fRunStage(tScreen& screen, const tViewport& viewport, u32 stage, bool first, bool last) = 0;
    // The target the sequence renders the scene into; null when the manager has no sequence of
    // that name (the screen's scene target set then).
    virtual tRenderToTexture* fSequenceTarget(const tStringPtr& sequence) const
    {
        (void)sequence;
        return nullptr;
    }
    virtual tRenderToTexture* fSceneTarget() const { return nullptr; }
    virtual tRenderToTexture* fAmbientOcclusionTarget() const { return nullptr; }
    virtual bool fWantsAmbientOcclusion(const tStringPtr& sequence) const
    {
        (void)sequence;
        return false;
    }
    // The filter sequence of a shadow layer over shadow sets 0, 2 and 3; null for none.
    virtual tRefCounterPtr<tRefCounter> fMakeShadowFilterSequence(u32 layer,
                                                                  tRenderToTexture* const (&sets)[3])
    {
        (void)layer;
        (void)sets;
        return {};
    }
    // Renders a shadow layer's filter sequence with the screen camera over a window of the
    // target (normalised), its passes given the filter scale and the layer's depth range.
    virtual void fRenderShadowFilter(tScreen& screen, tRefCounter& sequence, const Math::tRect& window,
                                     const Math::tVec2f& filterScale, const Math::tVec4f& depthRange)
    {
        (void)screen;
        (void)sequence;
        (void)window;
        (void)filterScale;
        (void)depthRange;
    }
    virtual void fOnScreenResized(u32 width, u32 height)
    {
        (void)width;
        (void)height;
    }
};
using tPostEffectManagerPtr = tRefCounterPtr<tPostEffectManager>;
} // namespace Ekr::Gfx
