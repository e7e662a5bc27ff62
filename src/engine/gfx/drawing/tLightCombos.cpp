/*
 * Gives each render record its light combination and files it into the target lists.
 * tLitInstanceCollector decides whether a record needs lights, fCollectLights picks them, and
 * tViewLightCombos finds or makes the combination that holds them. The view owns the combinations
 * and records only point to them, so records must not be used after fReset.
 */
#include "engine/gfx/drawing/tLightCombos.hpp"

#include "engine/scene/render/tMaterial.hpp"

namespace Ekr::Gfx
{
void tViewLightCombos::fReset()
{
    for (tLightCombo* combo : mCombos)
    {
        delete combo;
    }
    mCombos.fSetCount(0);
}

const tLightCombo* tViewLightCombos::fEmptyCombo()
{
    if (mCombos.fCount() == 0)
    {
        mCombos.fPushBack(new tLightCombo());
    }
    return mCombos[0];
}

const tLightCombo* tViewLightCombos::fFind(const tSceneLight* const* lights, u32 count)
{
    // Takes slot 0 for the empty combination first; otherwise a lit one could land there and be
    // handed to unlit objects.
    fEmptyCombo();
    for (const tLightCombo* combo : mCombos)
    {
        if (combo->fEquals(lights, count))
        {
            return combo;
        }
    }
    auto* combo = new tLightCombo();
    combo->mLightCount = count < tLightCombo::cMaxLights ? count : tLightCombo::cMaxLights;
    for (u32 i = 0; i < combo->mLightCount; ++i)
    {
        // Only the pointers are kept, so the lights must outlive the combination.
        combo->mLights[i] = lights[i];
    }
    mCombos.fPushBack(combo);
    return combo;
}

u32 fCollectLights(const tSceneLight* const* lights, u32 count, const Math::tAabbf* box,
                   const tSceneLight* (&out)[tLightCombo::cMaxLights]) noexcept
{
    u32 collected = 0;
    // List order decides, not distance or brightness: once the array is full, later lights are
    // dropped even if they are nearer.
    for (u32 i = 0; i < count && collected < tLightCombo::cMaxLights; ++i)
    {
        const tSceneLight* light = lights[i];
        if (light->fIsDirectional() || box == nullptr || light->fTouchesBox(*box))
        {
            out[collected++] = light;
        }
    }
    return collected;
}

tLitInstanceCollector::tLitInstanceCollector(tRenderableLists& target, tViewLightCombos& combos,
                                             const tSceneLight* const* lights, u32 lightCount, bool deferred)
    : mTarget(target), mCombos(combos), mLights(lights), mLightCount(lightCount), mDeferred(deferred)
{
}

void tLitInstanceCollector::fAddInstance(const tRenderRecord& record)
{
    tRenderRecord lit = record;
    const tMaterial* material = record.mBatch ? record.mBatch->fMaterial() : nullptr;
    const bool blended = fIsBlended(record);
    // A blended lit instance goes on to the light search even with deferred shading, while a
    // blended unlit one takes the empty combination.
    if (material == nullptr || !material->fIsLit() || (!blended && mDeferred))
    {
        lit.mLightCombo = mCombos.fEmptyCombo();
        const tRenderState* state = record.mBatch ? record.mBatch->fState() : nullptr;
        const u32 ownLists = tRenderState::cBlendOwnList | tRenderState::cOwnList;
        // A missing state counts as having neither flag. Instances whose state does have one skip
        // this branch and are filed by the target.
        if (mDeferred && !blended && (material == nullptr || !material->fIsLit()) &&
            (state == nullptr || (state->mFlags & ownLists) == 0))
        {
            // Unlit opaque instances stay out of the G-buffer: they are drawn as they are over
            // the lit result.
            mTarget.fList(tRenderableLists::cOwnList).mRecords.fPushBack(lit);
            // Leaves before the common call below, which would file the record a second time.
            return;
        }
    }
    else
    {
        const tSceneLight* chosen[tLightCombo::cMaxLights];
        Math::tAabbf box;
        const bool hasBox = record.mInstance != nullptr && record.mInstance->fLightingBox(box);
        // When the instance gives no box, null is passed and the unfilled box is never read.
        const u32 count = fCollectLights(mLights, mLightCount, hasBox ? &box : nullptr, chosen);
        lit.mLightCombo = mCombos.fFind(chosen, count);
    }
    mTarget.fAddInstance(lit);
}
} // namespace Ekr::Gfx
