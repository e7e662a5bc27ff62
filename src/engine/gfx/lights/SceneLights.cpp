/*
 * Reduces the scene's lights in stages: each viewport list is filtered and sorted in place, the
 * lists are merged into one frame list, and the shadow casters are picked from that. The order
 * made in the first stage matters later, since the first suitable directional light and the
 * earlier of two equal point lights win. The point light's shadow goes through
 * tPointLightShadowSelector, which carries its fade from frame to frame, so the same selector must
 * be passed each time.
 */
#include "engine/gfx/lights/SceneLights.hpp"

#include "engine/base/devvars/tDevVar.hpp"

#include <algorithm>
#include <cmath>

namespace Ekr::Gfx
{
namespace
{
tDevVarBool gOnlyDirectional("Renderer_Debug_OnlyDirectional", false);
tDevVarFloat gPointLightFadeSpeed("Renderer_Shadows_PointLightFadeSpeed", 8.1f, 0.0001f, 100000.0f, 2);

// Whether a comes before b.
bool fBefore(const tSceneLightInfo& a, const tSceneLightInfo& b)
{
    const bool aDirectional = a.mKind == tSceneLightInfo::cDirectional;
    const bool bDirectional = b.mKind == tSceneLightInfo::cDirectional;
    if (aDirectional != bDirectional)
    {
        return aDirectional;
    }
    if (a.mIsDefaultLight != b.mIsDefaultLight)
    {
        return !a.mIsDefaultLight;
    }
    if (a.mCastsShadows != b.mCastsShadows)
    {
        return a.mCastsShadows;
    }
    // Equal lights compare false both ways, as the sort requires, and the stable sort then keeps
    // them in their incoming order.
    return a.mRadiiSum > b.mRadiiSum;
}

f32 fMoveTowards(f32 value, f32 target, f32 step, f32& moved)
{
    // The clamp to the target prevents overshoot, so moved is the distance really covered: from
    // 0.028 towards 0 with step 0.081 it is 0.028, and at the target it is 0.
    const f32 next = value < target ? std::min(value + step, target) : std::max(value - step, target);
    moved = std::fabs(next - value);
    return next;
}
} // namespace

void fOrderViewportLights(tGrowableArray<tSceneLight*>& lights)
{
    struct tEntry
    {
        tSceneLight* mLight;
        tSceneLightInfo mInfo;
    };
    tGrowableArray<tEntry> entries;
    bool levelDirectional = false;
    for (tSceneLight* light : lights)
    {
        // The info is taken once per light, so filtering and sorting work on the same values.
        const tSceneLightInfo info = light->fSceneInfo();
        const bool directional = info.mKind == tSceneLightInfo::cDirectional;
        if (!info.mActive || (gOnlyDirectional && !directional))
        {
            continue;
        }
        if (info.mKind == tSceneLightInfo::cPoint &&
            std::max({info.mColor.x, info.mColor.y, info.mColor.z}) <= 0.001f)
        {
            continue;
        }
        // This comes after the drops above, so a directional light that is switched off does not
        // displace the default one.
        levelDirectional = levelDirectional || (directional && !info.mIsDefaultLight);
        entries.fPushBack(tEntry{light, info});
    }
    std::stable_sort(entries.fBegin(), entries.fBegin() + entries.fCount(),
                     [](const tEntry& a, const tEntry& b) { return fBefore(a.mInfo, b.mInfo); });
    lights.fSetCount(0);
    for (const tEntry& entry : entries)
    {
        // Decided only in this second pass, because the default light may come before the level's
        // own directional light in the incoming list.
        if (levelDirectional && entry.mInfo.mIsDefaultLight &&
            entry.mInfo.mKind == tSceneLightInfo::cDirectional)
        {
            continue;
        }
        lights.fPushBack(entry.mLight);
    }
}

void fMergeFrameLights(const tGrowableArray<tSceneLight*>& viewportLights,
                       tGrowableArray<tSceneLight*>& frame)
{
    for (tSceneLight* light : viewportLights)
    {
        if (std::find(frame.fBegin(), frame.fBegin() + frame.fCount(), light) ==
            frame.fBegin() + frame.fCount())
        {
            frame.fPushBack(light);
        }
    }
}

void tPointLightShadowSelector::fSetCandidate(tSceneLight* candidate)
{
    mWanted = candidate;
    if (mCurrent != nullptr)
    {
        if (candidate != nullptr && candidate != mCurrent)
        {
            // A waiting light is held at 0 until the current one has handed over, so the two
            // shadows do not show together.
            candidate->fSetShadowFade(0.0f);
        }
    }
    else
    {
        mCurrent = candidate;
        // With no candidate on the previous call the shadow appears at full strength; if there was
        // one, as when the current light has just left the frame, the new shadow starts at 0 and
        // fades in.
        mFade = mHadCandidate ? 0.0f : 1.0f;
        if (candidate != nullptr)
        {
            candidate->fSetShadowFade(mFade);
        }
    }
    mHadCandidate = candidate != nullptr;
}

void tPointLightShadowSelector::fUpdate(f32 step)
{
    if (mCurrent == nullptr)
    {
        return;
    }
    const f32 amount = gPointLightFadeSpeed.fValue() * step;
    f32 moved = 0.0f;
    if (mCurrent != mWanted)
    {
        mFade = fMoveTowards(mFade, 0.0f, amount, moved);
        mCurrent->fSetShadowFade(mFade);
        // The update that reaches 0 still moves, so the handover waits for the next one, which
        // moves nothing. mFade is then 0 and the new light rises from there; a null mWanted leaves
        // no current light.
        if (moved <= 0.00001f)
        {
            mCurrent = mWanted;
        }
    }
    else
    {
        mFade = fMoveTowards(mFade, 1.0f, amount, moved);
        mCurrent->fSetShadowFade(mFade);
    }
}

void tPointLightShadowSelector::fForgetMissing(const tGrowableArray<tSceneLight*>& frame)
{
    // Compares addresses only and does not touch the light, so a pointer to a light that is
    // already gone can be tested.
    const auto missing = [&frame](const tSceneLight* light)
    {
        return std::find(frame.fBegin(), frame.fBegin() + frame.fCount(), light) ==
               frame.fBegin() + frame.fCount();
    };
    if (mWanted != nullptr && missing(mWanted))
    {
        mWanted = nullptr;
    }
    if (mCurrent != nullptr && missing(mCurrent))
    {
        mCurrent = nullptr;
    }
}

void fChooseShadowCasters(const tGrowableArray<tSceneLight*>& frame, const tLightShadowSetup& setup,
                          const Math::tVec3f& reference, u32 shadowMask, f32 step,
                          tPointLightShadowSelector& selector, tGrowableArray<tSceneLight*>& casters)
{
    casters.fSetCount(0);
    tSceneLight* best = nullptr;
    f32 bestScore = -1e10f;
    bool haveDirectional = false;
    for (tSceneLight* light : frame)
    {
        light->fPrepareForScreen(setup);
        const tSceneLightInfo info = light->fSceneInfo();
        const bool directional = info.mKind == tSceneLightInfo::cDirectional;
        const f32 intensity = info.mColor.fLength();
        const f32 fade = directional ? 1.0f : info.mFade;
        // Written as a negated comparison so that a NaN strength is rejected too.
        if (!info.mCastsShadows || !(fade * intensity > 0.001f) || shadowMask == 0)
        {
            continue;
        }
        if (directional)
        {
            if (!haveDirectional)
            {
                casters.fPushBack(light);
                haveDirectional = true;
            }
        }
        else if (info.mKind == tSceneLightInfo::cPoint)
        {
            // A reach of 10 at distance 3 scores 7. A negative score can still win, and on a tie
            // the earlier light stays.
            const f32 score = info.mReach - (info.mPosition - reference).fLength();
            if (score > bestScore)
            {
                bestScore = score;
                best = light;
            }
        }
    }
    // Forgetting must come first: the two calls after it write the fade into lights the selector
    // remembers from earlier frames.
    selector.fForgetMissing(frame);
    selector.fSetCandidate(best);
    selector.fUpdate(step);
    // The current light can differ from the best one, and it is still added while it fades out,
    // even when shadowMask is 0.
    if (selector.fCurrent() != nullptr)
    {
        casters.fPushBack(selector.fCurrent());
    }
}
} // namespace Ekr::Gfx
