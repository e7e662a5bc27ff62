// How a unit looks apart from its model: its tint layers (selection, damage flash, the RTS
// cursor's pulse, the critical stage) and the alpha of its fades, its purchase text and the
// props its character carries.

#include "game/unit/tUnitLogic.hpp"

#include "game/flags/GameFlags.hpp"
#include "game/unit/UnitWeaponTargets.hpp"
#include "game/unit/tUnitServices.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/localisation/tLocMgr.hpp"
#include "engine/resource/tables/tDataTableFile.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tRenderableEntity.hpp"

#include <string>

namespace Gav
{
using namespace Ekr;

namespace
{
// Keeps what the player sees of a unit in step with its state. Events such as damage or a critical
// stage start layers in mTints; fUpdateTint ticks them, joins their colour with the fade alpha and
// pushes the result to the entity tree when needed. Character props are chosen by a row in the
// country's table and replace named anchor entities. For each player's view, fPreRenderST steps
// mPlayerLooks, whose tints fTintColour later hands out.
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
    // Weapons aim at units, and read the unit that carries them, through these.
    UnitWeaponTargets::fInstall();
    mStats = fMakePerkState(*this);
    mGoalDriven = new Ekr::tGoalDrivenLogic();
    mGoalDrivenRef = Ekr::tScriptInstanceRef<Ekr::tGoalDrivenLogic>(mGoalDriven);
    mTints.fSetLayer(tUnitTintStack::cSelection,
                     tUnitTintLayerPtr(new tUnitTintLayer(gSelectionColour.fColour(), gSelectionBlend)));
    mTints.fSetLayer(tUnitTintStack::cDamage,
                     tUnitTintLayerPtr(new tUnitTintLayer(gDamageColour.fColour(), gDamageBlend)));
}

void tUnitLogic::fSetStageCount(u32 count)
{
    // At least one stage is stored, so a count of 0 becomes 1. The critical layer is made only
    // from two stages on, and one that already exists is kept.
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
    // This replaces the blend that the constructor took from gDamageBlend, and it stays for later
    // flashes until another call changes it.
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
    // A unit with a single stage got no critical layer from fSetStageCount, so the first flash
    // makes one.
    if (layer == nullptr)
    {
        tUnitTintLayerPtr critical(new tUnitTintLayer(colour, 1.0f));
        mTints.fSetLayer(tUnitTintStack::cCritical, critical);
        // The local reference ends with this block; the pointer stays usable through the reference
        // that the tint stack holds.
        layer = critical.fGetRawPtr();
    }
    layer->mColour = colour;
    layer->mFlashRate = rate;
    layer->fStart(1.0f, seconds);
}

void tUnitLogic::fEnableRTSCursorPulse()
{
    // Each call puts a new pulse in the slot, using the selection's colour and blend but with its
    // own flash rate and distance limit.
    tUnitTintLayerPtr pulse(new tUnitSelectionPulse(*this, gSelectionMaxDistance));
    pulse->mColour = gSelectionColour.fColour();
    pulse->mBlend = gSelectionBlend;
    pulse->mFlashRate = gSelectionFlashRate;
    mTints.fSetLayer(tUnitTintStack::cPulse, pulse);
}

f32 tUnitLogic::fTintAlpha() const noexcept
{
    // A fade-in wins over a fade-out when both run. With a fade-in of 2 seconds and 0.5 left the
    // alpha is 0.75; with a lifetime of 4 seconds and 1 left it is 0.25. The tests for more than
    // zero also keep the divisions valid.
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
    const f32 alpha = fTintAlpha();
    // The step a fade ends on draws its full alpha even when nothing else changed (a fade-in
    // whose time runs out exactly would otherwise leave the unit half drawn).
    if (!mTints.fTakeChanged() && gCheckTintChanged && !mSelected && !fading && alpha == mDrawnTint.w)
    {
        return;
    }
    mDrawnTint = mTints.fColour();
    // The alpha comes from the fades alone and replaces whatever the layers gave. Keeping it in
    // mDrawnTint is what lets the test above notice the end of a fade.
    mDrawnTint.w = alpha;
    if (tEntity* owner = fOwnerEntity())
    {
        Gfx::tRenderableEntity::fSetTintRecursive(*owner, mDrawnTint);
    }
}

tLocalizedString tUnitLogic::fPurchaseText() const
{
    // The text reads as the class, a line with the cost, an empty line, the name and then the
    // description.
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

namespace
{
constexpr u32 cEnumCharacterProps = 27;
// The anchors a props row fills, by column.
const tStringPtr& fPropAnchor(s32 column)
{
    // The order matches the columns of the props table, and the column must be 0 to 2 because it
    // is not checked here.
    static const tStringPtr cAnchors[3] = {tStringPtr("l_prop"), tStringPtr("r_prop"),
                                           tStringPtr("attach_helm0")};
    return cAnchors[column];
}
// The props row the entity's value names in the country's table, -1 for none.
s32 fPropsRow(const tEntity* owner, const tStringPtr& country, const lip::tDataTable*& table)
{
    // The table is reported apart from the row: it can be set while the row is -1, and
    // fApplyCharacterProps treats that case differently from having no table.
    table = nullptr;
    const s32 value = owner != nullptr ? owner->fQueryEnumValue(cEnumCharacterProps, -1) : -1;
    tUnitServices& host = tUnitServices::fGet();
    if (value < 0 || country.fEmpty())
    {
        return -1;
    }
    table = host.fCharacterProps(country);
    const tStringPtr& name = CHARACTER_PROPSEnumToValueString(static_cast<u32>(value));
    return table != nullptr && !name.fEmpty() ? table->fRowIndex(name) : -1;
}
tFilePathPtr fPropPath(const lip::tDataTable& table, s32 row, s32 column)
{
    tFilePathPtr path;
    // A row of -1 or a column that the table lacks gives an empty path, which callers read as no
    // prop.
    if (row >= 0 && static_cast<u32>(column) < table.fColCount())
    {
        table.fColumn(column)->fReadAs(static_cast<u32>(row), path);
    }
    return path;
}
} // namespace

void tUnitLogic::fApplyCharacterProps()
{
    tEntity* owner = fOwnerEntity();
    const lip::tDataTable* table = nullptr;
    const s32 row = fPropsRow(owner, fCountry(), table);
    // A table is found only for an entity that has a props value, so owner is not null once the
    // first test has passed.
    if (table == nullptr || owner->fQueryEnumValue(cEnumCharacterProps, -1) < 0)
    {
        return;
    }
    for (s32 column = 0; column < 3; ++column)
    {
        tEntity* anchor = owner->fFirstChildWithName(fPropAnchor(column), false);
        if (anchor == nullptr)
        {
            continue;
        }
        const tFilePathPtr path = fPropPath(*table, row, column);
        // An anchor without a prop is removed, also when the spawn fails. If the table is there
        // but the row is -1, all the anchors found are therefore deleted.
        if (path.fEmpty() || fSpawnReplace(anchor, path) == nullptr)
        {
            anchor->fDelete();
        }
    }
}

bool tUnitLogic::fHasHelmetProp() const
{
    const lip::tDataTable* table = nullptr;
    const s32 row = fPropsRow(fOwnerEntity(), fCountry(), table);
    if (table == nullptr || row < 0)
    {
        return false;
    }
    // Column 2 is the one that fills attach_helm0.
    const tFilePathPtr path = fPropPath(*table, row, 2);
    return !path.fEmpty();
}

void tUnitLogic::fPreRenderST(f32 frameTime)
{
    tEntity* owner = fOwnerEntity();
    tUnitServices& host = tUnitServices::fGet();
    if (!mPlayerLooks || owner == nullptr)
    {
        return;
    }
    // These facts are the same for every viewer, so they are gathered once before the loop over
    // the players.
    tUnitPlayerLooks::tUnit unit;
    unit.mTeam = mTeam;
    unit.mOwningPlayer = fOwningPlayer();
    unit.mBox = fSelectionBox();
    unit.mToWorld = owner->fGetMatrix();
    const tUnitPlayerLooks::tAddPlate addPlate = [this, &host](s32 player, bool ownTeam)
    { return host.fAddNamePlate(*this, player, ownTeam); };
    for (u32 i = 0; i < mPlayerLooks->fCount(); ++i)
    {
        tUnitPlayerLooks::tView view;
        // A slot without a view is skipped, and its looks are not stepped this frame.
        if (!host.fPlayerView(static_cast<s32>(i), view))
        {
            continue;
        }
        mPlayerLooks->fStep(static_cast<s32>(i), view, unit, frameTime, addPlate);
    }
}

Math::tVec3f tUnitLogic::fHoverPosition() const
{
    const tEntity* const owner = fOwnerEntity();
    return owner != nullptr ? owner->fGetMatrix().fTranslation() : Math::tVec3f(0.0f, 0.0f, 0.0f);
}

const tStringPtr& tUnitLogic::fCameraTintKey()
{
    static const tStringPtr cKey("SpecialCamTint");
    return cKey;
}

void tUnitLogic::fQueryInstanceVector(Math::tVector4<f32>& out, const tStringPtr& name, u32 index)
{
    // The instance index is used as the player slot, so the same unit can have a different tint in
    // each player's view.
    out = fTintColour(name, static_cast<s32>(index));
}

Math::tVec4f tUnitLogic::fTintColour(const tStringPtr& key, s32 player) const
{
    // Another key, a negative slot or one past the end of the looks gets the default tint.
    if (key == fCameraTintKey() && mPlayerLooks && player >= 0 &&
        static_cast<u32>(player) < mPlayerLooks->fCount())
    {
        return mPlayerLooks->fEntry(static_cast<u32>(player)).mTint;
    }
    return tUnitPlayerLooks::fDefaultTint();
}

tEntity* tUnitLogic::fSpawnReplace(tEntity* entity, const tFilePathPtr& path)
{
    if (entity == nullptr)
    {
        return nullptr;
    }
    tEntity* parent = entity->fParent();
    // Without a parent that has proxy spawn data the entity itself stays, and the new scene
    // becomes its child.
    if (parent == nullptr || parent->fProxySpawnData() == nullptr)
    {
        return entity->fSpawnChild(path);
    }
    tEntity* replacement = parent->fSpawnChild(path);
    if (replacement != nullptr)
    {
        // The replacement takes over the name so that searches by name still find it. The old
        // entity is deleted only once the spawn has worked, so a failure leaves it in place.
        replacement->fSetName(entity->fGetNameStr());
        entity->fDelete();
    }
    return replacement;
}
} // namespace Gav
