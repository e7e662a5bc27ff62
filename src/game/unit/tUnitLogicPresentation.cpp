// How a unit looks apart from its model: its tint layers (selection, damage flash, the RTS
// cursor's pulse, the critical stage) and the alpha of its fades, and its purchase text.

#include "game/unit/tUnitLogic.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/localisation/tLocMgr.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tRenderableEntity.hpp"

#include <string>

namespace Gav
{
using namespace Ekr;

namespace
{
constexpr f32 cSelectionColour[4] = {0.3f, 0.75f, 0.3f, 1.0f};
constexpr f32 cDamageColour[4] = {0.87f, 0.0f, 0.0f, 1.0f};
tTintColourVar gSelectionColour("Gameplay_UnitTint_Selection", cSelectionColour);
tDevVarFloat gSelectionBlend("Gameplay_UnitTint_SelectionBlend", 0.2f);
tDevVarFloat gSelectionFlashRate("Gameplay_UnitTint_SelectionFlashRate", 1.0f);
tDevVarFloat gSelectionMaxDistance("Gameplay_UnitTint_SelectionMaxDist", 35.0f);
tTintColourVar gDamageColour("Gameplay_UnitTint_Damage", cDamageColour);
tDevVarFloat gDamageBlend("Gameplay_UnitTint_DamageBlend", 0.822f);
tDevVarFloat gDamageDuration("Gameplay_UnitTint_DamageDuration", 0.25f);
tDevVarBool gDamageTintDisabled("TrailerControls_UnitLogic_DamageTintDisabled", false);
tDevVarBool gCheckTintChanged("Perf_CheckTintChanged", true);
} // namespace

tUnitLogic::tUnitLogic()
{
    mTints.fSetLayer(tUnitTintStack::cSelection,
                     tUnitTintLayerPtr(new tUnitTintLayer(gSelectionColour.fColour(), gSelectionBlend)));
    mTints.fSetLayer(tUnitTintStack::cDamage,
                     tUnitTintLayerPtr(new tUnitTintLayer(gDamageColour.fColour(), gDamageBlend)));
}

void tUnitLogic::fSetStageCount(u32 count)
{
    mSharedState->mStageCount = count > 0 ? count : 1;
    if (count >= 2 && mTints.fLayer(tUnitTintStack::cCritical) == nullptr)
    {
        tUnitTintLayerPtr critical(new tUnitTintLayer(Math::tVec4f(1.0f, 0.0f, 0.0f, 1.0f), 1.0f));
        critical->fStart(0.0f, -1.0f);
        mTints.fSetLayer(tUnitTintStack::cCritical, critical);
    }
}

void tUnitLogic::fFlashDamageTint(f32 blend)
{
    tUnitTintLayer* layer = mTints.fCount() >= 3 ? mTints.fLayer(tUnitTintStack::cDamage) : nullptr;
    if (gDamageTintDisabled || layer == nullptr)
    {
        return;
    }
    layer->mBlend = blend;
    layer->fStart(1.0f, gDamageDuration);
}

void tUnitLogic::fSetDamageTintColor(const Math::tVec4f& colour)
{
    if (tUnitTintLayer* layer = mTints.fLayer(tUnitTintStack::cDamage))
    {
        layer->mColour = colour;
    }
}

void tUnitLogic::fFlashCriticalTint(const Math::tVec4f& colour, f32 seconds, f32 rate)
{
    tUnitTintLayer* layer = mTints.fLayer(tUnitTintStack::cCritical);
    if (layer == nullptr)
    {
        tUnitTintLayerPtr critical(new tUnitTintLayer(colour, 1.0f));
        mTints.fSetLayer(tUnitTintStack::cCritical, critical);
        layer = critical.fGetRawPtr();
    }
    layer->mColour = colour;
    layer->mFlashRate = rate;
    layer->fStart(1.0f, seconds);
}

void tUnitLogic::fEnableRTSCursorPulse()
{
    tUnitTintLayerPtr pulse(new tUnitSelectionPulse(*this, gSelectionMaxDistance));
    pulse->mColour = gSelectionColour.fColour();
    pulse->mBlend = gSelectionBlend;
    pulse->mFlashRate = gSelectionFlashRate;
    mTints.fSetLayer(tUnitTintStack::cPulse, pulse);
}

f32 tUnitLogic::fTintAlpha() const noexcept
{
    if (mFadeInLeft > 0.0f && mFadeIn > 0.0f)
    {
        return 1.0f - mFadeInLeft / mFadeIn;
    }
    if (mLifetimeLeft > 0.0f && mLifetime > 0.0f)
    {
        return mLifetimeLeft / mLifetime;
    }
    return 1.0f;
}

void tUnitLogic::fUpdateTint(f32 dt)
{
    if (mCreationType == cCreationGhost)
    {
        return;
    }
    mTints.fTick(dt);
    const bool fading = (mFadeInLeft > 0.0f && mFadeIn > 0.0f) || (mLifetimeLeft > 0.0f && mLifetime > 0.0f);
    if (!mTints.fTakeChanged() && gCheckTintChanged && !mSelected && !fading)
    {
        return;
    }
    mDrawnTint = mTints.fColour();
    mDrawnTint.w = fTintAlpha();
    if (tEntity* owner = fOwnerEntity())
    {
        Gfx::tRenderableEntity::fSetTintRecursive(*owner, mDrawnTint);
    }
}

tLocalizedString tUnitLogic::fPurchaseText() const
{
    tLocalizedString text = fLocClass();
    text.fJoinWithCString("\n");
    text.fJoinWithLocString(tLocMgr::fInstance().fLocString(tStringPtr("Cost_NoFormat")));
    text.fJoinWithCString(" ");
    text.fJoinWithLocString(tLocalizedString::fConstructMoneyString(std::to_string(mPurchaseCost).c_str()));
    text.fJoinWithCString("\n\n");
    text.fJoinWithLocString(fLocName());
    text.fJoinWithCString("\n");
    text.fJoinWithLocString(fLocPurchaseDescription());
    return text;
}
} // namespace Gav
