#pragma once

// The logic every unit of a level shares: its team and unit type, its identity (unit id and
// country) and the row of its country's units table, its hit points by difficulty, and how it
// is destroyed or hurt. A unit joins the current level's unit lists when it spawns and leaves
// them when it is deleted.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/localisation/tLocalizedString.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/audio/tAudioSource.hpp"
#include "engine/fx/tGameEffectRef.hpp"
#include "engine/math/tAabb.hpp"
#include "engine/math/tRandom.hpp"
#include "engine/resource/depot/tResourceTypes.hpp"
#include "engine/scene/goals/tAIData.hpp"
#include "engine/scene/goals/tGoalDrivenLogic.hpp"
#include "engine/scene/proximity/tProximity.hpp"
#include "game/hud/world/tHoverUnit.hpp"
#include "game/level/units/tLevelUnit.hpp"
#include "game/level/tWaveList.hpp"
#include "game/unit/state/tHitRecord.hpp"
#include "game/unit/tLevelEventCallbacks.hpp"
#include "game/unit/tHitPointSyncComponent.hpp"
#include "game/unit/net/tStateEventSyncComponent.hpp"
#include "game/unit/tNetRotationStepSync.hpp"
#include "game/unit/tNetUseLockSync.hpp"
#include "game/player/tUnitPerkState.hpp"
#include "game/unit/tCargo.hpp"
#include "game/unit/EquipmentManager.hpp"
#include "game/unit/state/tUnitSaveState.hpp"
#include "game/unit/state/tUnitSharedState.hpp"
#include "game/unit/controls/tUnitPlayerLooks.hpp"
#include "game/unit/tUnitAudioLinker.hpp"
#include "game/unit/tUnitTints.hpp"
#include "game/unit/controls/tUnitWorldControls.hpp"
#include "game/weapon/bank/tWeaponStation.hpp"

#include "engine/script/ScriptStack.hpp"
#include "engine/script/tScriptFunction.hpp"
#include "engine/script/tScriptInstanceRef.hpp"
#include "game/level/units/tDerivedLogic.hpp"

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace Ekr
{
class tScriptVm;
namespace Anim
{
struct tKeyFrameEvent;
}
} // namespace Ekr

namespace Ekr
{
class tPathEntity;
}

namespace Gav
{
class tUnitTables;
struct tDebrisSettings;
class tUnitPath;
class tPathContext;

class tUnitLogic : public tDerivedLogic<tUnitLogic, tLevelUnit>
{
public:
    static const Ekr::tLogicClassToken cClassToken;

    // The run lists a unit is in while it is not paused.
    static constexpr Ekr::u32 cRunLists[] = {0, 1, 8, 10};

    // The unit of a linked entity (an attacker, a watched unit); null when the entity is gone
    // or carries no unit.
    static tUnitLogic* fFromEntityLink(const Ekr::tEntityWeakPtr& link) noexcept
    {
        return fFromEntity(link.fGetEntity());
    }

    // The units-table columns the unit reads.
    static constexpr Ekr::s32 cColumnUnitType = 5;
    static constexpr Ekr::s32 cColumnExtraUnitTypes = 6;
    static constexpr Ekr::s32 cColumnSellValue = 8;
    static constexpr Ekr::s32 cColumnRepairCost = 9;
    static constexpr Ekr::s32 cColumnDestroyValue = 11; // + difficulty
    static constexpr Ekr::s32 cColumnDestroyValueVersus = 16;
    static constexpr Ekr::s32 cColumnMaxHitPoints = 18; // + difficulty
    static constexpr Ekr::s32 cColumnMaxHitPointsSelectable = 19;
    static constexpr Ekr::s32 cColumnMaxHitPointsVersus = 23;
    static constexpr Ekr::s32 cColumnRegeneration = 26;
    static constexpr Ekr::s32 cColumnFacingStep = 30;
    static constexpr Ekr::s32 cColumnLocKey = 36;
    // The attacking player hears this event when a hit lands (infantry).
    static constexpr Ekr::s32 cColumnHitConfirmAudio = 40;
    // Comma-separated; entries 1 and 2 are the delivery-box spawn and removal audio events.
    static constexpr Ekr::s32 cColumnDeliveryAudio = 37;
    static constexpr Ekr::s32 cColumnDestroyExplosion = 42;
    // Fire, gas and stun visuals.
    static constexpr Ekr::s32 cColumnPersistentEffects = 55;
    static constexpr Ekr::s32 cColumnNavMeshSize = 49;
    // Seconds of the spawn fade-in; -1 none.
    static constexpr Ekr::s32 cColumnFadeIn = 61;

    // The entity values the unit reads, by enumeration id.
    static constexpr Ekr::u32 cEnumDamageTransferMultiplier = 41;
    static constexpr Ekr::u32 cEnumFriendlyFire = 99;
    static constexpr Ekr::u32 cEnumLinkedHitPoints = 19;
    static constexpr Ekr::u32 cEnumDebrisType = 14;
    static constexpr Ekr::u32 cEnumPickups = 44;
    static constexpr Ekr::u32 cEnumFireEffectOverride = 49;
    static constexpr Ekr::u32 cEnumDebrisBehavior = 54;
    static constexpr Ekr::u32 cEnumLogicType = 43;
    static constexpr Ekr::u32 cEnumPersonalityType = 47;
    static constexpr Ekr::u32 cEnumNavMeshUnitSize = 75;
    // The entity game tags the unit reads.
    static constexpr Ekr::u32 cTagSelectable = 1u << 1;
    static constexpr Ekr::u32 cTagDummy = 1u << 2;
    static constexpr Ekr::u32 cTagDontStopBullets = 1u << 12;
    static constexpr Ekr::u32 cTagDoesntTakeDamage = 1u << 25;

    // How the unit came to be.
    enum tCreationType : Ekr::s32
    {
        cCreationFromLevel = 0,
        cCreationGhost = 1,
        cCreationFromBuildSite = 2,
        cCreationFromGenerator = 3,
        cCreationDisplayPurposes = 4,
    };

    // With the selection and damage tint layers.
    tUnitLogic();
    // Cuts the script instance off the unit.
    ~tUnitLogic() override;

    // The script class "UnitLogic" (derived from "Logic") and its CREATIONTYPE constants.
    static void fExportScriptInterface(Ekr::tScriptVm& vm);
    // Script's "UnitPath" comes from the paths (tUnitPathServices); without them it is null.
    // Pushes the unit's one script instance, made on first use in the VM. Script holds the unit
    // weakly: the instance takes no count and is cut off when the unit is deleted, so calls on
    // a kept instance raise "'this' pointer is NULL!" instead of reaching a freed unit.
    void fPushScriptInstance(HSQUIRRELVM vm) override;
    // A new instance of the unit's own script class standing for it; derived units whose class
    // script sees answer theirs.
    virtual Ekr::tScriptObject fMakeOwnScriptInstance(HSQUIRRELVM vm);
    // Makes a script-made instance of "UnitLogic" or of a script class derived from it (which
    // script makes without a unit) the unit's instance. False, and nothing changes, for any
    // other value or an instance that already stands for a unit.
    bool fBindScriptInstance(const Ekr::tScriptObject& instance);

    void fOnSpawn() override;
    void fOnDelete() override;
    // A non-zero mask leaves the run lists ActST, AnimateMT, PreRenderST and CoRenderMT; 0 joins
    // them.
    void fOnPause(Ekr::u32 pauseMask) override;

    // A destroyed unit leaves the level's alive counts; a unit at a goal box reaches it; the
    // animations' key-frame events play effects, step damage states and end a death.
    bool fHandleLogicEvent(const Ekr::tLogicEvent& event) override;
    // Key-frame event kinds.
    static constexpr Ekr::u32 cKeyFrameEffect = 1;
    static constexpr Ekr::u32 cKeyFrameChangeState = 9;
    static constexpr Ekr::u32 cKeyFrameRealDeath = 10;
    static constexpr Ekr::u32 cKeyFrameCargoDrop = 13;
    static constexpr Ekr::u32 cKeyFrameCargoEnd = 15;
    // Effect: plays the tag's effect (handled). Change state: under an override, switches to it
    // (unhandled); else, while the state is the first one, moves the first state one up (at
    // most the last) and re-applies the state (handled). Real death: the script's "RealDeath".
    bool fHandleKeyFrameEvent(const Ekr::Anim::tKeyFrameEvent& keyFrame);

    // The level's count of living units by localisation key, country and team: the entity and
    // row settings are applied first; each is counted once.
    void fAddToAliveList();
    void fRemoveFromAliveList();
    bool fInAliveList() const noexcept { return mInAliveList; }
    // Whether the wave list that spawned the unit loops (false without one).
    void fSetWaveListLooping(bool looping) noexcept { mWaveListLooping = looping; }
    // The wave spawn that produced the unit: the unit keeps it and tells it once of its death
    // (with the killer player) or, failing that, of its removal; then lets it go.
    void fSetWaveSpawn(tWaveSpawnRecord* spawn) { mWaveSpawn = spawn; }
    tWaveSpawnRecord* fWaveSpawn() const noexcept { return mWaveSpawn.fGetRawPtr(); }
    // The wave was launched with the unit in it (or it was produced after the launch).
    void fOnWaveLaunched() noexcept { mWaveLaunched = true; }
    bool fWaveLaunched() const noexcept { return mWaveLaunched; }
    // The unit waited in a trench and the launch released it.
    bool fTrenchReleased() const noexcept { return mTrenchReleased; }
    void fSetTrenchReleased(bool released) noexcept { mTrenchReleased = released; }
    // The unit was sent down a path start that is not valid.
    bool fInvalidPath() const noexcept { return mInvalidPath; }
    void fSetInvalidPath(bool invalid) noexcept { mInvalidPath = invalid; }

    Ekr::s32 fTeam() const noexcept override { return mTeam; }
    // Moves a spawned unit to the level's lists of the new team and sets the entity's TEAM.
    void fSetTeam(Ekr::s32 team);
    Ekr::s32 fUnitType() const noexcept override { return mUnitType; }
    // A type set before the spawn is kept; otherwise the spawn takes it from the unit's row.
    void fSetUnitType(Ekr::s32 type) noexcept;

    const Ekr::tStringPtr& fCountry() const noexcept { return mCountry; }
    void fSetCountry(const Ekr::tStringPtr& country) { mCountry = country; }
    const Ekr::tStringPtr& fUnitId() const noexcept { return mUnitId; }
    // A localisation key that was the old unit id follows the new one.
    void fSetUnitID(const Ekr::tStringPtr& unitId);
    const Ekr::tStringPtr& fLocKey() const noexcept { return mLocKey; }
    Ekr::s32 fCreationType() const noexcept { return mCreationType; }
    void fSetCreationType(Ekr::s32 type) noexcept { mCreationType = type; }

    // The entity's values and the unit's row, applied once (the spawn runs it).
    void fApplyRowSettings();
    // Further types of the row (column 6), those below 15.
    const Ekr::tGrowableArray<Ekr::u32>& fExtraUnitTypes() const noexcept { return mExtraUnitTypes; }
    // The unit types a comma-separated cell names, in order, replace the list's entries.
    static void fParseUnitTypeList(const Ekr::tStringPtr& text, Ekr::tGrowableArray<Ekr::u32>& list);
    Ekr::u32 fNavMeshSize() const noexcept { return mNavMeshSize; }
    const Ekr::tStringPtr& fSpawnAudioEvent() const noexcept { return mSpawnAudioEvent; }
    const Ekr::tStringPtr& fRemoveAudioEvent() const noexcept { return mRemoveAudioEvent; }
    // The entity's PERSONALITY_TYPE value string, empty without one.
    const Ekr::tStringPtr& fPersonalityName() const noexcept { return mPersonalityName; }
    // LOGIC_TYPE: 0 turret, 1 character, 2 vehicle, 3 none; the entity's value follows.
    static constexpr Ekr::s32 cLogicTypeNone = 3;
    Ekr::s32 fLogicType() const noexcept { return mLogicType; }
    // The unit came out of an action bar's delivery box ("UseDeliveryBoxSpawnAnimation").
    bool fFromDeliveryBox() const noexcept { return mUseDeliveryBoxSpawnAnimation != 0; }
    void fSetLogicType(Ekr::s32 type);

    // The offsets and anchors the spawn finds among the entity's children by name: the aim
    // point ("targetOffset"), the health bar ("healthBar"; 2.5 up without one), the collision
    // shapes ("collision") and the use cameras' anchors.
    enum tCameraAnchor : Ekr::u32
    {
        cCamNear,
        cCamFar,
        cCamTarget,
        cCamCinematic,
        cCamScopeAnchor,
        cCameraAnchorCount
    };
    const Ekr::Math::tVec3f& fTargetOffset() const noexcept { return mTargetOffset; }
    // Derived units aim others at their own point (a spawn's "targetOffset" child still wins).
    void fSetTargetOffset(const Ekr::Math::tVec3f& offset) noexcept { mTargetOffset = offset; }
    // The factor the unit's own shots deal damage with (script "OutwardDamageModifier").
    Ekr::f32 fOutwardDamageModifier() const noexcept { return mOutwardDamageModifier; }
    const Ekr::Math::tVec3f& fHealthBarOffset() const noexcept { return mHealthBarOffset; }
    Ekr::u32 fCollisionShapeCount() const noexcept { return mCollisionShapes.fCount(); }
    // The nearest point of the collision shapes to the point; the entity's position without
    // shapes.
    Ekr::Math::tVec3f fClosestCollisionPoint(const Ekr::Math::tVec3f& point) const;
    Ekr::tEntity* fCollisionShape(Ekr::u32 index) const noexcept
    {
        return index < mCollisionShapes.fCount() ? mCollisionShapes[index].fGetRawPtr() : nullptr;
    }
    // Derived spawns: a unit without collision shapes gets one, a dummy box child over its
    // entity's bounds.
    void fAddDefaultCollisionBox();
    // The union of the collision shapes' boxes in the unit's space (invalid without shapes).
    Ekr::Math::tAabbf fSelectionBox() const;
    // The use cameras: the target anchor's world position ((0, 0, 1) without one), and the zoom
    // from the near to the far anchor, moved by a stick input of at least 0.25.
    Ekr::Math::tVec3f fCameraTargetPosition() const;
    // The use cameras' view in the unit's space: without a "useCamNear" child along
    // (0, -0.25, 1) normalised from (0, 10, -25); with it along the anchor's forward axis from its
    // position, each blended towards the far anchor's by the zoom when there is one.
    void fCameraViewLocal(Ekr::Math::tVec3f& direction, Ekr::Math::tVec3f& position) const;
    Ekr::f32 fCameraZoom() const noexcept { return mCamZoom; }
    void fZoomCamera(Ekr::f32 dt, Ekr::f32 input) noexcept;
    // |point . normal|, at least 0.1.
    static Ekr::f32 fPlaneDistance(const Ekr::Math::tVec3f& point, const Ekr::Math::tVec3f& normal) noexcept;
    // A player picked the unit up: the script's "OnPickedUp" when it has one.
    void fOnPickedUp();
    // The id of a unit given none.
    static const Ekr::tStringPtr& fNoUnitId();
    // Localised texts keyed by the unit id (the country plays no part): the name (none for a unit
    // without an id), the class (id + "_Class") and the purchase description (id +
    // "_PurchaseDescription").
    static Ekr::tLocalizedString fLocNameOf(const Ekr::tStringPtr& unitId);
    static Ekr::tLocalizedString fLocClassOf(const Ekr::tStringPtr& unitId);
    static Ekr::tLocalizedString fLocPurchaseDescriptionOf(const Ekr::tStringPtr& unitId);
    virtual Ekr::tLocalizedString fLocName() const { return fLocNameOf(mUnitId); }
    virtual Ekr::tLocalizedString fDisplayName() const { return fLocName(); }
    // What the RTS hover panel shows of the unit: where it stands, its name, its number, its
    // health fraction and whether a player can use it now (turrets and generators always,
    // vehicles and characters when they can be taken over now). Turrets add their upgrades,
    // generators their wave lists. The panel asks through the unit's face, one per unit.
    const Gui::tHoverUnit& fHoverUnit() const noexcept { return mHoverFace; }
    Ekr::Math::tVec3f fHoverPosition() const;
    virtual Ekr::tLocalizedString fHoverText() const { return fLocName(); }
    virtual Ekr::s32 fHoverNumber() const { return 1; }
    virtual bool fCanUse() const { return false; }
    virtual bool fTurretUpgrades(Ekr::s32 (&values)[3]) const { return (void)values, false; }
    virtual bool fGeneratorLists(std::vector<Gui::tHoverUnit::tGeneratorList>& lists) const
    {
        return (void)lists, false;
    }
    Ekr::tLocalizedString fLocClass() const { return fLocClassOf(mUnitId); }
    Ekr::tLocalizedString fLocPurchaseDescription() const { return fLocPurchaseDescriptionOf(mUnitId); }

    // The perks' per-frame step, after the act step of characters, turrets and vehicles: the
    // unit's modifiers count down, then every player's perks are tested against the unit.
    virtual void fPerkTick(Ekr::f32 dt);
    // The owning player has a user; a user of this machine; a user of another machine.
    bool fOwnedByUser() const;
    bool fOwnedByLocalUser() const;
    bool fOwnedByRemoteUser() const;
    bool fFromGenerator() const noexcept { return mCreationType == cCreationFromGenerator; }
    // What derived units answer: whether a player can use the unit, and a player's attempt to
    // use it and to stop; a spawn's last step; an upgrade's child.
    virtual bool fIsUsable() const { return false; }
    // What the camera of a used unit reads of a character: whether it sprints now and the weapon
    // in its hands; neither for other units.
    virtual bool fSprintsForCamera() const noexcept { return false; }
    virtual tWeapon* fCameraWeapon() const noexcept { return nullptr; }
    // The direction a character faces, for its third-person camera; false for other units.
    virtual bool fCameraFacing(Ekr::Math::tVec3f& /*facing*/) const noexcept { return false; }
    // A turret's aim direction in the world and its quick-switch camera flag; false for others.
    virtual bool fCameraAimDirection(Ekr::Math::tVec3f& /*direction*/) const noexcept { return false; }
    virtual bool fCameraQuickSwitch() const noexcept { return false; }
    // The unit's camera value, which its camera reads and writes (a character's scope blend, a
    // turret's automatic-aim value, a vehicle's lag factor).
    Ekr::f32 mCameraValue = 0.0f;
    // The unit is a turret (a turret logic or one derived from it).
    virtual bool fIsTurret() const noexcept { return false; }
    // The unit is a vehicle's mobile turret (a mobile turret logic or one derived from it).
    virtual bool fIsMobileTurret() const noexcept { return false; }
    virtual bool fTryToUse(Ekr::s32 /*player*/) { return false; }
    virtual bool fEndUse(Ekr::s32 /*player*/) { return true; }
    // The player will not hold the unit's use lock: the lock's authority refused him the unit
    // this machine let him take while it asked, or he left the session holding it. A unit he
    // uses lets him go; the base keeps nothing to let go of.
    virtual void fOnUseLockLost(tPlayer& /*player*/) {}
    virtual void fPostSpawnHook() {}
    virtual void fOnUpgradeChild(Ekr::tEntity* /*child*/) {}
    // Selectable units and ghosts: the shapes of their children named "selection" and the
    // radius from the unit's origin that holds them all.
    Ekr::u32 fSelectionShapeCount() const noexcept { return mSelectionShapes.fCount(); }
    Ekr::f32 fSelectionRadius() const noexcept { return mSelectionRadius; }
    // Null when the unit has no such child (or the scope anchor is gone).
    Ekr::tEntity* fCameraAnchor(tCameraAnchor anchor) const noexcept;
    // The child named by the alternate debris parent name, found at the spawn.
    Ekr::tEntity* fAltDebrisParent() const noexcept { return mAltDebrisParent.fGetRawPtr(); }

    // Facing in steps: a unit whose row's column 30 has an integer part turns in steps of that
    // many degrees; the others face their team's level direction.
    Ekr::s32 fFacingIndex() const noexcept { return mFacingIndex; }
    // The index another machine sent; the facing follows with the next rotation.
    void fSetFacingIndex(Ekr::s32 index) noexcept { mFacingIndex = index; }
    Ekr::s32 fFacingSteps() const noexcept { return mFacingSteps; }
    Ekr::f32 fFacingStepAngle() const noexcept { return mFacingStepAngle; }
    const Ekr::Math::tVec3f& fFacingDir() const noexcept { return mFacingDir; }
    // Initialising a unit placed in the level first takes the step nearest the angle between its
    // entity's forward axis and the team's direction; then the index moves by the steps (wrapped)
    // and the facing is the team's direction turned about the up axis by that many steps. A
    // ghost turns its entity to the facing.
    virtual void fRotateFacing(Ekr::s32 steps, bool initialise);
    // 2π / steps × index (-1 while unset gives one step backwards).
    Ekr::f32 fFacingAngle() const noexcept;

    // Stops the unit's fire: the entity hears USER_FIRE_END and every hit-point-linked child
    // the weapon action END_FIRE (an integer context), bucket by bucket.
    void fCancelAllWeaponFire();
    // Sends the weapon action (an integer context) to the hit-point-linked children listed under
    // the weapon index, or to all of them for -1.
    void fForwardWeaponAction(Ekr::s32 action, Ekr::s32 weaponIndex);
    // Targets script hands the unit's weapons; the same entity may be added twice.
    void fAddExplicitTarget(Ekr::tEntity* entity);
    Ekr::u32 fExplicitTargetCount() const noexcept { return mExplicitTargets.fCount(); }
    Ekr::tEntity* fExplicitTarget(Ekr::u32 index) const noexcept
    {
        return index < mExplicitTargets.fCount() ? mExplicitTargets[index].fGetRawPtr() : nullptr;
    }
    // 1.0 is full; adding caps at 1.0 but a negative amount may take it below 0.
    Ekr::f32 fPowerLevel() const noexcept { return mPowerLevel; }
    void fAddPowerLevel(Ekr::f32 amount) noexcept { mPowerLevel = std::min(mPowerLevel + amount, 1.0f); }
    void fSetPowerLevel(Ekr::f32 level) noexcept { mPowerLevel = level; }
    // Set once a charge wait has filled the battery, cleared when one starts.
    bool fCharged() const noexcept { return mCharged != 0; }
    void fSetCharged(bool charged) noexcept { mCharged = charged ? 1 : 0; }
    // The PERSONALITY_TYPE value: its value string is the personality name, the entity's value
    // follows.
    void fSetPersonalityType(Ekr::s32 value);
    // A passenger seat's logic answers true (the seats below a turret or vehicle).
    virtual bool fIsPassengerSeat() const noexcept { return false; }
    // The passenger seats below the owner entity (children before grandchildren, each level
    // in child order) are appended to the list, and each gets a personality: the first four
    // seats the values 0 to 3 in an order the objective generator draws, later seats any one
    // of the four.
    void fAssignPassengerPersonalities(std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>>& seats);
    // A character's voice (characters and passenger seats): its personality switch, the voice
    // parameter at 1, the source raised to Gameplay_Character_Audio_EmitterHeight.
    void fSetupVoice();

    // The AI flags (8 after the spawn; "HAS_TARGET" is flag 1).
    static constexpr Ekr::u32 cAIFlagCount = 8;
    static constexpr Ekr::u32 cAIFlagHasTarget = 1;
    Ekr::AI::tAIData& fAIData() noexcept { return mAIData; }
    const Ekr::AI::tAIData& fAIData() const noexcept { return mAIData; }
    // The unit's goal-driven AI (script "GoalDriven"): made with the unit and, as the unit
    // spawns, one of its entity's extra logics, so that it ticks its goals on the act list and
    // hears the entity's logic events. Units whose script sets "MasterGoal" on the goal-driven
    // object (a vehicle's control goals) are run by it; characters and turrets keep their own
    // master goals.
    Ekr::tGoalDrivenLogic* fGoalDriven() const noexcept { return mGoalDriven; }
    // Script's write: changes only what "GoalDriven" answers (kept alive while it does); the
    // logic on the entity stays the unit's own.
    void fSetGoalDriven(Ekr::tGoalDrivenLogic* logic) noexcept;
    Ekr::tGoalDrivenLogic* fOwnGoalDriven() const noexcept { return mGoalDrivenRef.fNative(); }
    // "Team" and the team, then the set AI flags by name.
    void fDebugText(std::ostream& out) override;

    // The difficulty the unit's columns are picked by: the override unless it is -1, else the
    // game mode's; a value outside 0..4 counts as 0.
    static Ekr::s32 fDifficulty();
    // The maximum for the difficulty (the selectable column for a selectable unit, the versus
    // column in versus play), times the hit-point modifier and, for the goal box, its factor.
    Ekr::f32 fMaxHitPoints() const;
    Ekr::f32 fUnitAttributeDestroyValue() const;
    virtual Ekr::f32 fSellValue() const;
    virtual Ekr::f32 fRepairCost() const;

    Ekr::f32 fHitPoints() const noexcept override { return mHitPoints; }
    void fSetHitPoints(Ekr::f32 hitPoints) noexcept { mHitPoints = hitPoints; }
    // Hit points set outright (by a level script or a pickup), not by a hit: where this machine
    // decides them, the change goes to the unit's copies with its damage records.
    void fSetHitPointsAsDecided(Ekr::f32 hitPoints);
    Ekr::f32 fHitPointsModifier() const noexcept { return mHitPointsModifier; }
    void fSetHitPointsModifier(Ekr::f32 modifier) noexcept { mHitPointsModifier = modifier; }
    Ekr::f32 fDamageModifier() const noexcept { return mDamageModifier; }
    void fSetDamageModifier(Ekr::f32 modifier) noexcept { mDamageModifier = modifier; }
    Ekr::f32 fDamageTransferModifier() const noexcept { return mDamageTransferModifier; }
    void fSetDamageTransferModifier(Ekr::f32 modifier) noexcept { mDamageTransferModifier = modifier; }
    // 0 enabled, 1 disabled, 2 unset (counted as disabled).
    Ekr::s32 fFriendlyFireValue() const noexcept { return mFriendlyFire; }
    bool fFriendlyFire() const noexcept { return mFriendlyFire == 0; }
    void fSetFriendlyFire(bool on) noexcept { mFriendlyFire = on ? 0 : 1; }
    Ekr::f32 fRegenDelay() const noexcept { return mRegenDelay; }
    Ekr::f32 fRegenRate() const noexcept { return mRegenRate; }
    // A row of the upgrades table applied to the unit (tUnitLogicUpgrades.cpp): its regeneration
    // (column 41), a new last bank of station 0 with the row's weapon (columns 7 to 9), its
    // hit-point modifier (column 28, hit points reset to the new maximum) and its proxy child
    // (columns 36 to 38). A row outside the table does nothing.
    void fApplyUpgradeRow(const Ekr::lip::tDataTable& upgrades, Ekr::s32 row);

    // The hit route. Every external hit enters through fReceiveHit, which answers the damage
    // done: the hit must affect the unit (a neutral source, friendly fire, or another team),
    // the unit must be alive unless the hit is forced, and the hit must count. A linked child
    // hands the hit to its hit-point parent by its LINKED_HITPOINTS value.
    Ekr::f32 fReceiveHit(const tHitRecord& hit);
    // The route after the hand-over to the replicated hit points: the checks above, the
    // parent link, then the hit taken. A hit a copy dealt to another machine's unit only
    // answers the damage it would do: the copy's hit points change when the owner's result
    // comes back, so that the hit counts once.
    Ekr::f32 fReceiveHitWithOption(const tHitRecord& hit, bool fromCopy = false);
    // The replicated hit points: the unit's own component, else that of its nearest hit-point
    // parent; null when none has one. Destroying, expiring, regenerating and persistent damage
    // run only where it is absent or the authority.
    void fSetHitPointComponent(const Ekr::tRefCounterPtr<tHitPointSyncComponent>& component)
    {
        mHitPointSync = component;
    }
    tHitPointSyncComponent* fLinkedHitPointComponent() const noexcept;
    bool fHitPointsAuthoritative() const noexcept;
    void fSetStateEvents(const Ekr::tRefCounterPtr<tStateEventSyncComponent>& component)
    {
        mStateEvents = component;
    }
    tStateEventSyncComponent* fStateEventQueue() const noexcept { return mStateEvents.fGetRawPtr(); }
    // In a networked game: which player holds the unit (null without a lock or holder), and
    // the replicated facing step.
    void fSetUseLock(tNetUseLockSync* lock) { mUseLock = lock; }
    tNetUseLockSync* fUseLock() const noexcept { return mUseLock.fGetRawPtr(); }
    tPlayer* fLockHolderPlayer() const { return mUseLock ? mUseLock->fHolderPlayer() : nullptr; }
    void fSetRotationStepSync(tNetRotationStepSync* sync) { mRotationStepSync = sync; }
    tNetRotationStepSync* fRotationStepSync() const noexcept { return mRotationStepSync.fGetRawPtr(); }
    // The state tree of a unit that came into play during a networked level (spawned, dropped or
    // given to a player); null for none.
    void fSetSpawnedUnitSync(tNetSyncComponent* sync) { mSpawnedUnitSync = sync; }
    tNetSyncComponent* fSpawnedUnitSync() const noexcept { return mSpawnedUnitSync.fGetRawPtr(); }
    // The damage of the hit for this unit at the scale; applied unless query only.
    Ekr::f32 fTakeHit(Ekr::f32 scale, const tHitRecord& hit, bool queryOnly);
    // Takes the amount off the hit points (stages, floor, kill); false when the unit took
    // nothing.
    bool fApplyHitPoints(Ekr::f32 amount, const tHitRecord& hit, tDamageResult& result, bool childTransfer);
    // A hit that would kill is taken over by a derived unit (a hero ejecting, say): true and
    // the unit takes nothing.
    virtual bool fInterceptLethalDamage(const tHitRecord&, Ekr::f32) { return false; }
    // After-effects of an applied hit.
    virtual void fApplyDamage(const tHitRecord& hit, const tDamageResult& result);
    // A hit from the team affects the unit.
    bool fAffectedBy(Ekr::s32 team) const noexcept;
    // A player's shot is refused by a unit that a player controls, or that rides below one.
    bool fAcceptsShot(const tDamageSource& source) const noexcept;
    // A hit made on a peer that does not own its attacker is refused by a unit whose hit points
    // are replicated (the owner's hit reaches it through the replication) and by one whose use
    // the network shares, a generator say: its hit points are not replicated, so the copy of a
    // shot would deal it damage the owner's own shot did not.
    bool fAcceptsRemoteHit(const tDamageSource& source) const noexcept
    {
        return source.mRemote == 0 || (fLinkedHitPointComponent() == nullptr && mUseLock == nullptr);
    }
    virtual bool fTakesDamage() const noexcept { return mTakesDamage; }
    void fSetTakesDamage(bool on) noexcept { mTakesDamage = on; }
    virtual bool fIsAliveAndDamageable() const noexcept;
    // Alive as hits, crushers, melee, weapon targeting, projectiles and explosions see it: a
    // unit a player's character stands for counts only once user control of it has begun.
    bool fIsTargetable() const noexcept
    {
        return fIsAliveAndDamageable() && (!mUserControllable || fUserControlBegan());
    }
    bool fUserControllable() const noexcept { return mUserControllable; }
    void fSetUserControllable(bool on) noexcept { mUserControllable = on; }
    // Whether a player has taken control of the unit once (true for units that are no
    // player-controllable character).
    virtual bool fUserControlBegan() const noexcept { return true; }
    // Hit points over the maximum, 0..1; 0 when the maximum is 0.
    Ekr::f32 fHealthPercent() const;
    Ekr::f32 fHitPointsMinPercent() const noexcept { return mHitPointsMinPercent; }
    void fSetHitPointsMinPercent(Ekr::f32 percent) noexcept { mHitPointsMinPercent = percent; }
    // Shared with the units that stand for this one.
    tUnitSharedState& fSharedState() const noexcept { return *mSharedState; }
    // Makes the unit stand for the other: from now on they share one state.
    void fShareStateWith(const tUnitLogic& other) { mSharedState = other.mSharedState; }
    Ekr::f32 fThrottleScale() const noexcept { return mSharedState->mThrottleScale; }
    void fSetThrottleScale(Ekr::f32 scale) noexcept { mSharedState->mThrottleScale = scale; }
    Ekr::u32 fStageCount() const noexcept { return mSharedState->mStageCount; }
    // Two or more stages add the critical-stage tint layer.
    void fSetStageCount(Ekr::u32 count);
    // The stage of a health fraction (0 at full health, at most count - 1) and where in its
    // band the fraction lies, in [0, 1).
    static Ekr::u32 fStageIndex(Ekr::f32 fraction, Ekr::u32 count) noexcept;
    static Ekr::f32 fStageFraction(Ekr::f32 fraction, Ekr::u32 count) noexcept;

    // Makes every direct child entity of the unit (a proxy replaced by what it wraps) that has
    // a LINKED_HITPOINTS value and a unit logic a hit-point child of this unit, listed by its
    // WEAPON_INDEX value (26 without one) and all together. Children found earlier stay listed.
    static constexpr Ekr::u32 cEnumWeaponIndex = 23;
    static constexpr Ekr::u32 cLinkedChildLists = 27;
    void fFindHitpointLinkedChildren();
    Ekr::u32 fHitpointLinkedChildrenCount() const noexcept
    {
        return static_cast<Ekr::u32>(mAllLinkedChildren.size());
    }
    // Null for an index out of range or a child gone.
    Ekr::tEntity* fHitpointLinkedChild(Ekr::u32 index) const noexcept;
    Ekr::u32 fLinkedChildCount(Ekr::u32 list) const noexcept
    {
        return list < mLinkedChildren.size() ? static_cast<Ekr::u32>(mLinkedChildren[list].size()) : 0;
    }

    // Links the unit's hits to the parent (null unlinks); the unit's weapons then fire for the
    // parent (for the unit itself once unlinked).
    void fSetHitPointParent(tUnitLogic* parent);
    tUnitLogic* fHitPointParent() const noexcept;

    // Takes the damage on behalf of the team through the hit route.
    void fDealDamage(Ekr::f32 amount, Ekr::s32 fromTeam) override;
    // Kills the unit with a hit of 100 times its hit points from a neutral source; forced
    // kills also reach dead and ghost units.
    void fDestroy() override { fDestroy(true); }
    void fDestroy(bool forced);
    void fDestroySilently();
    void fDestroyByTeam(Ekr::s32 team);
    // A forced kill in the name of the last hit's source (team, attacker and player); plain
    // without a hit taken.
    void fDestroyByLastAttacker();
    // The kill handling ran (once).
    bool fIsDestroyed() const noexcept override { return mRemoved; }
    bool fNoDestroyEffects() const noexcept { return mNoDestroyEffects; }
    bool fKilledEnemy() const noexcept { return mKilledEnemy; }
    Ekr::s32 fKillerPlayer() const noexcept { return mKillerPlayer; }
    // The killing hit's player as a seat of the session (the other machine's player too).
    tPlayer* fKillerSeat() const noexcept { return mKillerSeat.fGet(); }
    Ekr::s32 fLastDamageTeam() const noexcept { return mLastDamageTeam; }
    Ekr::f32 fRegenTimer() const noexcept { return mRegenTimer; }

    // The per-frame update. ActST scales the frame time, counts the target cooldown, the
    // regeneration and the timed removal down and draws random AI targeting; AnimateMT runs
    // the fade-in; CoRenderMT blends the throttle. They touch only the unit's own state.
    void fActST(Ekr::f32 frameTime) override;
    void fAnimateMT(Ekr::f32 frameTime) override;
    void fCoRenderMT(Ekr::f32 frameTime) override;
    // The special-camera tint and the name plates of the players on this machine.
    void fPreRenderST(Ekr::f32 frameTime) override;

    // The player the unit belongs to by his index among this machine's players, -1 for none;
    // setting one also gives the unit that player's team (when the host knows it) and leaves the
    // unit without an owner seat.
    Ekr::s32 fOwningPlayer() const noexcept { return mSharedState->mOwningPlayer; }
    void fSetOwningPlayer(Ekr::s32 player);
    // The owner as a seat of the session (the other machine's player too, whom this machine
    // knows by his seat only); null when the owner was given by index alone. The unit's figures
    // count for the index's player, else for this seat.
    tPlayer* fOwningSeat() const noexcept { return mSharedState->mOwningSeat.fGet(); }
    // The player owns the unit at the index (-1 for another machine's player) and as his seat;
    // the unit takes the team of the index's player, else the seat's.
    void fSetOwner(Ekr::s32 index, tPlayer& seat);
    // The player owns the unit by his id, which is his index here unless this machine holds
    // another player there (a copy of another machine's player carries that machine's id): then
    // by his index here, if any.
    void fSetOwningPlayer(tPlayer& player);
    // A player takes the unit: its team becomes the player's and the player its owner.
    void fSetUserTeam(tPlayer& player);
    // Script "UseDefaultEndTransition": the unit ends through the default end transition.
    bool fUseDefaultEndTransition() const noexcept { return mUseDefaultEndTransition; }
    void fSetUseDefaultEndTransition(bool on) noexcept { mUseDefaultEndTransition = on; }
    // A player bought or adopted the unit (a player vehicle so marked is not replaced when it
    // is destroyed).
    bool fPurchased() const noexcept { return mPurchased; }
    void fSetPurchased(bool on) noexcept { mPurchased = on; }
    // The unit's own AI is off (a player vehicle nobody sits in, or one parked for the players).
    bool fAIDisabled() const noexcept { return mAIDisabled; }
    void fSetAIDisabled(bool on) noexcept { mAIDisabled = on; }
    // The wave list that spawned the unit keeps its AI from firing.
    bool fWaveDisabledAIFire() const noexcept { return mWaveSpawn && mWaveSpawn->fWaveDisablesAIFire(); }
    // The health fraction the unit's health bar shows, set after every hit.
    virtual void fSetHealthBarPercent(Ekr::f32 percent);
    Ekr::f32 fHealthBarPercent() const noexcept { return mHealthBarPercent; }
    // The enemy health bar, sized by the row's column 25, at the health-bar offset; none for a
    // unit of no team, without hit points, in the front end or below a boss (which shows the
    // boss bar).
    static constexpr Ekr::s32 cColumnHealthBarSize = 25;
    static constexpr Ekr::u32 cEnumSpecialLevelObject = 11;
    void fAddHealthBar();
    // The key "SpecialCamTint" gives the player's special-camera tint of the unit; the engine's
    // default tint for other keys, players and units without the record.
    Ekr::Math::tVec4f fTintColour(const Ekr::tStringPtr& key, Ekr::s32 player) const;
    // The renderables' per-instance query: the tint colour of the name for the player index.
    void fQueryInstanceVector(Ekr::Math::tVector4<Ekr::f32>& out, const Ekr::tStringPtr& name,
                              Ekr::u32 index) override;
    // "SpecialCamTint".
    static const Ekr::tStringPtr& fCameraTintKey();
    // One entry per player for units of teams 0 and 1 from their spawn on; null otherwise.
    const tUnitPlayerLooks* fPlayerLooks() const noexcept { return mPlayerLooks.get(); }
    // The entity's CHARACTER_PROPS value picks its country's props: each of the children
    // "l_prop", "r_prop" and "attach_helm0" is replaced by the scene its column names, and
    // those with none are deleted. Nothing without the value, a country or its table.
    void fApplyCharacterProps();
    // The entity's CHARACTER_PROPS value names a props row with a helmet (column 2).
    bool fHasHelmetProp() const;
    // Under a proxy parent the scene replaces the entity, taking its name (the entity stays
    // when the spawn fails); otherwise it is spawned below the entity. The new entity or null.
    static Ekr::tEntity* fSpawnReplace(Ekr::tEntity* entity, const Ekr::tFilePathPtr& path);
    tUnitHealthBar* fHealthBar() const noexcept { return mHealthBar.fGetRawPtr(); }
    // The bar's colour, and that of every local player's boss bar.
    void fSetHealthBarColor(const Ekr::Math::tVec4f& colour);
    // The strategy camera's icon marker, made from the control script of the index (37 at the
    // spawn of a unit of team 0 or 1 whose row names a strategy icon).
    static constexpr Ekr::s32 cIconMarkerScript = 37;
    void fAddIconMarker(Ekr::s32 scriptIndex);
    tUnitIconMarker* fIconMarker() const noexcept { return mIconMarker.fGetRawPtr(); }
    void fSetHealthBarVisible(Ekr::s32 visible);
    // Hit points over the maximum, unclamped.
    void fUpdateMarkerHealth();
    void fSetMarkerIcon(const Ekr::tFilePathPtr& path);
    void fSetMarkerIconBg(const Ekr::tFilePathPtr& path);
    void fEnableMarkerForUser(Ekr::s32 player);
    // A landed bullet or explosion on infantry lets the attacking local player, whose unit the
    // player controls, hear the row's hit-confirm event, at most once per 0.5-0.6 s game-wide.
    void fHitConfirm(const tHitRecord& hit);

    // The player who directly controls the unit, -1 for none.
    Ekr::s32 fControllingPlayer() const noexcept { return mSharedState->mControllingPlayer; }
    void fSetControllingPlayer(Ekr::s32 player) noexcept
    {
        mSharedState->mControllingPlayer = player;
        fRefreshSelectionTint();
    }
    Ekr::f32 fTimeScale() const noexcept { return mTimeScale; }
    // Ignored while the time scale is disabled.
    void fSetTimeScale(Ekr::f32 scale) noexcept;
    bool fDisableTimeScale() const noexcept { return mDisableTimeScale; }
    // Disabling also resets the time scale to 1.
    void fSetDisableTimeScale(bool on) noexcept;
    Ekr::f32 fLevelTimeScale() const noexcept { return mLevelTimeScale; }
    Ekr::f32 fTargetCooldown() const noexcept { return mTargetCooldown; }
    void fSetTargetCooldown(Ekr::f32 seconds) noexcept { mTargetCooldown = seconds; }
    void fSetRegeneration(Ekr::f32 delay, Ekr::f32 rate) noexcept;
    // Stored only when min <= max.
    void fSetRandomTargetingTime(Ekr::f32 min, Ekr::f32 max) noexcept;
    void fSetRandomTargetingChance(Ekr::f32 chance) noexcept { mRandomTargetChance = chance; }
    bool fTargetingEnabled() const noexcept { return mTargetingEnabled != 0; }
    void fSetForceAIFire(bool on) noexcept { mForceAIFire = on; }
    // Deletes the unit after the seconds of scaled time; it takes no damage meanwhile.
    void fStartFadeOut(Ekr::f32 seconds) noexcept;
    void fStartFadeIn(Ekr::f32 seconds) noexcept;
    Ekr::f32 fFadeInLeft() const noexcept { return mFadeInLeft; }
    Ekr::f32 fThrottle() const noexcept { return mThrottle; }
    Ekr::f32 fPathThrottle() const noexcept { return mPathThrottle; }
    void fSetPathThrottle(Ekr::f32 throttle) noexcept { mPathThrottle = throttle; }
    void fSetThrottleBlend(Ekr::f32 rate) noexcept { mThrottleBlend = rate; }
    Ekr::f32 fThrottleBlend() const noexcept { return mThrottleBlend; }
    // The unit's path, as far as the base needs it: whether the path's override holds (random
    // targeting then waits), and the throttle level 0..10 the path wants now (its override's,
    // else its current waypoint's THROTTLE value); above 10 it wants none and the last one
    // stays. Units that follow paths answer from their path.
    virtual bool fPathOverride() const { return false; }
    virtual Ekr::s32 fPathThrottleLevel() const { return cNoThrottleLevel; }
    static constexpr Ekr::s32 cNoThrottleLevel = 11;
    static constexpr Ekr::u32 cEnumThrottle = 24;
    // The waypoint's THROTTLE value, 11 without one.
    static Ekr::s32 fWaypointThrottleLevel(const Ekr::tEntity* waypoint) noexcept;
    void fSetThrottleOverride(Ekr::f32 throttle) noexcept { mThrottleOverride = throttle; }

    // Sound-engine events of the unit: damaged (a state change), destroyed and removed (not
    // for characters).
    static constexpr Ekr::u32 cAudioDamaged = 0x32674F89;
    static constexpr Ekr::u32 cAudioDestroyed = 0x23F0A400;
    static constexpr Ekr::u32 cAudioRemoved = 0xFF9DEF78;
    // Also removed: a character logic riding as a vehicle.
    static constexpr Ekr::u32 cAudioVehicleCharacterRemoved = 0x0237DA4E;
    // Spawned: the unit's audio source, a child of its entity named after the unit id, with
    // the switches "UNIT_ID" (the entity's AUDIO_TYPE_ID value, else the unit id) and
    // "Barrage_Faction" (the country).
    static constexpr Ekr::u32 cAudioSpawned = 0x857A0422;
    static constexpr Ekr::u32 cAudioVehicleCharacterSpawned = 0x261BA48C;
    static constexpr Ekr::u32 cEnumAudioTypeId = 30;
    // The delivery box's switch on the owning player's audio source: spawn and removal.
    static constexpr Ekr::u32 cDeliverySwitch = 0x24C881BD;
    static constexpr Ekr::u32 cDeliverySpawned = 0xFBF756F8;
    static constexpr Ekr::u32 cDeliveryRemoved = 0x01994745;
    Ekr::tAudioSource* fAudioSource() const noexcept { return mAudioSource.fGetRawPtr(); }
    // Infantry and heroes are characters.
    bool fIsCharacter() const noexcept;
    // Through the host's recorder when it has one, else on the unit's audio source.
    void fPostAudioEvent(Ekr::u32 eventId);
    // Posts the named event on the unit's audio source; nothing without one.
    void fAudioEvent(const Ekr::tStringPtr& eventName);
    // An entity below the unit whose source follows the unit's (its events, its switches and
    // game parameters, or both): kept until the unit's audio linker is made at spawn, given to
    // it from then on.
    void fAddAudioChild(Ekr::tEntity& child, tUnitAudioLinker::tLists lists);
    // Every audio logic below the unit joins the unit source's event children (first set), its
    // parameter children (second set) or both, as soon as its source exists; with the first set
    // the "UNIT_ID" switch is set again. Nothing without an audio source.
    void fLinkChildAudioLogics(Ekr::s32 first, Ekr::s32 second);
    const tUnitAudioLinker* fAudioLinker() const noexcept { return mAudioLinker.fGetRawPtr(); }
    Ekr::u32 fPendingAudioChildCount() const noexcept { return mPendingAudioChildren.fCount(); }
    // A unit delivered in a box: the owning player's delivery switch goes to removal and the
    // row's removal event plays on the master audio source.
    void fDeliveryBoxRemoved();

    // Damage states (intact, damaged, wrecked; a single-state breakable is replaced by a puff).
    // The range is read from the entity tree at spawn; infantry has none.
    static constexpr Ekr::s32 cNoStateOverride = 255;
    void fSetUpDamageStates();
    // The state a hit leads to: the current one under an override, else the state of the health
    // fraction after the hit between the first and the last state.
    virtual Ekr::s32 fDamageStateForHit(const tHitRecord& hit, const tDamageResult& result) const;
    // Steps one state at a time to the hit's state; a breakable that reaches its destroy state is
    // replaced by the puff effect.
    void fUpdateDamageState(const tHitRecord& hit, const tDamageResult& result);
    // One state change with debris: the pieces that break off fly with the push, some trailing
    // fire. Nothing without a level.
    void fChangeDamageState(Ekr::s32 state, const Ekr::Math::tVec3f& push);
    // A state change that throws no debris.
    void fSetDamageState(Ekr::s32 state);
    virtual void fOnDamageStateChanged();
    // Stores the override (255 none) and, unless kept, switches to it at once.
    void fSetStateOverride(Ekr::s32 state, bool keep);
    // Re-runs the state update for the current health.
    void fReapplyChangeState();
    Ekr::s32 fDamageState() const noexcept { return mDamageState; }
    Ekr::s32 fFirstDamageState() const noexcept { return mFirstDamageState; }
    Ekr::s32 fLastDamageState() const noexcept { return mLastDamageState; }
    Ekr::s32 fDestroyState() const noexcept { return mDestroyState; }
    bool fNoDamageStates() const noexcept { return mNoDamageStates; }
    bool fUsesDamageStates() const noexcept { return mUsesDamageStates; }
    void fSetUsesDamageStates(bool on) noexcept { mUsesDamageStates = on; }
    void fSetDestroyAtLastState(bool on) noexcept { mDestroyAtLastState = on; }
    // 0 gas, 1 fire, 2 stun, 3 none.
    Ekr::s32 fPersistentBehaviour() const noexcept { return mPersistentBehaviour; }
    void fSetPersistentBehaviour(Ekr::s32 behaviour) noexcept { mPersistentBehaviour = behaviour; }
    // The effect's files load as it is set and stay loaded while the unit holds it.
    const Ekr::tStringPtr& fDestroyedEffect() const noexcept { return mDestroyedEffect.fName(); }
    const Ekr::tGameEffectRef& fDestroyedEffectRef() const noexcept { return mDestroyedEffect; }
    void fSetDestroyedEffect(const Ekr::tStringPtr& effect)
    {
        mDestroyedEffect = Ekr::tGameEffectRef(effect, true);
    }
    void fSetAlternateDebrisMesh(const Ekr::tFilePathPtr& mesh) { mAltDebrisMesh = mesh; }
    void fSetAlternateDebrisMeshParent(const Ekr::tStringPtr& name) { mAltDebrisParentName = name; }
    // The explosion named by the row's column 42, on behalf of the killer player or the unit;
    // null for an empty column or without an entity.
    Ekr::tEntity* fSpawnDestroyExplosion();
    // Breaks the alternate debris mesh into its parts: some parts with an effect, or all of
    // them without; nothing after a kill without destroy effects. The parts made.
    Ekr::u32 fExplodeIntoParts();
    Ekr::u32 fExplodeIntoAllParts();
    // The generator of draws that change play (targeting, debris, trails, the parts made).
    static Ekr::tRandom& fRandom();
    // A 32-bit seed drawn from that generator (Ekr::tRandom::fSeedFromDraw). Main thread.
    static Ekr::u32 fDrawSeed() { return Ekr::tRandom::fSeedFromDraw(fRandom().fFloatZeroToOne()); }

    // The death cry, while the game's count of death cries allows another.
    void fVocDeath();
    // Selectable: the entity is tagged selectable and selection is on.
    bool fEnableSelection() const noexcept;
    // The unit's selection test: fEnableSelection here; kinds add their own waits to it.
    virtual bool fSelectionEnabled() const noexcept { return fEnableSelection(); }
    void fSetSelectable(bool on) noexcept { mSelectionEnabled = on; }
    // A player selected the unit; a highlighted unit shows the selection tint whatever else.
    virtual void fSetSelected(bool selected) noexcept
    {
        mSelected = selected;
        fRefreshSelectionTint();
    }
    bool fSelected() const noexcept { return mSelected; }
    void fSetHighlighted(bool highlighted) noexcept
    {
        mHighlighted = highlighted;
        fRefreshSelectionTint();
    }
    // The strength of the selection tint: 1 highlighted, or selected while no player controls
    // the unit; else 0.
    Ekr::f32 fSelectionTint() const noexcept { return mSelectionTint; }
    void fRefreshSelectionTint() noexcept
    {
        mSelectionTint = mHighlighted || (mSelected && mSharedState->mControllingPlayer < 0) ? 1.0f : 0.0f;
        if (tUnitTintLayer* layer =
                mTints.fCount() >= 2 ? mTints.fLayer(tUnitTintStack::cSelection) : nullptr)
        {
            layer->fSetTarget(mSelectionTint);
        }
    }

    // Presentation (tUnitLogicPresentation.cpp). The tint layers; derived units replace them.
    tUnitTintStack& fTints() noexcept { return mTints; }
    const tUnitTintStack& fTints() const noexcept { return mTints; }
    // A hit flashes the damage layer for Gameplay_UnitTint_DamageDuration with the blend.
    void fFlashDamageTint(Ekr::f32 blend);
    void fSetDamageTintColor(const Ekr::Math::tVec4f& colour);
    void fFlashCriticalTint(const Ekr::Math::tVec4f& colour, Ekr::f32 seconds, Ekr::f32 rate);
    // Script "EnableRTSCursorPulse": layer 0 glows while a friendly cursor is near.
    void fEnableRTSCursorPulse();
    // 1 - fade-in left / fade-in during a fade-in, else lifetime left / lifetime during a timed
    // removal, else 1.
    Ekr::f32 fTintAlpha() const noexcept;
    // Ticks the layers and, when anything changed, the entity takes the stack's colour with
    // the alpha; nothing for a ghost. The derived units' updates call it.
    void fUpdateTint(Ekr::f32 dt);
    const Ekr::Math::tVec4f& fDrawnTint() const noexcept { return mDrawnTint; }
    // The cost the purchase text shows.
    void fSetPurchaseCost(Ekr::s32 cost) noexcept { mPurchaseCost = cost; }
    Ekr::s32 fPurchaseCost() const noexcept { return mPurchaseCost; }
    // Class, "\n", "Cost_NoFormat", " ", the money string of the cost, "\n\n", name, "\n",
    // purchase description.
    Ekr::tLocalizedString fPurchaseText() const;
    // The icons of the unit's row: unit type (column 4), strategy camera icon and its tint (58,
    // 59); empty without them.
    static constexpr Ekr::s32 cColumnUnitTypeIcon = 4;
    static constexpr Ekr::s32 cColumnStrategyCamIcon = 58;
    static constexpr Ekr::s32 cColumnStrategyCamIconTint = 59;
    Ekr::tFilePathPtr fRowPath(Ekr::s32 column) const;
    Ekr::tStringPtr fRowString(Ekr::s32 column) const;
    Ekr::Math::tVec2f fRowPair(Ekr::s32 column) const;

    // The unit reached an enemy goal box: the first goal box of another team takes it, level
    // event 1 and tutorial event UNIT_REACHED_GOAL fire, the goal effect plays and the unit fades
    // out over "Gameplay_Units_ReachedGoalBoxFadeTimeS".
    void fReachedEnemyGoal();
    bool fReachedGoal() const noexcept { return mReachedGoal; }
    // The damage the unit does to the goal box it reaches: the row's column 53, 0 without it.
    static constexpr Ekr::s32 cColumnGoalDamage = 53;
    Ekr::f32 fGoalDamage() const { return fRowFloat(cColumnGoalDamage); }

    // The unit's extra mode; writing one also sets the program-wide last extra mode.
    Ekr::s32 fExtraMode() const noexcept { return mExtraMode; }
    void fSetExtraMode(Ekr::s32 mode) noexcept;
    static Ekr::s32 fLastExtraMode() noexcept;
    // Column 7 of the row truncated, 0 when the row has no column 7.
    Ekr::s32 fAttributeSize() const;

    // The pickup the unit carries (-1 none), also the entity's PICKUPS value.
    Ekr::s32 fPickup() const noexcept { return mPickup; }
    void fSetPickup(Ekr::s32 pickup);
    // Gives a unit that carries none the pickup and shows its icon above the unit; the icon
    // goes when the unit dies or is removed.
    void fAssignPickup(Ekr::s32 pickup);
    // A roll for a random pickup: a unit of another team than the main player's, while the level
    // lets it roll (tUnitServices::fRandomPickupsAllowed), that is no special level object and
    // shares no linked hit points, is given the barrage roll when a draw from the synchronised
    // generator in [0, 1) is at most Gameplay_RandomPickupFreq (-1 by default: never). The draw
    // is made whenever the unit may roll.
    void fRollRandomPickup();
    void fRemovePickupIcon();
    bool fHasPickupIcon() const noexcept { return mPickupIconShown; }
    // Entering an alarm zone asks the entity to re-apply its motion state.
    Ekr::s32 fInAlarmZone() const noexcept { return mInAlarmZone; }
    void fSetInAlarmZone(Ekr::s32 in);
    Ekr::f32 fMovementSpeedModifier() const noexcept { return mMovementSpeedModifier; }
    void fSetMovementSpeedModifier(Ekr::f32 modifier) noexcept { mMovementSpeedModifier = modifier; }

    // Persistent effects: gas, fire or stun a hit leaves on the unit, hurting it every frame
    // until its time runs out.
    // The behaviour a hit leaves: its weapon's after-effect's, else its weapon's own; -1 none.
    static Ekr::s32 fPersistentBehaviourOf(const tHitRecord& hit) noexcept;
    // Starts the visual of the behaviour (0..2) for the seconds; false when one already runs
    // (its time is still renewed) or the behaviour is none.
    bool fStartPersistentEffect(Ekr::s32 behaviour, Ekr::f32 seconds);
    // The visual of persistent effect 0 (gas), 1 (fire) or 2 (stun); empty clears it. False for
    // another slot.
    bool fSetFireEffect(Ekr::s32 slot, const Ekr::tStringPtr& effect);
    const Ekr::tStringPtr& fFireEffect(Ekr::s32 slot) const noexcept { return mFireEffects[slot].fName(); }
    const Ekr::tGameEffectRef& fFireEffectRef(Ekr::s32 slot) const noexcept { return mFireEffects[slot]; }
    Ekr::f32 fPersistentTime() const noexcept { return mPersistentTime; }
    const tHitRecord* fPersistentHit() const noexcept { return mPersistentHit.fGetRawPtr(); }
    // Shows the text unless the same text showed within the interval; whether it showed.
    bool fShowFloatingText(const Ekr::tStringPtr& text, bool localized, const Ekr::Math::tVec4f& colour,
                           Ekr::f32 fontSize, Ekr::f32 interval);
    // The damage of the hit for this unit when it carries no amount: its weapon's damage for the
    // difficulty or versus play, scaled for the unit; 0 without a weapon.
    Ekr::f32 fResolveAmount(const tHitRecord& hit) const;

    // The weapon stations, made as the array grows; a station that does not exist reads null.
    // An index of tWeaponStation::cMaxBanks or more is a script error that makes nothing.
    tWeaponStation* fWeaponStation(Ekr::u32 index);
    tWeaponStation* fWeaponStationPtr(Ekr::u32 index) const noexcept
    {
        return index < mWeaponStations.fCount() ? mWeaponStations[index].fGetRawPtr() : nullptr;
    }
    Ekr::u32 fWeaponStationCount() const noexcept { return mWeaponStations.fCount(); }
    // The station exists and holds the bank (and the bank the weapon); negative indices are
    // never valid.
    bool fWeaponBankIsValid(Ekr::s32 station, Ekr::s32 bank) const noexcept;
    bool fWeaponBankIsValid(Ekr::s32 station, Ekr::s32 bank, Ekr::s32 weapon) const noexcept;
    // Every weapon of every bank of every station, in that order, appended.
    void fAllWeapons(std::vector<tWeapon*>& out) const;
    // Every weapon of the unit names the unit (its entity; null for none) as the one it fires
    // for in its creation parameters.
    void fSetWeaponsFiringUnit(const tUnitLogic* unit);
    // The session statistics every weapon of the unit reports its player's shots to: a new,
    // non-empty name is kept and given to every weapon; applying gives every kept name to every
    // weapon (those made since, after a rebuild). A weapon reports to each name once, however
    // often the names are applied.
    void fAddShotStat(const Ekr::tStringPtr& name);
    void fApplyShotStats();
    const Ekr::tGrowableArray<Ekr::tStringPtr>& fShotStatNames() const noexcept { return mShotStatNames; }
    // Reserves and clips over a selection of (station, bank, weapon), -1 meaning all of them;
    // an index that names nothing selects nothing. Unlimited is -1 (tWeapon::cUnlimitedPool,
    // tWeapon::cUnlimitedAmmo); limited, the reserve is the descriptor's pool size with the
    // weapon's overrides and the clip the weapon's clip size. The queries are true when every
    // selected weapon is unlimited (also when none is selected).
    void fSetUnlimitedPool(bool unlimited, Ekr::s32 station = -1, Ekr::s32 bank = -1, Ekr::s32 weapon = -1);
    void fSetUnlimitedAmmo(bool unlimited, Ekr::s32 station = -1, Ekr::s32 bank = -1, Ekr::s32 weapon = -1);
    bool fHasUnlimitedPool(Ekr::s32 station = -1, Ekr::s32 bank = -1, Ekr::s32 weapon = -1) const;
    bool fHasUnlimitedAmmo(Ekr::s32 station = -1, Ekr::s32 bank = -1, Ekr::s32 weapon = -1) const;
    // The reload-time multiplier of the overrides of weapon 0 of bank 0 of station 0; 1 without
    // that weapon.
    Ekr::f32 fReloadTimeScaleModifier() const noexcept;
    // The largest outer and smallest inner range of the stations (0 and 1e10 without one).
    Ekr::f32 fOuterRange() const noexcept;
    Ekr::f32 fInnerRange() const noexcept;
    // The smallest goal-box engage distance of the unit's weapons (the largest float without one).
    Ekr::f32 fGoalBoxEngageDistance() const;
    // Every bank's enable flag follows; the hit-point-linked children hear DISABLE or ENABLE.
    void fDisableAIWeaponFire(bool disable);
    bool fAIWeaponFireEnabled() const noexcept;
    // A WEAPON_ACTION for bank `index` of station 0 (bank 0 when out of range) or the children.
    void fHandleWeaponAction(Ekr::s32 action, Ekr::s32 index);
    // 0 clears the AI target of every weapon of the bank, 1 takes a random explicit target,
    // n >= 2 explicit target n - 2; -1 in either argument does nothing.
    void fSetWeaponTargetIndex(Ekr::s32 bank, Ekr::s32 targetIndex);
    // While the delay is 0 or more it runs down; falling below 0 cancels the unit's fire.
    void fSetAIFireDelay(Ekr::f32 seconds) noexcept { mAIFireDelay = seconds; }
    Ekr::f32 fAIFireDelay() const noexcept { return mAIFireDelay; }
    void fTickAIFireDelay(Ekr::f32 dt);
    // The entity values and the tag a path point gives its orders with.
    static constexpr Ekr::u32 cEnumCargoIndex = 22;
    static constexpr Ekr::u32 cEnumWeaponAction = 25;
    static constexpr Ekr::u32 cEnumTargetIndex = 42;
    static constexpr Ekr::u32 cEnumFiringDuration = 92;
    static constexpr Ekr::u32 cTagDropCargo = 1u << 7;
    // A reached path point's weapon orders: the target of its TARGET_INDEX for the bank of its
    // WEAPON_INDEX, its WEAPON_ACTION, and its FIRING_DURATION (when given) as the AI fire delay.
    void fApplyWaypointWeaponOrders(const Ekr::tEntity& point);
    // A carrier at a FLAG_DROP_CARGO point drops the cargo of the point's CARGO_INDEX (5 without
    // one), the point becoming the drop's trigger point; false when the point asks for no drop or
    // the unit carries no cargo.
    bool fDropCargoAtPoint(Ekr::tEntity& point);
    // Drives the banks without a player: fire, end of fire, reloads, lock-on volleys. Only
    // where the unit's state events are authoritative or absent.
    void fAIFireTick();
    // Per frame on the main thread: every station's banks and weapons.
    void fUpdateWeapons(Ekr::f32 dt);
    // The match is over: every bank of every station ends its fire; the unit also stops
    // moving and its AI fire is off.
    void fSilenceWeapons() override;
    void fStopForEndGame() override;
    // The station of the crusher weapon, made on first use; whether crush targets are gathered.
    tWeaponStation& fCrusherStation();
    bool fCrusherEnabled() const noexcept { return mCrusherEnabled; }
    void fSetShouldUpdateCrusherVolumes(bool on) noexcept { mCrusherEnabled = on; }
    // The crusher weapon's descriptor by weapon id (empty: none; then the crusher destroys what
    // it runs over); false for an id the weapons table does not know. Its hits do the weapon's
    // damage scaled for versus or ordinary play.
    bool fSetCrusherWeapon(const Ekr::tStringPtr& weaponId);
    void fSetCrusherWeaponDesc(const tWeaponDescPtr& desc);
    // The crusher weapon's id, "" without one.
    Ekr::tStringPtr fCrusherWeaponId() const;
    // While the crusher is enabled, each frame: the crushed entities age, the units found in the
    // crusher volumes (children named "crusher") are gathered and crushed.
    void fAgeCrushed(Ekr::f32 dt);
    // Keeps the found units that may be crushed: not the unit itself, not a character, turret,
    // vehicle or seat of its own team, alive, no boss, and not kept from instant destruction.
    void fGatherCrushCandidates(const Ekr::tGrowableArray<Ekr::tEntity*>& found);
    // Hits each candidate once per the crusher weapon's fire interval, or destroys it without
    // a crusher weapon (a boss crusher or a pickup candidate also when it cannot be damaged).
    void fCrushTargets();
    // A query over the volume entities (descendants of the owner), each its combined box placed
    // in the owner's space, finding units by their collision and hit-detection volumes.
    void fSetUpVolumeProximity(Ekr::tProximity& proximity,
                               const Ekr::tGrowableArray<Ekr::tEntity*>& volumes) const;
    // The crusher entity list: the units a vehicle's swept collision test met this frame. The
    // crusher volumes act on them as on the units they find themselves; the vehicle empties it.
    std::vector<Ekr::tEntityWeakPtr>& fCrusherEntities() noexcept { return mCrusherEntities; }
    const std::vector<Ekr::tEntityWeakPtr>& fCrusherEntities() const noexcept { return mCrusherEntities; }
    Ekr::u32 fCrushCandidateCount() const noexcept { return static_cast<Ekr::u32>(mCrushCandidates.size()); }
    bool fIsCrushed(const Ekr::tEntity* entity) const { return mCrushed.find(entity) != mCrushed.end(); }
    // The unit's velocity (zero for units that do not move themselves); broken-off pieces
    // fly with it.
    virtual Ekr::Math::tVec3f fVelocity() const { return Ekr::Math::tVec3f(0.0f, 0.0f, 0.0f); }
    // A goal box of another team has the unit inside its zone.
    bool fGoalBoxCheck() const;
    // Whether a goal box of another team has the point inside its zone.
    bool fEnemyGoalBoxContains(const Ekr::Math::tVec3f& position) const;
    // The unit stands inside its team's area (true without one).
    bool fInsideTeamArea() const;
    // The player driving the unit, -1 for none; and as a seat of the session (null for none, or
    // where the index names him alone).
    virtual Ekr::s32 fDriverPlayer() const { return -1; }
    virtual tPlayer* fDriverSeat() const { return nullptr; }
    // A killing hit credited to the attacking unit and player (by his index, else his seat): the
    // player's team, else the unit's; forced also reaches units that cannot be damaged.
    void fDestroyBy(tUnitLogic* attacker, bool forced, Ekr::s32 player, tPlayer* seat = nullptr);
    void fDestroyByPlayer(Ekr::s32 player, bool forced);
    // The perk modifiers on the unit, made with it.
    tUnitPerkState* fPerkState() const noexcept { return mStats.fGetRawPtr(); }
    // The movement-speed modifier changed: characters and vehicles follow it.
    virtual void fOnMovementSpeedChanged() {}
    // A turret's face for the disruption and refund modifiers: whether it may be disrupted or
    // restored now, the change, and its total value.
    virtual bool fPerkMayDisrupt() const { return false; }
    virtual void fSetPerkDisrupted(bool /*on*/) {}
    virtual Ekr::s32 fPerkTotalValue() const { return 0; }
    // The unit's perk state, which reaches the unit for the modifiers.
    static tUnitPerkStatePtr fMakePerkState(tUnitLogic& unit);

    // Hit points back to the maximum.
    void fResetHitPoints();
    // The persistent hit's behaviour (0 gas, 1 fire, 2 stun), -1 none.
    Ekr::s32 fPersistentKind() const noexcept { return mPersistentKind; }
    // Marks the unit as held by the persistent behaviour for the seconds, with no visual or
    // damage of its own (a stunning blast).
    void fHoldPersistentKind(Ekr::s32 kind, Ekr::f32 seconds) noexcept
    {
        mPersistentKind = kind;
        mPersistentTime = seconds;
    }
    // Regenerating: a positive rate, the delay run out and the health below 0.99.
    bool fIsRegeneratingHealth() const;

    // Level events of the unit (tLevelEventCallbacks): 0 died, 1 reached an enemy goal, 3 at or
    // below 0 hit points; 2 and 4 only from script. Script functions registered for an event run
    // with the unit's script instance as `this` and the entity's logic as their argument, in
    // registration order.
    static constexpr Ekr::s32 cLevelEventCount = 5;
    static constexpr Ekr::s32 cLevelEventDied = 0;
    static constexpr Ekr::s32 cLevelEventReachedGoal = 1;
    static constexpr Ekr::s32 cLevelEventZeroHitPoints = 3;
    // False, and nothing is stored, for an event outside 0..4 or a value that is not a function.
    // Firing a unit without a table, or an event outside 0..4, does nothing.
    bool fRegisterForLevelEvent(Ekr::s32 event, const Ekr::tScriptObject& function);
    // The unit takes over the other's registry of level-event functions (a respawned hero).
    void fShareLevelEvents(const tUnitLogic& other) { mLevelEvents = other.mLevelEvents; }
    void fFireLevelEvent(Ekr::s32 event);
    // The script instance's "OnTick" and "OnStageChanged", looked up when it is bound.
    const Ekr::tScriptFunction& fOnTickFunction() const noexcept { return mOnTick; }
    // Whether the script's "OnTick" runs in the unit's act step (true here); a unit that answers
    // false calls it from a later step of its own frame.
    virtual bool fScriptTicksInAct() const noexcept { return true; }

    // The marching road. Units that walk, drive or fly own a unit path (null for the others).
    // The path tells its unit when a path starts or a point is reached (false: not handled),
    // and when a navigation request for it fails (with 1).
    static constexpr Ekr::s32 cLevelEventReachedEndOfPath = 2;
    virtual tUnitPath* fUnitPath() { return nullptr; }
    virtual bool fOnWaypointReached(Ekr::tPathEntity* /*point*/, tPathContext* /*context*/) { return false; }
    virtual void fOnPathFailure(Ekr::s32 reason)
    {
        mLastPathFailure = reason;
        ++mPathFailures;
    }
    Ekr::s32 fLastPathFailure() const noexcept { return mLastPathFailure; }
    Ekr::u32 fPathFailureCount() const noexcept { return mPathFailures; }
    // Set when the unit was given a path start whose path holds no cargo drop point.
    Ekr::u8 fPathStartFlag() const noexcept { return mPathStartFlag; }
    void fSetPathStartFlag(Ekr::u8 flag) noexcept { mPathStartFlag = flag; }
    // The path speed value of the unit's row (column 50; 0 without it), handed to its navigator.
    static constexpr Ekr::s32 cColumnPathSpeed = 50;
    Ekr::f32 fPathSpeedColumn() const { return fRowFloat(cColumnPathSpeed); }
    // The size the front end's display cases show the unit at; 0 when the table lacks it.
    static constexpr Ekr::s32 cColumnDisplayScale = 51;
    Ekr::f32 fDisplayScale() const { return fRowFloat(cColumnDisplayScale); }
    // The unit's cargo, made on first use (script "Cargo").
    tCargo& fCargo();
    tCargo* fCargoIfAny() const noexcept { return mCargo.fGetRawPtr(); }
    // The items the unit carries on its model's anchors, made on first use (script
    // "Equipment"); "SpawnEquip" spawns them on the unit's entity when the manager exists.
    EquipmentManager& fEquipment();
    EquipmentManager* fEquipmentIfAny() const noexcept { return mEquipment.fGetRawPtr(); }
    void fSpawnEquipment();
    // What the level's camera looks at to focus on the unit: its child "focalPoint", else its
    // entity (null without one).
    Ekr::tEntity* fFocusEntity() const;
    // With a non-empty focus item the level focuses the camera on the unit's focus entity.
    void fFocusCamera(const Ekr::tStringPtr& item);
    // Hands the event to every item the unit's equipment has spawned, in list order.
    void fEquipmentLogicEvent(const Ekr::tLogicEvent& event);
    // Runs the motion state of that name on every item the unit's equipment has spawned whose
    // logic animates with a motion map, in list order, with the parameter table
    // {"OwnerLogic" = the unit}; items without one are passed over.
    void fEquipmentMotionState(const Ekr::tStringPtr& name);
    // What a dropped unit plays as it comes out of its carrier; empty for none.
    void fSetCargoSpawnAnimation(const Ekr::tStringPtr& animation)
    {
        mCargoSpawnAnimation = animation;
        mUseCargoSpawnAnimation = animation.fEmpty() ? 0 : 1;
    }
    const Ekr::tStringPtr& fCargoSpawnAnimation() const noexcept { return mCargoSpawnAnimation; }
    // The record of the unit's state for a rewind point: a plain save state here; derived units
    // may answer their own record or none.
    virtual tUnitSaveStatePtr fCreateSaveState(bool /*withState*/)
    {
        return tUnitSaveStatePtr(new tUnitSaveState());
    }
    // The frame time of the unit's own steps: scaled by its two time scales, with what its first
    // whole frame catches up of a late start.
    Ekr::f32 fScaledFrameTime(Ekr::f32 frameTime) const noexcept
    {
        return mTimeScale * mLevelTimeScale * (frameTime + mCatchUp);
    }
    // The unit came out `seconds` after it was due (its spawn found it due within the step of the
    // frame that made it, and it walks from the next frame): a unit whose steps alone move it
    // takes them with its first whole frame, from its next act step to that frame's end, so
    // that from then on it stands where a unit made on time would.
    void fSetLateStart(Ekr::f32 seconds) noexcept
    {
        mLateStart = fStepsMoveIt() && seconds > 0.0f ? seconds : 0.0f;
    }
    // Whether the unit's own steps move it by their time alone (a soldier's walk), so that a
    // longer step takes it further; a body the physics world moves answers false.
    virtual bool fStepsMoveIt() const noexcept { return false; }

    bool fIsBossWithBar() const noexcept override { return mBossWithBar != 0; }
    // A unit the level marks as its boss joins the level's boss bar.
    void fSetBossWithBar(bool on) noexcept override;

private:
    // The unit's row in its country's table, read through the host; 0 or empty when absent.
    Ekr::f32 fRowFloat(Ekr::s32 column) const;
    void fAddToLevel();
    void fRemoveFromLevel();
    void fOnKilled(const tHitRecord& hit, Ekr::f32 amount);
    // Tells the wave spawn, when the unit has one, that the unit is gone, and lets it go.
    void fLeaveWaveSpawn(tPlayer* killer);
    void fOnDestroyedInScene();
    void fTickPersistentEffect(Ekr::f32 t);
    void fHoldTriggers(bool held);
    void fThrowDebris(const Ekr::tGrowableArray<Ekr::tEntity*>& pieces, const Ekr::Math::tVec3f& push);
    Ekr::u32 fMakeParts(Ekr::u32 wanted, bool all);
    void fDeliverKillingHit(tHitRecord& hit);

    void fFindNamedChildren();
    void fBuildSelectionShapes();
    void fSetUpCrusher();
    void fSetUpAudio();
    void fSetUpAudioLinker();
    // The "UNIT_ID" switch value: the entity's AUDIO_TYPE_ID value string, else the unit id.
    Ekr::tStringPtr fUnitIdSwitch() const;
    void fPostMasterAudio(const Ekr::tStringPtr& eventName);
    void fTickCrusher(Ekr::f32 dt);
    void fRecordCrush(const tUnitLogic& crushed, Ekr::s32 driver, tPlayer* driverSeat);

    Ekr::tRefCounterPtr<tUnitSharedState> mSharedState{new tUnitSharedState()};
    Ekr::tScriptObject mScriptInstance;
    Ekr::tGrowableArray<Ekr::u32> mExtraUnitTypes;
    Ekr::u32 mNavMeshSize = 0;
    Ekr::tStringPtr mSpawnAudioEvent;
    Ekr::tStringPtr mRemoveAudioEvent;
    Ekr::tStringPtr mPersonalityName;
    Ekr::s32 mLogicType = cLogicTypeNone;
    Ekr::Math::tVec3f mTargetOffset{0.0f, 0.0f, 0.0f};
    Ekr::Math::tVec3f mHealthBarOffset{0.0f, 2.5f, 0.0f};
    Ekr::tGrowableArray<Ekr::tRefCounterPtr<Ekr::tEntity>> mCollisionShapes;
    Ekr::tGrowableArray<Ekr::tRefCounterPtr<Ekr::tEntity>> mSelectionShapes;
    Ekr::f32 mSelectionRadius = 0.0f;
    Ekr::f32 mCamZoom = 0.0f;
    std::array<Ekr::tRefCounterPtr<Ekr::tEntity>, cCamScopeAnchor> mCameraAnchors;
    Ekr::tEntityWeakPtr mScopeAnchor;
    Ekr::tRefCounterPtr<Ekr::tEntity> mAltDebrisParent;
    Ekr::s32 mFacingIndex = -1;
    Ekr::s32 mFacingSteps = 8;
    Ekr::f32 mFacingStepAngle = 0.785398f;
    Ekr::Math::tVec3f mFacingDir{0.0f, 0.0f, 1.0f};
    Ekr::AI::tAIData mAIData{this};
    Ekr::tGoalDrivenLogic* mGoalDriven = nullptr;
    Ekr::tScriptInstanceRef<Ekr::tGoalDrivenLogic> mGoalDrivenRef;
    Ekr::tRefCounterPtr<Ekr::tGoalDrivenLogic> mWrittenGoalDriven;
    Ekr::tGrowableArray<Ekr::tRefCounterPtr<Ekr::tEntity>> mExplicitTargets;
    Ekr::f32 mPowerLevel = 1.0f;
    Ekr::u8 mCharged = 0;
    Ekr::f32 mHealthBarPercent = 1.0f;
    Ekr::tRefCounterPtr<Ekr::tAudioSource> mAudioSource;
    Ekr::tGrowableArray<tUnitAudioLinker::tPending> mPendingAudioChildren;
    tUnitAudioLinkerPtr mAudioLinker;
    bool mPickupIconShown = false;
    bool mSelected = false;
    bool mHighlighted = false;
    Ekr::f32 mSelectionTint = 0.0f;
    tUnitTintStack mTints;
    Ekr::Math::tVec4f mDrawnTint{1.0f, 1.0f, 1.0f, 1.0f};
    Ekr::s32 mPurchaseCost = 0;
    Ekr::tRefCounterPtr<tUnitHealthBar> mHealthBar;
    Ekr::tRefCounterPtr<tUnitIconMarker> mIconMarker;
    // The unit as the hover panel asks it.
    class tHoverFace final : public Gui::tHoverUnit
    {
    public:
        explicit tHoverFace(const tUnitLogic& unit) noexcept : mUnit(unit) {}
        Ekr::Math::tVec3f fHoverPosition() const override { return mUnit.fHoverPosition(); }
        Ekr::tLocalizedString fHoverText() const override { return mUnit.fHoverText(); }
        Ekr::f32 fHoverHealth() const override { return mUnit.fHealthPercent(); }
        Ekr::s32 fHoverNumber() const override { return mUnit.fHoverNumber(); }
        bool fIsUsableNow() const override { return mUnit.fCanUse(); }
        bool fTurretUpgrades(Ekr::s32 (&values)[3]) const override { return mUnit.fTurretUpgrades(values); }
        bool fGeneratorLists(std::vector<tGeneratorList>& lists) const override
        {
            return mUnit.fGeneratorLists(lists);
        }

    private:
        const tUnitLogic& mUnit;
    };
    tHoverFace mHoverFace{*this};
    Ekr::tRefCounterPtr<Ekr::tProximity> mCrushProximity;
    std::vector<Ekr::tEntityWeakPtr> mCrushCandidates;
    std::vector<Ekr::tEntityWeakPtr> mCrusherEntities;
    // Entities crushed, by address, and the seconds before they may be crushed again.
    std::map<const Ekr::tEntity*, Ekr::f32> mCrushed;
    tWeaponDescPtr mCrusherWeapon;
    Ekr::f32 mCrusherDamageScale = 1.0f;
    Ekr::tScriptFunction mOnTick;
    tLevelEventCallbacksPtr mLevelEvents;
    // Script-facing values the unit keeps for other parts of the game.
    Ekr::f32 mOutwardDamageModifier = 1.0f;
    Ekr::f32 mChildDamageTintBlend = 1.0f;
    Ekr::f32 mMovementSpeedModifier = 1.0f;
    Ekr::s32 mFirstWaveLaunch = 0;
    Ekr::s32 mInAlarmZone = 0;
    Ekr::s32 mUseDeliveryBoxSpawnAnimation = 0;
    Ekr::s32 mUseCargoSpawnAnimation = 0;
    Ekr::tStringPtr mCargoSpawnAnimation;
    Ekr::tRefCounterPtr<tCargo> mCargo;
    EquipmentManagerPtr mEquipment;
    Ekr::s32 mLastPathFailure = 0;
    Ekr::u32 mPathFailures = 0;
    Ekr::u8 mPathStartFlag = 0;
    Ekr::s32 mPickup = -1;
    Ekr::tGrowableArray<Ekr::tStringPtr> mShotStatNames;
    Ekr::s32 mPersistentKind = -1;
    Ekr::f32 mPersistentTime = 10.0f;
    tHitRecordPtr mPersistentHit;
    Ekr::tRefCounterPtr<Ekr::tEntity> mPersistentEffectEntity;
    Ekr::tGameEffectRef mFireEffects[3];
    std::vector<std::pair<Ekr::tStringPtr, Ekr::f32>> mTimedTexts;
    bool mApplyingPersistentHit = false;
    Ekr::tRefCounterPtr<tHitPointSyncComponent> mHitPointSync;
    Ekr::tGrowableArray<tWeaponStationPtr> mWeaponStations;
    tWeaponStationPtr mCrusher;
    tUnitPerkStatePtr mStats;
    bool mCrusherEnabled = false;
    bool mInAliveList = false;
    bool mReachedGoal = false;
    bool mSelectionEnabled = true;
    std::vector<std::vector<Ekr::tEntityWeakPtr>> mLinkedChildren;
    std::vector<Ekr::tEntityWeakPtr> mAllLinkedChildren;
    bool mWaveListLooping = false;
    bool mWaveLaunched = false;
    bool mTrenchReleased = false;
    bool mInvalidPath = false;
    tWaveSpawnRecordPtr mWaveSpawn;
    Ekr::tRefCounterPtr<tStateEventSyncComponent> mStateEvents;
    tNetUseLockSyncPtr mUseLock;
    tNetRotationStepSyncPtr mRotationStepSync;
    Ekr::tRefCounterPtr<tNetSyncComponent> mSpawnedUnitSync;
    bool mUseDefaultEndTransition = false;
    bool mPurchased = false;
    bool mAIDisabled = false;
    Ekr::s32 mTeam = 2;
    Ekr::s32 mUnitType = 0;
    Ekr::s32 mCreationType = cCreationFromLevel;
    Ekr::tStringPtr mCountry{"DEFAULT"};
    Ekr::tStringPtr mUnitId{fNoUnitId()};
    Ekr::tStringPtr mLocKey{fNoUnitId()};
    Ekr::f32 mHitPoints = 10.0f;
    Ekr::f32 mHitPointsModifier = 1.0f;
    Ekr::f32 mDamageModifier = 1.0f;
    Ekr::f32 mDamageTransferModifier = 1.0f;
    Ekr::f32 mRegenDelay = 0.0f;
    Ekr::f32 mRegenRate = 0.0f;
    Ekr::s32 mFriendlyFire = 2;
    Ekr::f32 mHitPointsMinPercent = 0.0f;
    Ekr::f32 mRegenTimer = 0.0f;
    Ekr::s32 mLastDamageTeam = -1;
    tDamageSource mLastAttack;
    // The killing hit's attacking player: its index here and its seat of the session.
    Ekr::s32 mKillerPlayer = -1;
    tPlayerWeakPtr mKillerSeat;
    Ekr::tEntityWeakPtr mHitPointParent;
    Ekr::f32 mTimeScale = 1.0f;
    Ekr::f32 mLevelTimeScale = 1.0f;
    // A late start's seconds (fSetLateStart) until the next act step, which moves them to the
    // catch-up its frame's steps add.
    Ekr::f32 mLateStart = 0.0f;
    Ekr::f32 mCatchUp = 0.0f;
    Ekr::f32 mTargetCooldown = 0.0f;
    Ekr::f32 mRandomTargetMin = 0.0f;
    Ekr::f32 mRandomTargetMax = 0.0f;
    Ekr::f32 mRandomTargetTimer = 0.0f;
    Ekr::f32 mRandomTargetChance = 0.5f;
    Ekr::s32 mTargetingEnabled = 1;
    Ekr::f32 mLifetime = 0.0f;
    Ekr::f32 mLifetimeLeft = 0.0f;
    Ekr::f32 mFadeIn = 0.0f;
    Ekr::f32 mFadeInLeft = 0.0f;
    Ekr::f32 mThrottle = 1.0f;
    Ekr::f32 mPathThrottle = 1.0f;
    Ekr::f32 mThrottleOverride = -1.0f;
    Ekr::f32 mThrottleBlend = 0.2f;
    bool mDisableTimeScale = false;
    bool mForceAIFire = false;
    Ekr::f32 mAIFireDelay = -1.0f;
    bool mTakesDamage = true;
    // Set by the player-controllable character: hits wait for user control to begin.
    bool mUserControllable = false;
    std::unique_ptr<tUnitPlayerLooks> mPlayerLooks;
    bool mRemoved = false;
    bool mNoDestroyEffects = false;
    bool mKilledEnemy = false;
    Ekr::u32 mBossWithBar = 0;
    Ekr::s32 mFirstDamageState = 0;
    Ekr::s32 mLastDamageState = 0;
    Ekr::s32 mDestroyState = 0;
    Ekr::s32 mDamageState = 0;
    Ekr::s32 mStateOverride = cNoStateOverride;
    Ekr::s32 mPersistentBehaviour = 3;
    Ekr::s32 mExtraMode = 0;
    Ekr::tGameEffectRef mDestroyedEffect;
    Ekr::tFilePathPtr mAltDebrisMesh;
    Ekr::tStringPtr mAltDebrisParentName;
    bool mNoDamageStates = false;
    bool mDestroyAtLastState = false;
    bool mUsesDamageStates = true;
    Ekr::u32 mInLevelLists = 0;
    bool mSpawned = false;
    bool mSettingsApplied = false;
    bool mUnitTypeSet = false;
};
} // namespace Gav
