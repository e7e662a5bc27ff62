#include "game/unit/tUnitLogic.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "game/camera/tCameraUnitServices.hpp"
#include "game/unit/tUnitCameraServices.hpp"
#include "game/weapon/desc/tWeaponDesc.hpp"
#include "engine/scene/files/tCameraEntity.hpp"

#include "game/level/units/tLevelGoalBox.hpp"
#include "game/level/tLevelLogicTestVm_test.hpp"
#include "game/level/tTestUnitTables_test.hpp"

#include "engine/anim/skeleton/tKeyFrameEvent.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/scene/events/tLogicEvent.hpp"
#include "engine/scene/render/tCamera.hpp"
#include "engine/scene/shapes/tBoxEntity.hpp"
#include "engine/scene/world/tEntityWeakPtr.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/scene/world/tStateableEntity.hpp"
#include "engine/script/BaseScriptExports.hpp"
#include "game/unit/UnitDevVars.hpp"
#include "game/unit/logics/tDamageDealerEntity.hpp"
#include "game/unit/damage/tDebrisLogic.hpp"
#include "game/unit/state/tEntityStateChange.hpp"
#include "game/unit/damage/tExplosionLogic.hpp"
#include "game/unit/tHitPointSyncComponent.hpp"
#include "game/unit/damage/tNetDamageSync.hpp"
#include "game/unit/weapons/tNetWeaponBankSync.hpp"
#include "game/level/net/tNetObjectRegistry.hpp"
#include "game/weapon/bank/tWeaponBank.hpp"
#include "game/weapon/tFakeWeaponShotServices_test.hpp"
#include "game/weapon/tScreenTarget.hpp"
#include "engine/scene/events/tEventContext.hpp"
#include "game/unit/net/tStateEventSyncComponent.hpp"
#include "game/unit/tFakeUnitServices_test.hpp"
#include "game/level/data/tPerkTables.hpp"
#include "game/player/tPlayer.hpp"
#include "game/player/stats/SessionStatIds.hpp"

#include "engine/base/localisation/tLocMgr.hpp"
#include "engine/fx/tAudioLogic.hpp"
#include "platform/sound/SoundEngine.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace Gav
{
namespace
{
using Ekr::f32;
using Ekr::s32;
using Ekr::tStringPtr;
using Ekr::u32;

// The units table of the fixture: country "USA", columns 0..42. Columns 18-22 give the
// difficulty's maximum (100 + 10 d), 23 the versus one; the tank has no localisation key and
// is the one with a destruction explosion (column 42).

// A table of `columns` columns whose row BAR has 50 hit points and, in column 25 when the
// table has it, a health bar of 2 x 0.5.
std::string fBarTable(const char* name, s32 columns)
{
    std::string header = "row";
    std::string bar = "BAR";
    for (s32 c = 0; c < columns; ++c)
    {
        header += " | c" + std::to_string(c) + (c == 5 ? ":s" : c == 25 ? ":v" : ":n");
        bar += std::string(" | ") + (c == 5 ? "TURRET" : c == 18 ? "50" : c == 25 ? "2, 0.5" : "");
    }
    return std::string("[table ") + name + "]\n" + header + "\n" + bar + "\n";
}

std::string fUnitsSource()
{
    std::string header = "row";
    for (s32 c = 0; c <= 42; ++c)
    {
        const char* kind = c == 5 || c == 36 || c == 40 || c == 42 ? "s" : (c == 26 ? "v" : "n");
        header += " | c" + std::to_string(c) + ":" + kind;
    }
    std::string soldier = "SOLDIER";
    std::string tank = "TANK";
    std::string box = "BOX";
    for (s32 c = 0; c <= 42; ++c)
    {
        std::string cell;
        if (c == 5)
        {
            cell = "INFANTRY";
        }
        else if (c == 8 || c == 9)
        {
            cell = std::to_string(c * 10);
        }
        else if (c >= 11 && c <= 16)
        {
            cell = std::to_string(c * 2);
        }
        else if (c >= 18 && c <= 22)
        {
            cell = std::to_string(100 + 10 * (c - 18));
        }
        else if (c == 23)
        {
            cell = "500";
        }
        else if (c == 26)
        {
            cell = "2, 5";
        }
        else if (c == 36)
        {
            cell = "LOC_SOLDIER";
        }
        else if (c == 40)
        {
            cell = "Play_HitConfirm";
        }
        soldier += " | " + cell;
        tank += " | " + (c == 5    ? std::string("VEHICLE")
                         : c == 36 ? std::string()
                         : c == 42 ? "TANK_BLAST"
                                   : cell);
        box += " | " + (c == 5 ? std::string("TOY_BOX") : c == 36 ? std::string() : cell);
    }
    // "WIDE" reaches column 61: TURRET (200 hit points, a health bar of 1.5 x 0.25 and a
    // strategy icon) turns in 45-degree steps and fades in over 1.5 s; HUT has a facing step
    // without an integer part and no fade-in.
    std::string wide = "row";
    std::string turret = "TURRET";
    std::string hut = "HUT";
    for (s32 c = 0; c <= 61; ++c)
    {
        const bool text = c == 5 || c == 6 || c == 37 || c == 49;
        wide += " | c" + std::to_string(c) + (text ? ":s" : c == 25 ? ":v" : c == 58 ? ":f" : ":n");
        const char* t = "";
        const char* h = "";
        switch (c)
        {
            case 5:
                t = "TURRET", h = "LIGHT_PROP";
                break;
            case 6:
                t = "INFANTRY, BOGUS,AIR , HERO";
                break;
            case 30:
                t = "45", h = "0.5";
                break;
            case 37:
                t = "Play_Crate, Play_Drop, Stop_Drop", h = "Play_Crate,Play_HutDrop";
                break;
            case 49:
                t = "LARGE";
                break;
            case 18:
                t = "200";
                break;
            case 25:
                t = "1.5, 0.25";
                break;
            case 58:
                t = "gui/icons/turret.png";
                break;
            case 61:
                t = "1.5", h = "-1";
                break;
        }
        turret += std::string(" | ") + t;
        hut += std::string(" | ") + h;
    }
    // Two short tables: "SHORT" rows end at column 6, "LONG" rows at column 7.
    return "[table USA]\n" + header + "\n" + soldier + "\n" + tank + "\n" + box + "\n" + "[table WIDE]\n" +
           wide + "\n" + turret + "\n" + hut + "\n" +
           "[table SHORT]\nrow | c0:n | c1:n | c2:n | c3:n | c4:n | c5:s | c6:n\n"
           "SOLDIER | | | | | | INFANTRY | 6\n" +
           "[table LONG]\nrow | c0:n | c1:n | c2:n | c3:n | c4:n | c5:s | c6:n | c7:n\n"
           "SOLDIER | | | | | | INFANTRY | 6 | 3.75\n" +
           fBarTable("COLS25", 25) + fBarTable("COLS26", 26);
}

class UnitLogic : public tLevelLogicTestVm, public tTestUnitTables
{
protected:
    void SetUp() override
    {
        tLevelLogicTestVm::SetUp();
        ASSERT_TRUE(fLoad(fUnitsSource().c_str()));
        ASSERT_NE(mTables.fTable(tStringPtr("USA")), nullptr);
        mUnitHost.mUnitTables = [this] { return &mTables; };
        mUnitHost.mDifficulty = [this] { return mDifficulty; };
        mUnitHost.mDifficultyOverride = [this] { return mOverride; };
        mUnitHost.mGoalBoxFactor = [](s32 d) { return static_cast<Ekr::u32>(d + 2); };
    }
    void TearDown() override
    {
        fUnload();
        tLevelLogicTestVm::TearDown();
    }

    struct tUnit
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> mEntity;
        tUnitLogic* mLogic;
    };
    tUnit fSpawnUnit(const char* unitId, std::map<s32, s32> values = {}, Ekr::u32 tags = 0,
                     const char* country = "USA", const std::function<void(Ekr::tEntity&)>& build = {})
    {
        tUnit unit{Ekr::tRefCounterPtr<Ekr::tEntity>(new Ekr::tEntity()), new tUnitLogic()};
        if (build)
        {
            build(*unit.mEntity);
        }
        for (const auto& [type, value] : values)
        {
            unit.mEntity->fSetEnumValue(type, value);
        }
        unit.mEntity->fAddGameTags(tags);
        unit.mLogic->fSetUnitID(tStringPtr(unitId));
        unit.mLogic->fSetCountry(tStringPtr(country));
        unit.mEntity->fAcquireLogic(unit.mLogic);
        unit.mEntity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        return unit;
    }

    s32 mDifficulty = 0;
    s32 mOverride = -1;
    tFakeUnitServices mUnitHost;
};

TEST_F(UnitLogic, RowGivesTypeAndMaximumByDifficultySelectionAndVersus)
{
    struct tCase
    {
        const char* mUnit;
        s32 mDifficulty;
        s32 mOverride;
        bool mSelectable;
        bool mVersus;
        s32 mType;
        f32 mMax;
        f32 mLobbyPercent = -1.0f;
    };
    const tCase cases[] = {
        {"SOLDIER", 0, -1, false, false, UNIT_TYPE_INFANTRY, 100.0f},
        {"SOLDIER", 3, -1, false, false, UNIT_TYPE_INFANTRY, 130.0f},
        {"SOLDIER", 4, -1, false, false, UNIT_TYPE_INFANTRY, 140.0f},
        {"SOLDIER", 4, 2, false, false, UNIT_TYPE_INFANTRY, 120.0f},
        // Out of range counts as 0: -2 reads column 18, not the versus column.
        {"SOLDIER", 4, -2, false, false, UNIT_TYPE_INFANTRY, 100.0f},
        {"SOLDIER", 7, -1, false, false, UNIT_TYPE_INFANTRY, 100.0f},
        {"SOLDIER", 4, -1, true, false, UNIT_TYPE_INFANTRY, 110.0f},
        {"SOLDIER", 2, -1, true, true, UNIT_TYPE_INFANTRY, 500.0f},
        {"TANK", 1, -1, false, false, UNIT_TYPE_VEHICLE, 110.0f},
        // The goal box: times the factor of difficulty 1 (3), then the lobby's 40 % (-1 none).
        {"BOX", 1, -1, false, false, UNIT_TYPE_TOY_BOX, 330.0f},
        {"BOX", 1, -1, false, false, UNIT_TYPE_TOY_BOX, 132.0f, 40.0f},
        {"NOBODY", 2, -1, true, false, UNIT_TYPE_NONE, 0.0f},
    };
    for (const tCase& c : cases)
    {
        mMode = tGameMode();
        mMode.mState = tGameMode::cStateNormal;
        if (c.mVersus)
        {
            mMode.fAdd(tGameMode::cVersus);
        }
        ASSERT_NE(fSpawnLevel("level", "DevLevel()"), nullptr);
        mDifficulty = c.mDifficulty;
        mOverride = c.mOverride;
        tFakeUnitServices host(tFakeUnitServices::cOverInstalled);
        host.mGoalBoxLobbyPercent = [percent = c.mLobbyPercent] { return percent; };
        const tUnit unit = fSpawnUnit(c.mUnit, {}, c.mSelectable ? tUnitLogic::cTagSelectable : 0);
        const std::string label = std::string(c.mUnit) + " d" + std::to_string(c.mDifficulty) + " o" +
                                  std::to_string(c.mOverride) + (c.mSelectable ? " sel" : "") +
                                  (c.mVersus ? " vs" : "");
        EXPECT_EQ(unit.mLogic->fUnitType(), c.mType) << label;
        EXPECT_EQ(unit.mEntity->fQueryEnumValue(tLevelLogic::cEnumUnitType, -1), c.mType) << label;
        EXPECT_FLOAT_EQ(unit.mLogic->fMaxHitPoints(), c.mMax) << label;
        EXPECT_FLOAT_EQ(unit.mLogic->fHitPoints(), c.mMax) << label;
        unit.mEntity->fDelete();
        mSceneGraph->fRootEntity().fClearChildren();
    }
}

TEST_F(UnitLogic, RowValuesAndTheirAbsence)
{
    ASSERT_NE(fSpawnLevel("level", "DevLevel()"), nullptr);
    mDifficulty = 2;
    const tUnit soldier = fSpawnUnit("SOLDIER");
    EXPECT_FLOAT_EQ(soldier.mLogic->fSellValue(), 80.0f);
    EXPECT_FLOAT_EQ(soldier.mLogic->fRepairCost(), 90.0f);
    EXPECT_FLOAT_EQ(soldier.mLogic->fUnitAttributeDestroyValue(), 26.0f); // column 13
    EXPECT_FLOAT_EQ(soldier.mLogic->fRegenDelay(), 2.0f);
    EXPECT_FLOAT_EQ(soldier.mLogic->fRegenRate(), 5.0f);
    EXPECT_EQ(soldier.mLogic->fLocKey(), tStringPtr("LOC_SOLDIER"));

    const tUnit tank = fSpawnUnit("TANK");
    EXPECT_EQ(tank.mLogic->fLocKey(), tStringPtr("TANK"));
    tank.mLogic->fSetUnitID(tStringPtr("TANK2"));
    EXPECT_EQ(tank.mLogic->fLocKey(), tStringPtr("TANK2"));
    soldier.mLogic->fSetUnitID(tStringPtr("SOLDIER2"));
    EXPECT_EQ(soldier.mLogic->fLocKey(), tStringPtr("LOC_SOLDIER"));

    for (const tUnit& none : {fSpawnUnit("NOBODY"), fSpawnUnit("SOLDIER", {}, 0, "GB")})
    {
        EXPECT_EQ(none.mLogic->fUnitType(), UNIT_TYPE_NONE);
        EXPECT_FLOAT_EQ(none.mLogic->fMaxHitPoints(), 0.0f);
        EXPECT_FLOAT_EQ(none.mLogic->fSellValue(), 0.0f);
        EXPECT_FLOAT_EQ(none.mLogic->fRepairCost(), 0.0f);
        EXPECT_FLOAT_EQ(none.mLogic->fUnitAttributeDestroyValue(), 0.0f);
    }
}

TEST_F(UnitLogic, EntityValuesApplyOnceAtTheFirstSpawn)
{
    ASSERT_NE(fSpawnLevel("level", "DevLevel()"), nullptr);
    const tUnit unit =
        fSpawnUnit("SOLDIER",
                   {{tLevelLogic::cEnumTeam, TEAM_1},
                    {tUnitLogic::cEnumDamageTransferMultiplier, 9},
                    {tUnitLogic::cEnumFriendlyFire, 0},
                    {tUnitLogic::cEnumFireEffectOverride, FIREEFFECTOVERRIDE_BASIC_FIRE_LIGHT_SMOKE}},
                   1u << 25);
    EXPECT_EQ(unit.mLogic->fTeam(), TEAM_1);
    // The burning visual is the override's value string.
    EXPECT_EQ(unit.mLogic->fFireEffect(PERSISTENT_EFFECT_BEHAVIOR_FIRE),
              FIREEFFECTOVERRIDEEnumToValueString(FIREEFFECTOVERRIDE_BASIC_FIRE_LIGHT_SMOKE));
    EXPECT_FALSE(unit.mLogic->fFireEffect(PERSISTENT_EFFECT_BEHAVIOR_FIRE).fEmpty());
    EXPECT_FLOAT_EQ(unit.mLogic->fDamageTransferModifier(), 40.0f);
    EXPECT_TRUE(unit.mLogic->fFriendlyFire());
    EXPECT_FLOAT_EQ(unit.mLogic->fDamageModifier(), 0.0f);

    // A second spawn re-applies nothing.
    unit.mEntity->fSetEnumValue(tLevelLogic::cEnumTeam, TEAM_0);
    unit.mEntity->fSetEnumValue(tUnitLogic::cEnumDamageTransferMultiplier, 0);
    unit.mLogic->fSetUnitID(tStringPtr("TANK"));
    unit.mLogic->fOnSpawn();
    EXPECT_EQ(unit.mLogic->fTeam(), TEAM_1);
    EXPECT_EQ(unit.mLogic->fUnitType(), UNIT_TYPE_INFANTRY);
    EXPECT_FLOAT_EQ(unit.mLogic->fDamageTransferModifier(), 40.0f);

    // No values: team none, friendly fire unset and off, transfer 1.
    const tUnit plain = fSpawnUnit("SOLDIER");
    EXPECT_EQ(plain.mLogic->fTeam(), TEAM_NONE);
    EXPECT_EQ(plain.mLogic->fFriendlyFireValue(), 2);
    EXPECT_FALSE(plain.mLogic->fFriendlyFire());
    EXPECT_FLOAT_EQ(plain.mLogic->fDamageTransferModifier(), 1.0f);
    EXPECT_TRUE(plain.mLogic->fFireEffect(PERSISTENT_EFFECT_BEHAVIOR_FIRE).fEmpty());
}

TEST_F(UnitLogic, WideRowsGiveExtraTypesSizesAudioFacingAndFadeIn)
{
    ASSERT_NE(fSpawnLevel("level", "DevLevel()"), nullptr);
    tFakeUnitServices host(tFakeUnitServices::cOverInstalled);
    host.mTeamFacing = [](s32 team)
    { return team == TEAM_1 ? Ekr::Math::tVec3f(-1.0f, 0.0f, 0.0f) : Ekr::Math::tVec3f(0.0f, 0.0f, 1.0f); };

    const tUnit turret = fSpawnUnit("TURRET", {{tLevelLogic::cEnumTeam, TEAM_0}}, 0, "WIDE");
    const tUnitLogic& t = *turret.mLogic;
    EXPECT_EQ(t.fUnitType(), UNIT_TYPE_TURRET);
    // An unknown name is skipped, the others keep their order.
    ASSERT_EQ(t.fExtraUnitTypes().fCount(), 3u);
    EXPECT_EQ(t.fExtraUnitTypes()[0], static_cast<u32>(UNIT_TYPE_INFANTRY));
    EXPECT_EQ(t.fExtraUnitTypes()[1], static_cast<u32>(UNIT_TYPE_AIR));
    EXPECT_EQ(t.fExtraUnitTypes()[2], static_cast<u32>(UNIT_TYPE_HERO));
    EXPECT_EQ(t.fNavMeshSize(), static_cast<u32>(NAVMESH_UNIT_SIZE_LARGE));
    EXPECT_EQ(turret.mEntity->fQueryEnumValue(tUnitLogic::cEnumNavMeshUnitSize, -1), NAVMESH_UNIT_SIZE_LARGE);
    EXPECT_EQ(t.fSpawnAudioEvent(), tStringPtr("Play_Drop"));
    EXPECT_EQ(t.fRemoveAudioEvent(), tStringPtr("Stop_Drop"));
    EXPECT_NEAR(t.fFacingStepAngle(), 0.7853982f, 1e-6f);
    EXPECT_FLOAT_EQ(t.fFadeInLeft(), 1.5f);
    // Turns in steps: a level unit facing its team's way takes step 0.
    EXPECT_EQ(t.fFacingIndex(), 0);
    EXPECT_EQ(turret.mEntity->fQueryEnumValue(tUnitLogic::cEnumLogicType, -1), 3);

    // No integer part: no steps, the team's direction; -1 starts no fade-in; a list of two has
    // no removal event.
    const tUnit hut = fSpawnUnit("HUT", {{tLevelLogic::cEnumTeam, TEAM_1}}, 0, "WIDE");
    const tUnitLogic& h = *hut.mLogic;
    EXPECT_EQ(h.fExtraUnitTypes().fCount(), 0u);
    EXPECT_EQ(h.fNavMeshSize(), 0u);
    EXPECT_EQ(h.fSpawnAudioEvent(), tStringPtr("Play_HutDrop"));
    EXPECT_TRUE(h.fRemoveAudioEvent().fEmpty());
    EXPECT_EQ(h.fFacingIndex(), -1);
    EXPECT_FLOAT_EQ(h.fFacingDir().x, -1.0f);
    EXPECT_FLOAT_EQ(h.fFadeInLeft(), 0.0f);
}

TEST_F(UnitLogic, TintLayersFadesPurchaseTextAndTheCursorPulse)
{
    const tUnit turret = fSpawnUnit("TURRET", {{tLevelLogic::cEnumTeam, TEAM_0}}, 0, "WIDE");
    tUnitLogic& unit = *turret.mLogic;

    // Selection: a controlled selected unit shows none, a highlighted one does.
    ASSERT_GE(unit.fTints().fCount(), 3u);
    unit.fSetSelected(true);
    unit.fSetControllingPlayer(0);
    EXPECT_EQ(unit.fTints().fLayer(tUnitTintStack::cSelection)->fTarget(), 0.0f);
    unit.fSetHighlighted(true);
    EXPECT_EQ(unit.fTints().fLayer(tUnitTintStack::cSelection)->fTarget(), 1.0f);

    // A hit flashes the damage layer for 0.25 s; the layer's weight follows with its blend.
    unit.fDealDamage(1.0f, TEAM_1);
    const tUnitTintLayer& damage = *unit.fTints().fLayer(tUnitTintStack::cDamage);
    EXPECT_EQ(damage.fTarget(), 1.0f);
    EXPECT_EQ(damage.fTimer(), 0.25f);
    unit.fUpdateTint(0.1f);
    EXPECT_FLOAT_EQ(damage.fWeight(), 1.0f); // a direct hit's blend is 1
    unit.fUpdateTint(0.2f);
    EXPECT_EQ(damage.fTarget(), 0.0f);

    // Half-way through a 1.5 s fade-in the unit is drawn at alpha 0.5.
    unit.fStartFadeIn(1.5f);
    unit.fAnimateMT(0.75f);
    EXPECT_FLOAT_EQ(unit.fTintAlpha(), 0.5f);
    unit.fUpdateTint(0.0f);
    EXPECT_FLOAT_EQ(unit.fDrawnTint().w, 0.5f);

    // The purchase text: class, cost label and "$150", blank line, name, description.
    unit.fSetPurchaseCost(150);
    const auto loc = [](const char* id)
    { return Ekr::tLocMgr::fInstance().fLocString(tStringPtr(id)).fToCString(); };
    EXPECT_EQ(unit.fPurchaseText().fToCString(), loc("TURRET_Class") + "\n" + loc("Cost_NoFormat") +
                                                     " $150\n\n" + loc("TURRET") + "\n" +
                                                     loc("TURRET_PurchaseDescription"));

    // The cursor pulse: 1 - (d / 35)^2, only for cursors of the unit's team and country.
    EXPECT_EQ(tUnitSelectionPulse::fAmplitude(35.0f * 35.0f, 35.0f), 0.0f);
    EXPECT_FLOAT_EQ(tUnitSelectionPulse::fAmplitude(17.5f * 17.5f, 35.0f), 0.75f);
    EXPECT_EQ(tUnitSelectionPulse::fAmplitude(0.0f, 35.0f), 1.0f);
    unit.fSetControllingPlayer(-1);
    tUnitSelectionPulse pulse(unit, 35.0f);
    const Ekr::Math::tVec3f at = turret.mEntity->fGetPosition();
    const tStringPtr wide("WIDE");
    EXPECT_TRUE(pulse.fTickWithCursors(0.0f, {{TEAM_0, wide, at}}));
    EXPECT_EQ(pulse.mIntensity, 1.0f);
    pulse.fTickWithCursors(0.0f, {{TEAM_1, wide, at}, {TEAM_0, tStringPtr("USA"), at}});
    EXPECT_EQ(pulse.mIntensity, 0.0f);
    unit.fSetControllingPlayer(0);
    pulse.fTickWithCursors(0.0f, {{TEAM_0, wide, at}});
    EXPECT_EQ(pulse.mIntensity, 0.0f);
    EXPECT_TRUE(pulse.fOutOfRange());
}

TEST_F(UnitLogic, FacingStepsWrapTurnTheTeamDirectionAndTurnGhosts)
{
    ASSERT_NE(fSpawnLevel("level", "DevLevel()"), nullptr);
    // Team direction +z; a turn about +y by a right angle takes +z to +x.
    const f32 r = std::sqrt(0.5f);
    struct tCase
    {
        s32 mSteps;
        s32 mIndex;
        f32 mX, mZ;
        f32 mAngle;
    };
    const tCase cases[] = {
        {-1, 7, -r, r, 5.497787f}, {2, 1, r, r, 0.7853982f},          {1, 2, 1.0f, 0.0f, 1.5707964f},
        {14, 0, 0.0f, 1.0f, 0.0f}, {-12, 4, 0.0f, -1.0f, 3.1415927f},
    };
    const tUnit turret = fSpawnUnit("TURRET", {}, 0, "WIDE");
    tUnitLogic& t = *turret.mLogic;
    EXPECT_EQ(t.fFacingIndex(), 0);
    for (const tCase& c : cases)
    {
        t.fRotateFacing(c.mSteps, false);
        EXPECT_EQ(t.fFacingIndex(), c.mIndex) << c.mSteps;
        EXPECT_NEAR(t.fFacingDir().x, c.mX, 1e-5f) << c.mSteps;
        EXPECT_NEAR(t.fFacingDir().z, c.mZ, 1e-5f) << c.mSteps;
        EXPECT_NEAR(t.fFacingAngle(), c.mAngle, 1e-5f) << c.mSteps;
    }

    // Placed turned a right angle from its team's direction: the unsigned angle gives -2 steps,
    // that is step 6.
    const auto turned = [](Ekr::tEntity& e)
    {
        Ekr::Math::tMat3f m = Ekr::Math::tMat3f::cIdentity;
        m.fSetOrientation(Ekr::Math::tVec3f(1.0f, 0.0f, 0.0f), Ekr::Math::tVec3f::cYAxis);
        e.fMoveToXForm(m);
    };
    const tUnit placed = fSpawnUnit("TURRET", {}, 0, "WIDE", turned);
    EXPECT_EQ(placed.mLogic->fFacingIndex(), 6);

    // A ghost is not placed: it keeps step 0 and turns its entity with every step.
    tUnit ghost{Ekr::tRefCounterPtr<Ekr::tEntity>(new Ekr::tEntity()), new tUnitLogic()};
    turned(*ghost.mEntity);
    ghost.mLogic->fSetUnitID(tStringPtr("TURRET"));
    ghost.mLogic->fSetCountry(tStringPtr("WIDE"));
    ghost.mLogic->fSetCreationType(tUnitLogic::cCreationGhost);
    ghost.mEntity->fAcquireLogic(ghost.mLogic);
    ghost.mEntity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    EXPECT_EQ(ghost.mLogic->fFacingIndex(), 0);
    EXPECT_NEAR(ghost.mEntity->fGetMatrix().fZAxis().z, 1.0f, 1e-5f);
    ghost.mLogic->fRotateFacing(1, false);
    EXPECT_NEAR(ghost.mEntity->fGetMatrix().fZAxis().x, r, 1e-5f);
    EXPECT_NEAR(ghost.mEntity->fGetMatrix().fZAxis().z, r, 1e-5f);
    EXPECT_NEAR(ghost.mEntity->fGetMatrix().fYAxis().y, 1.0f, 1e-5f);
}

TEST_F(UnitLogic, NamedChildrenGiveOffsetsAnchorsAndTheDebrisParent)
{
    ASSERT_NE(fSpawnLevel("level", "DevLevel()"), nullptr);
    const auto child = [](Ekr::tEntity& parent, const char* name, Ekr::Math::tVec3f at)
    {
        Ekr::tEntity* e = new Ekr::tEntity();
        e->fSetName(tStringPtr(name));
        Ekr::Math::tMat3f m = Ekr::Math::tMat3f::cIdentity;
        m.fSetTranslation(at);
        e->fSetParentRelativeXForm(m);
        parent.fAddChild(e);
        return e;
    };
    const auto build = [&](Ekr::tEntity& e)
    {
        child(e, "targetOffset", {0.0f, 1.0f, 2.0f});
        child(e, "healthBar", {0.0f, 4.0f, 0.0f});
        child(e, "collision", {});
        child(e, "collision", {});
        child(e, "useCamFar", {});
        child(e, "useCamScopeAnchor", {});
        child(*child(e, "hull", {}), "wreck", {});
        e.fSetEnumValue(tUnitLogic::cEnumPersonalityType, PERSONALITY_TYPE_ROOKIE);
    };
    tUnit unit{Ekr::tRefCounterPtr<Ekr::tEntity>(new Ekr::tEntity()), new tUnitLogic()};
    build(*unit.mEntity);
    unit.mLogic->fSetUnitID(tStringPtr("TANK"));
    unit.mLogic->fSetCountry(tStringPtr("USA"));
    unit.mLogic->fSetAlternateDebrisMeshParent(tStringPtr("wreck"));
    unit.mLogic->fSetTeam(TEAM_1);
    unit.mEntity->fAcquireLogic(unit.mLogic);
    unit.mEntity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    tUnitLogic& u = *unit.mLogic;
    EXPECT_FLOAT_EQ(u.fTargetOffset().z, 2.0f);
    EXPECT_FLOAT_EQ(u.fHealthBarOffset().y, 4.0f);
    EXPECT_EQ(u.fCollisionShapeCount(), 2u);
    EXPECT_EQ(u.fCameraAnchor(tUnitLogic::cCamNear), nullptr);
    ASSERT_NE(u.fCameraAnchor(tUnitLogic::cCamFar), nullptr);
    EXPECT_EQ(u.fCameraAnchor(tUnitLogic::cCamFar)->fGetNameStr(), tStringPtr("useCamFar"));
    ASSERT_NE(u.fCameraAnchor(tUnitLogic::cCamScopeAnchor), nullptr);
    ASSERT_NE(u.fAltDebrisParent(), nullptr);
    EXPECT_EQ(u.fAltDebrisParent()->fGetNameStr(), tStringPtr("wreck"));
    EXPECT_EQ(u.fPersonalityName(), tStringPtr("ROOKIE"));

    // AI flags: eight, listed by name when set.
    EXPECT_EQ(u.fAIData().fFlagCount(), tUnitLogic::cAIFlagCount);
    u.fAIData().fSetValue(tUnitLogic::cAIFlagHasTarget, 1, nullptr);
    std::ostringstream text;
    u.fDebugText(text);
    EXPECT_EQ(text.str(), "Team 1\nAI Flags Set: \n  HAS_TARGET");

    // The camera focuses on the child "focalPoint"; a focus item asks the level for it once.
    Ekr::tEntity* focal = child(*unit.mEntity, "focalPoint", {0.0f, 3.0f, 0.0f});
    EXPECT_EQ(u.fFocusEntity(), focal);
    std::vector<std::string> focused;
    mUnitHost.mFocusTarget = [&](tUnitLogic& asked, const tStringPtr& item)
    { focused.push_back(std::string(asked.fUnitId().fCStr()) + ":" + item.fCStr()); };
    u.fFocusCamera(tStringPtr("FOCUS_TANK"));
    u.fFocusCamera(tStringPtr());
    EXPECT_EQ(focused, (std::vector<std::string>{"TANK:FOCUS_TANK"})) << "an empty item asks nothing";

    // Without children: 2.5 up, nothing found.
    const tUnit plain = fSpawnUnit("TANK");
    EXPECT_FLOAT_EQ(plain.mLogic->fHealthBarOffset().y, 2.5f);
    EXPECT_EQ(plain.mLogic->fCollisionShapeCount(), 0u);
    EXPECT_EQ(plain.mLogic->fAltDebrisParent(), nullptr);
    EXPECT_TRUE(plain.mLogic->fPersonalityName().fEmpty());
    EXPECT_EQ(plain.mLogic->fFocusEntity(), plain.mEntity.fGetRawPtr()) << "the unit itself";

    const Ekr::tRefCounterPtr<tUnitLogic> keep(unit.mLogic);
    unit.mEntity->fDelete();
    mSceneGraph->fTick(0.0f);
    EXPECT_EQ(u.fCameraAnchor(tUnitLogic::cCamFar), nullptr);
    EXPECT_EQ(u.fCollisionShapeCount(), 0u);
}

TEST_F(UnitLogic, RunListsAndLevelListsFollowSpawnPauseDeleteAndTeam)
{
    tLevelLogic* level = fSpawnLevel("level", "DevLevel()");
    ASSERT_NE(level, nullptr);
    const tUnit unit = fSpawnUnit("SOLDIER", {{tLevelLogic::cEnumTeam, TEAM_0}});
    const auto inRunLists = [&]
    {
        std::vector<Ekr::u32> lists;
        for (Ekr::u32 i = 0; i < Ekr::cRunListCount; ++i)
        {
            if (unit.mLogic->fRunListSlot(i) != Ekr::tLogic::cNotInList)
            {
                lists.push_back(i);
            }
        }
        return lists;
    };
    EXPECT_EQ(inRunLists(), (std::vector<Ekr::u32>{0, 1, 8, 10}));
    EXPECT_EQ(level->fAliveList(TEAM_0, UNIT_TYPE_INFANTRY).fCount(), 1u);

    unit.mLogic->fOnPause(1);
    EXPECT_TRUE(inRunLists().empty());
    unit.mLogic->fOnPause(0);
    EXPECT_EQ(inRunLists(), (std::vector<Ekr::u32>{0, 1, 8, 10}));

    unit.mLogic->fSetTeam(TEAM_1);
    EXPECT_EQ(level->fAliveList(TEAM_0, UNIT_TYPE_INFANTRY).fCount(), 0u);
    EXPECT_EQ(level->fAliveList(TEAM_1, UNIT_TYPE_INFANTRY).fCount(), 1u);
    EXPECT_EQ(unit.mEntity->fQueryEnumValue(tLevelLogic::cEnumTeam, -1), TEAM_1);

    // Display-only units stay out of the level's lists.
    tUnit display{Ekr::tRefCounterPtr<Ekr::tEntity>(new Ekr::tEntity()), new tUnitLogic()};
    display.mLogic->fSetUnitID(tStringPtr("SOLDIER"));
    display.mLogic->fSetCountry(tStringPtr("USA"));
    display.mLogic->fSetTeam(TEAM_1);
    display.mLogic->fSetCreationType(tUnitLogic::cCreationDisplayPurposes);
    display.mEntity->fAcquireLogic(display.mLogic);
    display.mEntity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    EXPECT_EQ(level->fAliveList(TEAM_1, UNIT_TYPE_INFANTRY).fCount(), 1u);

    const Ekr::tRefCounterPtr<tUnitLogic> keep(unit.mLogic);
    unit.mEntity->fDelete();
    mSceneGraph->fTick(0.0f);
    EXPECT_EQ(unit.mLogic->fHitPoints(), 0.0f);
    EXPECT_TRUE(inRunLists().empty());
    EXPECT_EQ(level->fAliveList(TEAM_1, UNIT_TYPE_INFANTRY).fCount(), 0u);
}
// A hit of the amount from the team, with its source attached.
tHitRecord fHit(f32 amount, s32 team, bool forced = false)
{
    tHitRecord hit;
    tDamageSource source;
    source.mTeam = team;
    hit.fSetSource(source);
    hit.mAmount = amount;
    hit.mForced = forced;
    return hit;
}

TEST_F(UnitLogic, SelectionShapesOfSelectableUnitsAndGhostsGiveOneRadius)
{
    ASSERT_NE(fSpawnLevel("level", "DevLevel()"), nullptr);
    // Two unit cubes, at the origin and 10 m along x, and a plain child of the name: the first
    // sphere holds radius sqrt(3); the second lies outside it, so the centre moves half way,
    // (5, 0, 0), and the radius becomes 10 / 2 + 2 sqrt(3); from the origin, 10 + 2 sqrt(3).
    const auto shapes = [](Ekr::tEntity& e)
    {
        for (const f32 x : {0.0f, 10.0f})
        {
            Ekr::tBoxEntity* box =
                new Ekr::tBoxEntity(Ekr::Math::tAabbf(Ekr::Math::tVec3f(-1.0f, -1.0f, -1.0f),
                                                      Ekr::Math::tVec3f(1.0f, 1.0f, 1.0f)),
                                    false);
            box->fSetName(tStringPtr("selection"));
            Ekr::Math::tMat3f m = Ekr::Math::tMat3f::cIdentity;
            m.fSetTranslation(Ekr::Math::tVec3f(x, 0.0f, 0.0f));
            box->fSetParentRelativeXForm(m);
            e.fAddChild(box);
        }
        Ekr::tEntity* plain = new Ekr::tEntity();
        plain->fSetName(tStringPtr("selection"));
        e.fAddChild(plain);
    };
    const tUnit selectable = fSpawnUnit("TANK", {}, tUnitLogic::cTagSelectable, "USA", shapes);
    EXPECT_EQ(selectable.mLogic->fSelectionShapeCount(), 2u);
    EXPECT_NEAR(selectable.mLogic->fSelectionRadius(), 10.0f + 2.0f * std::sqrt(3.0f), 1e-4f);
    // Neither selectable nor a ghost: none.
    const tUnit plain = fSpawnUnit("TANK", {}, 0, "USA", shapes);
    EXPECT_EQ(plain.mLogic->fSelectionShapeCount(), 0u);
    EXPECT_FLOAT_EQ(plain.mLogic->fSelectionRadius(), 0.0f);
}

TEST_F(UnitLogic, ADefaultCollisionBoxCoversTheUnitAndCamerasFindTheirTarget)
{
    ASSERT_NE(fSpawnLevel("level", "DevLevel()"), nullptr);
    const auto hull = [](Ekr::tEntity& e)
    {
        e.fAddChild(new Ekr::tBoxEntity(
            Ekr::Math::tAabbf(Ekr::Math::tVec3f(-2.0f, 0.0f, -3.0f), Ekr::Math::tVec3f(2.0f, 1.5f, 3.0f)),
            false));
        Ekr::tEntity* target = new Ekr::tEntity();
        target->fSetName(tStringPtr("useCamTarget"));
        Ekr::Math::tMat3f m = Ekr::Math::tMat3f::cIdentity;
        m.fSetTranslation(Ekr::Math::tVec3f(0.0f, 2.0f, 5.0f));
        target->fSetParentRelativeXForm(m);
        target->fMoveToXForm(m);
        e.fAddChild(target);
    };
    const tUnit tank = fSpawnUnit("TANK", {}, 0, "USA", hull);
    EXPECT_FALSE(tank.mLogic->fSelectionBox().fIsValid());
    tank.mLogic->fAddDefaultCollisionBox();
    tank.mLogic->fAddDefaultCollisionBox();
    ASSERT_EQ(tank.mLogic->fCollisionShapeCount(), 1u);
    const Ekr::tEntity* box = tank.mLogic->fCollisionShape(0);
    EXPECT_EQ(box->fParent(), tank.mEntity.fGetRawPtr());
    EXPECT_TRUE(box->fHasAnyGameTag(tUnitLogic::cTagDummy));
    const Ekr::Math::tAabbf bounds = tank.mLogic->fSelectionBox();
    EXPECT_FLOAT_EQ(bounds.mMin.x, -2.0f);
    EXPECT_FLOAT_EQ(bounds.mMax.y, 1.5f);
    EXPECT_FLOAT_EQ(bounds.mMax.z, 3.0f);

    EXPECT_FLOAT_EQ(tank.mLogic->fCameraTargetPosition().z, 5.0f);
    EXPECT_FLOAT_EQ(fSpawnUnit("TANK").mLogic->fCameraTargetPosition().z, 1.0f);
    // Small inputs leave the zoom; others move it by 0.75 a second, within 0..1.
    tank.mLogic->fZoomCamera(0.5f, 0.2f);
    EXPECT_FLOAT_EQ(tank.mLogic->fCameraZoom(), 0.0f);
    tank.mLogic->fZoomCamera(0.5f, -1.0f);
    EXPECT_FLOAT_EQ(tank.mLogic->fCameraZoom(), 0.375f);
    tank.mLogic->fZoomCamera(2.0f, 1.0f);
    EXPECT_FLOAT_EQ(tank.mLogic->fCameraZoom(), 0.0f);
    EXPECT_FLOAT_EQ(tUnitLogic::fPlaneDistance({0.0f, 0.05f, 0.0f}, {0.0f, 1.0f, 0.0f}), 0.1f);
    EXPECT_FLOAT_EQ(tUnitLogic::fPlaneDistance({0.0f, -3.0f, 0.0f}, {0.0f, 1.0f, 0.0f}), 3.0f);
}

// What a used unit's camera reads of it: the field of view of its near camera anchor, blended
// towards the far one's by its camera zoom (a quarter turn for an anchor that is no camera), and
// its scope, while a weapon of its stations enables one, from its scope anchor: that camera's
// field of view and where it stands in the world.
TEST_F(UnitLogic, TheUsedCamerasFieldOfViewAndScopeComeFromTheAnchors)
{
    ASSERT_NE(fSpawnLevel("level", "DevLevel()"), nullptr);
    fInstallUnitCameraServices();
    tCameraUnitServices& services = tCameraUnitServices::fGet();
    const auto anchors = [](bool nearIsCamera)
    {
        return [nearIsCamera](Ekr::tEntity& e)
        {
            const auto add = [&e](Ekr::tEntity* anchor, const char* name, const Ekr::Math::tVec3f& at)
            {
                anchor->fSetName(tStringPtr(name));
                Ekr::Math::tMat3f m = Ekr::Math::tMat3f::cIdentity;
                m.fSetTranslation(at);
                anchor->fSetParentRelativeXForm(m);
                anchor->fMoveToXForm(m);
                e.fAddChild(anchor);
            };
            const Ekr::Math::tMat3f origin = Ekr::Math::tMat3f::cIdentity;
            add(nearIsCamera ? new Ekr::tCameraEntity(origin, 1.0f) : new Ekr::tEntity(), "useCamNear",
                Ekr::Math::tVec3f(0.0f, 3.0f, -6.0f));
            add(new Ekr::tCameraEntity(origin, 0.4f), "useCamFar", Ekr::Math::tVec3f(0.0f, 6.0f, -12.0f));
            add(new Ekr::tCameraEntity(origin, 0.3f), "useCamScopeAnchor",
                Ekr::Math::tVec3f(0.0f, 2.0f, 1.0f));
        };
    };
    const tUnit turret = fSpawnUnit("TANK", {}, 0, "USA", anchors(true));
    f32 fov = 0.0f;
    ASSERT_TRUE(services.fFieldOfView(*turret.mLogic, fov));
    EXPECT_FLOAT_EQ(fov, 1.0f);
    turret.mLogic->fZoomCamera(0.5f, -1.0f);
    ASSERT_TRUE(services.fFieldOfView(*turret.mLogic, fov));
    EXPECT_FLOAT_EQ(fov, 1.0f + (0.4f - 1.0f) * 0.375f) << "a zoom of 0.375";
    const tUnit plain = fSpawnUnit("TANK", {}, 0, "USA", anchors(false));
    ASSERT_TRUE(services.fFieldOfView(*plain.mLogic, fov));
    EXPECT_FLOAT_EQ(fov, 1.5707964f) << "a near anchor that is no camera";
    EXPECT_FALSE(services.fFieldOfView(*fSpawnUnit("TANK").mLogic, fov)) << "no near anchor";

    tCameraScopeView scope;
    EXPECT_FALSE(services.fScope(*turret.mLogic, scope)) << "no weapon with a scope";
    const Ekr::tRefCounterPtr<tWeaponDesc> desc = tWeaponDesc::fCreate();
    tWeapon* const rifle =
        turret.mLogic->fWeaponStation(0)->fEnsureBank(0)->fAddWeapon(*desc, tStringPtr(), true);
    ASSERT_NE(rifle, nullptr);
    EXPECT_FALSE(services.fScope(*turret.mLogic, scope)) << "its weapon enables no scope";
    rifle->fOverrides().mEnableScope = 1;
    ASSERT_TRUE(services.fScope(*turret.mLogic, scope));
    EXPECT_FLOAT_EQ(scope.mFov, 0.3f);
    EXPECT_FALSE(scope.mCharacter);
    const Ekr::Math::tVec3f eye = scope.mFrame.fTranslation() - turret.mEntity->fGetMatrix().fTranslation();
    EXPECT_NEAR(eye.y, 2.0f, 1e-5f);
    EXPECT_NEAR(eye.z, 1.0f, 1e-5f);
    EXPECT_FALSE(services.fScope(*fSpawnUnit("TANK").mLogic, scope)) << "no scope anchor";
}

TEST_F(UnitLogic, ExplosionsFallOffWithTheDistanceToTheNearestCollisionShape)
{
    ASSERT_NE(fSpawnLevel("level", "DevLevel()"), nullptr);
    // A blast of 100 with radius 4 at 3 m along x: the centre is 3 m away, falloff
    // 1 - (3/4)^2 = 0.4375; a collision cube reaching 1 m brings it to 2 m, 1 - (2/4)^2 = 0.75.
    std::vector<f32> left;
    for (const bool withShape : {false, true})
    {
        const auto shape = [withShape](Ekr::tEntity& e)
        {
            if (withShape)
            {
                Ekr::tBoxEntity* box =
                    new Ekr::tBoxEntity(Ekr::Math::tAabbf(Ekr::Math::tVec3f(-1.0f, -1.0f, -1.0f),
                                                          Ekr::Math::tVec3f(1.0f, 1.0f, 1.0f)),
                                        false);
                box->fSetName(tStringPtr("collision"));
                e.fAddChild(box);
            }
        };
        const tUnit soldier = fSpawnUnit("SOLDIER", {{tLevelLogic::cEnumTeam, TEAM_0}}, 0, "USA", shape);
        EXPECT_EQ(soldier.mLogic->fCollisionShapeCount(), withShape ? 1u : 0u);
        tHitRecord hit = fHit(100.0f, TEAM_1);
        hit.mDamageType = DAMAGE_TYPE_EXPLOSION;
        hit.mPosition = Ekr::Math::tVec3f(3.0f, 0.0f, 0.0f);
        hit.mRadius = 4.0f;
        soldier.mLogic->fReceiveHit(hit);
        left.push_back(soldier.mLogic->fHitPoints());
    }
    EXPECT_NEAR(left[0], 100.0f - 43.75f, 1e-3f);
    EXPECT_NEAR(left[1], 100.0f - 75.0f, 1e-3f);
}

TEST_F(UnitLogic, StagesStopAHitOneHitPointBelowTheNextBand)
{
    ASSERT_NE(fSpawnLevel("level", "DevLevel()"), nullptr);
    // The soldier's maximum is 100 at difficulty 0.
    struct tCase
    {
        f32 mBefore;
        f32 mHit;
        f32 mAfter;
    };
    // At 80 the band fraction is 0.2; 70 would be 0.8 of the next band down: stop at 75 - 1.
    // At 100 (0.996) a hit of 60 ends at 0.6 of its band: no stop.
    for (const tCase& c :
         {tCase{80.0f, 10.0f, 74.0f}, tCase{100.0f, 60.0f, 40.0f}, tCase{80.0f, 4.0f, 76.0f}})
    {
        const tUnit unit = fSpawnUnit("SOLDIER", {{tLevelLogic::cEnumTeam, TEAM_0}});
        unit.mLogic->fSetStageCount(4);
        unit.mLogic->fSetHitPoints(c.mBefore);
        unit.mLogic->fReceiveHit(fHit(c.mHit, TEAM_1));
        EXPECT_FLOAT_EQ(unit.mLogic->fHitPoints(), c.mAfter) << c.mBefore << " - " << c.mHit;
    }
}

TEST_F(UnitLogic, TeamsFriendlyFireFloorsAndForcedHits)
{
    ASSERT_NE(fSpawnLevel("level", "DevLevel()"), nullptr);
    struct tCase
    {
        s32 mFriendly; // entity FRIENDLYFIRE value, 2 none
        s32 mTeam;     // of the hit
        bool mHurts;
    };
    const tCase cases[] = {{2, TEAM_NONE, true}, {2, TEAM_1, true}, {2, TEAM_0, false},
                           {1, TEAM_0, false},   {0, TEAM_0, true}, {0, TEAM_NONE, true}};
    for (const tCase& c : cases)
    {
        std::map<s32, s32> values{{tLevelLogic::cEnumTeam, TEAM_0}};
        if (c.mFriendly != 2)
        {
            values[tUnitLogic::cEnumFriendlyFire] = c.mFriendly;
        }
        const tUnit unit = fSpawnUnit("SOLDIER", values);
        EXPECT_FLOAT_EQ(unit.mLogic->fReceiveHit(fHit(10.0f, c.mTeam)), c.mHurts ? 10.0f : 0.0f)
            << c.mFriendly << " " << c.mTeam;
        EXPECT_FLOAT_EQ(unit.mLogic->fHitPoints(), c.mHurts ? 90.0f : 100.0f)
            << c.mFriendly << " " << c.mTeam;
    }

    // A hit without an attached source or explicit damage does nothing.
    const tUnit unit = fSpawnUnit("SOLDIER", {{tLevelLogic::cEnumTeam, TEAM_0}});
    tHitRecord bare;
    bare.mSource.mTeam = TEAM_1;
    bare.mAmount = 10.0f;
    EXPECT_FLOAT_EQ(unit.mLogic->fReceiveHit(bare), 0.0f);
    bare.mExplicit = 1;
    bare.mExplicitDamage = 5.0f;
    EXPECT_FLOAT_EQ(unit.mLogic->fReceiveHit(bare), 5.0f);
    EXPECT_FLOAT_EQ(unit.mLogic->fHitPoints(), 95.0f);
    // One whose damage is no number takes nothing.
    bare.mExplicitDamage = std::numeric_limits<f32>::quiet_NaN();
    EXPECT_FLOAT_EQ(unit.mLogic->fReceiveHit(bare), 0.0f);
    EXPECT_FLOAT_EQ(unit.mLogic->fHitPoints(), 95.0f);

    // The floor holds against ordinary hits, not against forced ones.
    unit.mLogic->fSetHitPointsMinPercent(0.5f);
    unit.mLogic->fReceiveHit(fHit(80.0f, TEAM_1));
    EXPECT_FLOAT_EQ(unit.mLogic->fHitPoints(), 50.0f);
    unit.mLogic->fReceiveHit(fHit(30.0f, TEAM_1, true));
    EXPECT_FLOAT_EQ(unit.mLogic->fHitPoints(), 20.0f);
}

// Records the logic events its entity gets.
class tEventRecorder : public Ekr::tLogic
{
public:
    bool fHandleLogicEvent(const Ekr::tLogicEvent& event) override
    {
        mEvents.push_back(event.mId);
        return false;
    }
    std::vector<Ekr::u32> mEvents;
};

TEST_F(UnitLogic, AKillIsHandledOnceAndCredited)
{
    ASSERT_NE(fSpawnLevel("level", "DevLevel()"), nullptr);
    std::vector<std::pair<s32, f32>> credits;
    std::vector<s32> losses;
    tFakeUnitServices host(tFakeUnitServices::cOverInstalled);
    host.mKillCredit = [&](s32 team, const tHitRecord&, f32 amount, tUnitLogic&)
    { credits.emplace_back(team, amount); };
    host.mUnitLost = [&](s32 team, tUnitLogic&, Ekr::tEntity*) { losses.push_back(team); };

    const tUnit attacker = fSpawnUnit("TANK", {{tLevelLogic::cEnumTeam, TEAM_1}});
    const tUnit unit = fSpawnUnit("SOLDIER", {{tLevelLogic::cEnumTeam, TEAM_0}});
    tEventRecorder* recorder = new tEventRecorder();
    unit.mEntity->fAddExtraLogic(recorder);
    const Ekr::tRefCounterPtr<tUnitLogic> keep(unit.mLogic);
    tHitRecord hit = fHit(150.0f, TEAM_1);
    hit.mSource.mAttacker.fReset(attacker.mEntity.fGetRawPtr());
    hit.mSource.mAttackerPlayer = 3;
    hit.mNoDestroyEffects = true;
    unit.mLogic->fReceiveHit(hit);
    unit.mLogic->fReceiveHit(fHit(10.0f, TEAM_1, true));
    unit.mLogic->fDestroy();

    EXPECT_TRUE(unit.mLogic->fIsDestroyed());
    EXPECT_TRUE(unit.mLogic->fNoDestroyEffects());
    EXPECT_TRUE(attacker.mLogic->fKilledEnemy());
    EXPECT_EQ(unit.mLogic->fKillerPlayer(), 3);
    EXPECT_EQ(credits, (std::vector<std::pair<s32, f32>>{{TEAM_1, 150.0f}}));
    EXPECT_EQ(losses, (std::vector<s32>{TEAM_0}));
    EXPECT_EQ(
        std::count(recorder->mEvents.begin(), recorder->mEvents.end(), Ekr::u32(GAME_EVENT_UNIT_DESTROYED)),
        1);
    // Infantry reports each hit that lands.
    EXPECT_EQ(
        std::count(recorder->mEvents.begin(), recorder->mEvents.end(), Ekr::u32(GAME_EVENT_UNIT_DAMAGED)), 3);
}

TEST_F(UnitLogic, LinkedChildrenHandTheirHitsToTheParent)
{
    ASSERT_NE(fSpawnLevel("level", "DevLevel()"), nullptr);
    struct tCase
    {
        s32 mLink;
        f32 mChild;
        f32 mParent;
    };
    const tCase cases[] = {{LINKED_HITPOINTS_TRANSFER, 100.0f, 90.0f},
                           {LINKED_HITPOINTS_DIRECT, 90.0f, 90.0f},
                           {LINKED_HITPOINTS_ON_DESTROYED, 90.0f, 100.0f}};
    for (const tCase& c : cases)
    {
        const tUnit parent = fSpawnUnit("TANK", {{tLevelLogic::cEnumTeam, TEAM_0}});
        const tUnit child = fSpawnUnit(
            "SOLDIER", {{tLevelLogic::cEnumTeam, TEAM_0}, {tUnitLogic::cEnumLinkedHitPoints, c.mLink}});
        parent.mLogic->fSetHitPoints(100.0f);
        child.mLogic->fSetHitPointParent(parent.mLogic);
        child.mLogic->fReceiveHit(fHit(10.0f, TEAM_1));
        EXPECT_FLOAT_EQ(child.mLogic->fHitPoints(), c.mChild) << c.mLink;
        EXPECT_FLOAT_EQ(parent.mLogic->fHitPoints(), c.mParent) << c.mLink;
    }
    // On destruction the parent takes the child's maximum times the transfer share.
    const tUnit parent = fSpawnUnit("TANK", {{tLevelLogic::cEnumTeam, TEAM_0}});
    const tUnit child =
        fSpawnUnit("SOLDIER", {{tLevelLogic::cEnumTeam, TEAM_0},
                               {tUnitLogic::cEnumLinkedHitPoints, LINKED_HITPOINTS_ON_DESTROYED},
                               {tUnitLogic::cEnumDamageTransferMultiplier, 1}});
    parent.mLogic->fSetHitPoints(500.0f);
    child.mLogic->fSetHitPointParent(parent.mLogic);
    child.mLogic->fReceiveHit(fHit(200.0f, TEAM_1));
    EXPECT_FLOAT_EQ(parent.mLogic->fHitPoints(), 450.0f);
    // Only the killing hit hands the share on.
    child.mLogic->fReceiveHit(fHit(10.0f, TEAM_1, true));
    EXPECT_FLOAT_EQ(parent.mLogic->fHitPoints(), 450.0f);
}

TEST_F(UnitLogic, HitRecordCopiesKeepTheirOwnCountsAndLinks)
{
    ASSERT_NE(fSpawnLevel("level", "DevLevel()"), nullptr);
    const tUnit attacker = fSpawnUnit("TANK");
    tHitRecordPtr first(new tHitRecord(fHit(5.0f, TEAM_1)));
    first->mSource.mAttacker.fReset(attacker.mEntity.fGetRawPtr());
    tHitRecordPtr second(new tHitRecord(*first));
    tHitRecordPtr third(new tHitRecord());
    *third = *second;
    EXPECT_EQ(first->fRefCount(), 1);
    EXPECT_EQ(second->fRefCount(), 1);
    EXPECT_EQ(third->fRefCount(), 1);
    EXPECT_EQ(third->mSource.mAttacker.fGetEntity(), attacker.mEntity.fGetRawPtr());
    first.fRelease();
    EXPECT_EQ(second->mSource.mAttacker.fGetEntity(), attacker.mEntity.fGetRawPtr());
    EXPECT_TRUE(third->fCounts());

    // The weapon is shared by count: each copy holds one, each release gives one back.
    tWeaponDescPtr weapon = tWeaponDesc::fCreate();
    second->mWeapon = weapon;
    *third = *second;
    {
        const tHitRecord copy(*third);
        EXPECT_EQ(weapon->fRefCount(), 4);
    }
    EXPECT_EQ(weapon->fRefCount(), 3);
    *third = *third;
    EXPECT_EQ(weapon->fRefCount(), 3);
    second.fRelease();
    third->mWeapon = tWeaponDescPtr();
    EXPECT_EQ(weapon->fRefCount(), 1);
}
TEST_F(UnitLogic, ControlledUnitsRunAtScaleOneAndDrawNoTargeting)
{
    ASSERT_NE(fSpawnLevel("level", "DevLevel()"), nullptr);
    Ekr::tRandom random(7);
    tFakeUnitServices host(tFakeUnitServices::cOverInstalled);
    host.mLevelUnitTimeScale = [] { return 0.5f; };
    host.mRandom = [&random]() -> Ekr::tRandom& { return random; };
    const tUnit free = fSpawnUnit("TANK");
    const tUnit driven = fSpawnUnit("TANK");
    driven.mLogic->fSetControllingPlayer(0);
    for (const tUnit* unit : {&free, &driven})
    {
        unit->mLogic->fSetTargetCooldown(10.0f);
        unit->mLogic->fSetTimeScale(2.0f);
        unit->mLogic->fSetRandomTargetingTime(1.0f, 3.0f);
        // The first frame runs at the level scale of the frame before (1).
        unit->mLogic->fActST(1.0f);
        unit->mLogic->fActST(1.0f);
    }
    EXPECT_FLOAT_EQ(free.mLogic->fTargetCooldown(), 10.0f - 2.0f - 1.0f);
    EXPECT_FLOAT_EQ(driven.mLogic->fTargetCooldown(), 10.0f - 2.0f - 2.0f);
    // Only the free unit drew: r and r2 at its first frame; its timer of at least 1 then runs.
    Ekr::tRandom twice(7);
    twice.fNext();
    twice.fNext();
    EXPECT_EQ(random.fState(), twice.fState());

    // Disabling the time scale resets it and refuses new ones.
    free.mLogic->fSetDisableTimeScale(true);
    EXPECT_FLOAT_EQ(free.mLogic->fTimeScale(), 1.0f);
    free.mLogic->fSetTimeScale(3.0f);
    EXPECT_FLOAT_EQ(free.mLogic->fTimeScale(), 1.0f);
}

// The draws of random targeting come at the same game times at every frame step: one at the
// first frame, then one in the first frame at or after each further period (0.5 s here) counted
// from when the last was due. Each draw takes two numbers of the game's generator.
TEST_F(UnitLogic, RandomTargetingDrawsKeepTheirGameTimesAtEveryFrameStep)
{
    ASSERT_NE(fSpawnLevel("level", "DevLevel()"), nullptr);
    const struct
    {
        f32 mStep;
        int mFrames;
        // Due at step + 0.5 n while that is within the frames' time: at 0.25, 0.75, 1.25 and
        // 1.75 s; at 0.375, 0.875, 1.375 and 1.875 s; and with a step longer than the period, at
        // 0.625, 1.125, 1.625 and 2.125 s, one in each frame.
        int mDraws;
    } cCases[] = {{0.25f, 8, 4}, {0.375f, 6, 4}, {0.625f, 4, 4}};
    for (const auto& step : cCases)
    {
        SCOPED_TRACE(step.mStep);
        Ekr::tRandom random(5);
        tFakeUnitServices host(tFakeUnitServices::cOverInstalled);
        host.mRandom = [&random]() -> Ekr::tRandom& { return random; };
        const tUnit unit = fSpawnUnit("TANK");
        unit.mLogic->fSetRandomTargetingTime(0.5f, 0.5f);
        Ekr::tRandom expected = random;
        for (int frame = 0; frame < step.mFrames; ++frame)
        {
            unit.mLogic->fActST(step.mStep);
        }
        for (int draw = 0; draw < 2 * step.mDraws; ++draw)
        {
            expected.fNext();
        }
        EXPECT_EQ(random.fState(), expected.fState());
    }
}

// A unit on a path: its waypoint and its override as the test sets them.
class tPathUnit : public tUnitLogic
{
public:
    bool fPathOverride() const override { return mOverrideLevel >= 0; }
    s32 fPathThrottleLevel() const override
    {
        return mOverrideLevel >= 0 ? mOverrideLevel : fWaypointThrottleLevel(mWaypoint.fGetRawPtr());
    }
    s32 mOverrideLevel = -1;
    Ekr::tRefCounterPtr<Ekr::tEntity> mWaypoint;
};

TEST_F(UnitLogic, PathsSetTheThrottleAndTheirOverrideHoldsTargeting)
{
    ASSERT_NE(fSpawnLevel("level", "DevLevel()"), nullptr);
    Ekr::tRandom random(11);
    tFakeUnitServices host(tFakeUnitServices::cOverInstalled);
    host.mRandom = [&random]() -> Ekr::tRandom& { return random; };
    tPathUnit* unit = new tPathUnit();
    const Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
    entity->fAcquireLogic(unit);
    entity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    unit->fSetRandomTargetingTime(1.0f, 2.0f);

    // Throttle level 5 from the waypoint: the throttle blends a fifth of the way each frame.
    unit->mWaypoint = Ekr::tRefCounterPtr<Ekr::tEntity>(new Ekr::tEntity());
    unit->mWaypoint->fSetEnumValue(tUnitLogic::cEnumThrottle, 5);
    unit->fCoRenderMT(0.1f);
    EXPECT_FLOAT_EQ(unit->fPathThrottle(), 0.5f);
    EXPECT_FLOAT_EQ(unit->fThrottle(), 0.9f);
    unit->fCoRenderMT(0.1f);
    EXPECT_FLOAT_EQ(unit->fThrottle(), 0.82f);
    // A waypoint without a value keeps the last throttle; an override of 0 stops the unit and
    // holds random targeting.
    unit->mWaypoint = Ekr::tRefCounterPtr<Ekr::tEntity>(new Ekr::tEntity());
    unit->fCoRenderMT(0.1f);
    EXPECT_FLOAT_EQ(unit->fPathThrottle(), 0.5f);
    unit->mOverrideLevel = 0;
    unit->fCoRenderMT(0.1f);
    EXPECT_FLOAT_EQ(unit->fPathThrottle(), 0.0f);
    const Ekr::u32 state = random.fState();
    unit->fActST(0.1f);
    EXPECT_EQ(random.fState(), state);
    unit->mOverrideLevel = -1;
    unit->fActST(0.1f);
    EXPECT_NE(random.fState(), state);
}

TEST_F(UnitLogic, RandomTargetingWithChanceZeroIsOffAtEveryDraw)
{
    ASSERT_NE(fSpawnLevel("level", "DevLevel()"), nullptr);
    const tUnit unit = fSpawnUnit("TANK");
    // The stations' triggers follow the targeting, banks made later included.
    tWeaponStation& station = *unit.mLogic->fWeaponStation(1);
    station.fEnsureBank(1);
    EXPECT_EQ(unit.mLogic->fWeaponStationCount(), 2u);
    unit.mLogic->fSetRandomTargetingTime(0.0f, 0.1f);
    unit.mLogic->fSetRandomTargetingTime(1.0f, 0.5f); // refused: min above max
    unit.mLogic->fSetRandomTargetingChance(0.0f);
    for (int frame = 0; frame < 40; ++frame)
    {
        unit.mLogic->fActST(0.1f);
        EXPECT_FALSE(unit.mLogic->fTargetingEnabled()) << frame;
        EXPECT_FALSE(station.fBankPtr(1)->fTriggerHeld()) << frame;
    }
    // Chance 1 enables it at the next draw, whatever is drawn.
    unit.mLogic->fSetRandomTargetingChance(1.0f);
    for (int frame = 0; frame < 4; ++frame)
    {
        unit.mLogic->fActST(0.1f);
    }
    EXPECT_TRUE(unit.mLogic->fTargetingEnabled());
    EXPECT_TRUE(station.fBankPtr(0)->fTriggerHeld());
    EXPECT_TRUE(station.fEnsureBank(2)->fTriggerHeld());
    EXPECT_EQ(station.fBankPtr(2)->fOwner(), unit.mLogic);

    // Deleting the unit clears its stations' banks.
    const tWeaponStationPtr kept(&station);
    unit.mEntity->fDeleteImmediate();
    EXPECT_EQ(kept->fBankCount(), 0u);
    EXPECT_EQ(kept->fOwner(), nullptr);
}

TEST_F(UnitLogic, HitsReachTheHealthBarAndTheOwnersStatisticsAndRemovalTheOwner)
{
    ASSERT_NE(fSpawnLevel("level", "DevLevel()"), nullptr);
    std::vector<std::pair<s32, std::string>> stats;
    tFakeUnitServices host(tFakeUnitServices::cOverInstalled);
    host.mCountStat = [&stats](s32 player, const tStringPtr& stat, f32)
    { stats.emplace_back(player, stat.fCStr()); };
    host.mPlayerTeam = [](s32 player) { return player == 2 ? TEAM_1 : -1; };
    // The health bar follows the fraction left, down to 0 for a dead unit.
    const tUnit killed = fSpawnUnit("SOLDIER", {{tLevelLogic::cEnumTeam, TEAM_0}});
    tHitRecord hit = fHit(25.0f, TEAM_1);
    killed.mLogic->fReceiveHit(hit);
    EXPECT_FLOAT_EQ(killed.mLogic->fHealthBarPercent(), 0.75f);
    hit.mAmount = 200.0f;
    killed.mLogic->fReceiveHit(hit);
    EXPECT_FLOAT_EQ(killed.mLogic->fHealthBarPercent(), 0.0f);

    // A removed unit leaves its owner's hands; a ghost was never in them.
    std::vector<s32> released;
    host.mReleaseFromPlayer = [&released](s32 player, tUnitLogic&) { released.push_back(player); };
    for (const s32 creation : {tUnitLogic::cCreationFromLevel, tUnitLogic::cCreationGhost})
    {
        tUnit held{Ekr::tRefCounterPtr<Ekr::tEntity>(new Ekr::tEntity()), new tUnitLogic()};
        held.mLogic->fSetUnitID(tStringPtr("SOLDIER"));
        held.mLogic->fSetCountry(tStringPtr("USA"));
        held.mLogic->fSetCreationType(creation);
        held.mLogic->fSetOwningPlayer(4);
        held.mEntity->fAcquireLogic(held.mLogic);
        held.mEntity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        held.mEntity->fDelete();
        mSceneGraph->fTick(0.0f);
    }
    EXPECT_EQ(released, std::vector<s32>{4});

    // The owner takes the player's team; its hits count for the owner only while a player
    // controls the unit, and only hits that take something.
    const tUnit owned = fSpawnUnit("SOLDIER");
    owned.mLogic->fSetOwningPlayer(2);
    EXPECT_EQ(owned.mLogic->fTeam(), TEAM_1);
    owned.mLogic->fReceiveHit(fHit(10.0f, TEAM_0));
    EXPECT_TRUE(stats.empty());
    owned.mLogic->fSetControllingPlayer(3);
    owned.mLogic->fReceiveHit(fHit(10.0f, TEAM_0));
    owned.mLogic->fSetHitPointsMinPercent(0.8f);
    owned.mLogic->fReceiveHit(fHit(0.0f, TEAM_0));
    EXPECT_EQ(stats, (std::vector<std::pair<s32, std::string>>{{2, "SESSION_STATS_HITS_TAKEN"}}));
}

TEST_F(UnitLogic, APickupIsGivenOnceAndItsIconGoesWithDeathOrRemoval)
{
    ASSERT_NE(fSpawnLevel("level", "DevLevel()"), nullptr);
    std::vector<std::pair<std::string, s32>> icons;
    tFakeUnitServices host(tFakeUnitServices::cOverInstalled);
    host.mShowPickupIcon = [&icons](tUnitLogic& unit, s32 pickup)
    { icons.emplace_back(unit.fUnitId().fCStr(), pickup); };
    host.mRemovePickupIcon = [&icons](tUnitLogic& unit) { icons.emplace_back(unit.fUnitId().fCStr(), -1); };
    const tUnit soldier = fSpawnUnit("SOLDIER", {{tLevelLogic::cEnumTeam, TEAM_0}});
    soldier.mLogic->fAssignPickup(PICKUPS_OVERCHARGE);
    soldier.mLogic->fAssignPickup(PICKUPS_BATTERY_1); // carries one already
    EXPECT_EQ(soldier.mLogic->fPickup(), PICKUPS_OVERCHARGE);
    EXPECT_EQ(soldier.mEntity->fQueryEnumValue(tUnitLogic::cEnumPickups, -1), PICKUPS_OVERCHARGE);
    soldier.mLogic->fReceiveHit(fHit(500.0f, TEAM_1));
    EXPECT_FALSE(soldier.mLogic->fHasPickupIcon());

    const tUnit tank = fSpawnUnit("TANK", {{tLevelLogic::cEnumTeam, TEAM_0}});
    tank.mLogic->fAssignPickup(PICKUPS_BATTERY_2);
    const Ekr::tRefCounterPtr<tUnitLogic> keep(tank.mLogic);
    tank.mEntity->fDelete();
    mSceneGraph->fTick(0.0f);
    EXPECT_EQ(
        icons,
        (std::vector<std::pair<std::string, s32>>{
            {"SOLDIER", PICKUPS_OVERCHARGE}, {"SOLDIER", -1}, {"TANK", PICKUPS_BATTERY_2}, {"TANK", -1}}));
}

// A unit's roll for a random pickup gives the barrage roll to a unit of another team than the
// main player's when the draw is at most Gameplay_RandomPickupFreq: always at 1, never at its
// default of -1; never to a unit of the main player's team or a special level object, which keep
// the pickup they have (none).
TEST_F(UnitLogic, ARandomPickupRollGivesTheBarrageRollAtItsChance)
{
    ASSERT_NE(fSpawnLevel("level", "DevLevel()"), nullptr);
    tFakeUnitServices host(tFakeUnitServices::cOverInstalled);
    host.mMainPlayerTeam = [] { return TEAM_0; };
    struct tCase
    {
        const char* mChance;
        s32 mTeam;
        bool mSpecial;
        s32 mPickup;
    };
    for (const tCase& roll : {tCase{"1", TEAM_1, false, PICKUPS_BARRAGE_ROLL}, tCase{"-1", TEAM_1, false, -1},
                              tCase{"1", TEAM_0, false, -1}, tCase{"1", TEAM_1, true, -1}})
    {
        SCOPED_TRACE(std::string(roll.mChance) + " team " + std::to_string(roll.mTeam));
        const Ekr::tScopedDevVar chance("Gameplay_RandomPickupFreq", roll.mChance);
        std::map<s32, s32> enums = {{tLevelLogic::cEnumTeam, roll.mTeam}};
        if (roll.mSpecial)
        {
            enums[static_cast<s32>(tUnitLogic::cEnumSpecialLevelObject)] = 0;
        }
        const tUnit soldier = fSpawnUnit("SOLDIER", enums);
        soldier.mLogic->fRollRandomPickup();
        EXPECT_EQ(soldier.mLogic->fPickup(), roll.mPickup);
    }
}

// What the unit tells its controls, as text.
class tBarRecorder : public tUnitHealthBar
{
public:
    explicit tBarRecorder(std::vector<std::string>& calls) : mCalls(calls) {}
    void fSetSize(f32 w, f32 h) override { mCalls.push_back("size " + fText(w) + " " + fText(h)); }
    void fSetOffset(const Ekr::Math::tVec3f& o) override { mCalls.push_back("offset " + fText(o.y)); }
    void fSetPercent(f32 f) override { mCalls.push_back("percent " + fText(f)); }
    void fSetColour(const Ekr::Math::tVec4f& c) override { mCalls.push_back("colour " + fText(c.x)); }
    static std::string fText(f32 value)
    {
        std::ostringstream out;
        out << value;
        return out.str();
    }
    std::vector<std::string>& mCalls;
};
class tMarkerRecorder : public tUnitIconMarker
{
public:
    explicit tMarkerRecorder(std::vector<std::string>& calls) : mCalls(calls) {}
    void fSetHealthBarVisible(s32 v) override { mCalls.push_back("visible " + std::to_string(v)); }
    void fSetHealth(f32 f) override { mCalls.push_back("health " + tBarRecorder::fText(f)); }
    void fSetIcon(const Ekr::tFilePathPtr& p) override { mCalls.push_back(std::string("icon ") + p.fCStr()); }
    void fSetIconBackground(const Ekr::tFilePathPtr& p) override
    {
        mCalls.push_back(std::string("background ") + p.fCStr());
    }
    void fEnableForPlayer(s32 player) override { mCalls.push_back("enable " + std::to_string(player)); }
    std::vector<std::string>& mCalls;
};

TEST_F(UnitLogic, SelectionTintShowsWhileSelectedAndFreeOrHighlighted)
{
    tUnitLogic unit;
    struct tCase
    {
        bool mSelected;
        s32 mController;
        bool mHighlighted;
        f32 mTint;
    };
    const tCase cases[] = {
        {false, -1, false, 0.0f}, {true, -1, false, 1.0f}, {true, 0, false, 0.0f},
        {false, 0, true, 1.0f},   {true, 2, true, 1.0f},
    };
    for (const tCase& c : cases)
    {
        unit.fSetSelected(c.mSelected);
        unit.fSetControllingPlayer(c.mController);
        unit.fSetHighlighted(c.mHighlighted);
        EXPECT_FLOAT_EQ(unit.fSelectionTint(), c.mTint) << c.mSelected << c.mController << c.mHighlighted;
    }
}

TEST_F(UnitLogic, HealthBarsFollowHitsExceptForUnitsThatShowNone)
{
    tLevelLogic* level = fSpawnLevel("level", "DevLevel()");
    ASSERT_NE(level, nullptr);
    std::vector<std::string> calls;
    tFakeUnitServices host(tFakeUnitServices::cOverInstalled);
    host.mCreateHealthBar = [&calls](tUnitLogic& unit)
    {
        calls.push_back(std::string("bar for ") + unit.fUnitId().fCStr());
        return Ekr::tRefCounterPtr<tUnitHealthBar>(new tBarRecorder(calls));
    };
    host.mBossHealthColour = [&calls](const Ekr::Math::tVec4f& c)
    { calls.push_back("boss " + tBarRecorder::fText(c.x)); };

    // No team, no hit points (no row), or below a boss: no bar.
    const tUnit teamless = fSpawnUnit("TURRET", {}, 0, "WIDE");
    const tUnit nobody = fSpawnUnit("NOBODY", {{tLevelLogic::cEnumTeam, TEAM_1}});
    const Ekr::tRefCounterPtr<Ekr::tEntity> boss(new Ekr::tEntity());
    boss->fSetEnumValue(tUnitLogic::cEnumSpecialLevelObject, SPECIAL_LEVEL_OBJECT_BOSS);
    boss->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    tUnit part{Ekr::tRefCounterPtr<Ekr::tEntity>(new Ekr::tEntity()), new tUnitLogic()};
    part.mLogic->fSetUnitID(tStringPtr("SOLDIER"));
    part.mLogic->fSetCountry(tStringPtr("USA"));
    part.mLogic->fSetTeam(TEAM_1);
    part.mEntity->fAcquireLogic(part.mLogic);
    part.mEntity->fAttachAndSpawn(boss.fGetRawPtr());
    for (const tUnit* unit : {&teamless, &nobody, static_cast<const tUnit*>(&part)})
    {
        unit->mLogic->fAddHealthBar();
        EXPECT_EQ(unit->mLogic->fHealthBar(), nullptr) << unit->mLogic->fUnitId();
    }
    EXPECT_TRUE(calls.empty());

    // Sized by column 25 (none without it), 2.5 up; hits show the fraction left, clamped.
    const tUnit turret = fSpawnUnit("TURRET", {{tLevelLogic::cEnumTeam, TEAM_1}}, 0, "WIDE");
    turret.mLogic->fAddHealthBar();
    const tUnit soldier = fSpawnUnit("SOLDIER", {{tLevelLogic::cEnumTeam, TEAM_1}});
    soldier.mLogic->fAddHealthBar();
    soldier.mLogic->fReceiveHit(fHit(25.0f, TEAM_0));
    soldier.mLogic->fSetHealthBarPercent(1.5f);
    soldier.mLogic->fSetHealthBarColor(Ekr::Math::tVec4f(0.25f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(calls, (std::vector<std::string>{"bar for TURRET", "size 1.5 0.25", "offset 2.5",
                                               "bar for SOLDIER", "size 0 0", "offset 2.5", "percent 0.75",
                                               "percent 1", "colour 0.25", "boss 0.25"}));

    // A row of 25 columns has no column 25: size (0, 0); with 26 columns it is column 25's.
    calls.clear();
    for (const char* table : {"COLS25", "COLS26"})
    {
        fSpawnUnit("BAR", {{tLevelLogic::cEnumTeam, TEAM_1}}, 0, table).mLogic->fAddHealthBar();
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"bar for BAR", "size 0 0", "offset 2.5", "bar for BAR",
                                               "size 2 0.5", "offset 2.5"}));
}

TEST_F(UnitLogic, UnitsWithAStrategyIconCarryAMarkerTheLevelKnows)
{
    ASSERT_NE(fSpawnLevel("level", "DevLevel()"), nullptr);
    std::vector<std::string> calls;
    tFakeUnitServices host(tFakeUnitServices::cOverInstalled);
    host.mCreateIconMarker = [&calls](tUnitLogic& unit, s32 script)
    {
        calls.push_back(std::string("marker ") + std::to_string(script) + " for " + unit.fUnitId().fCStr());
        return Ekr::tRefCounterPtr<tUnitIconMarker>(new tMarkerRecorder(calls));
    };
    host.mRegisterIconMarker = [&calls](tUnitLogic& unit, bool on)
    { calls.push_back(std::string(on ? "register " : "unregister ") + unit.fUnitId().fCStr()); };
    // No icon, or no team: no marker.
    const tUnit hut = fSpawnUnit("HUT", {{tLevelLogic::cEnumTeam, TEAM_0}}, 0, "WIDE");
    const tUnit teamless = fSpawnUnit("TURRET", {}, 0, "WIDE");
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(hut.mLogic->fIconMarker(), nullptr);
    hut.mLogic->fUpdateMarkerHealth();

    const tUnit turret = fSpawnUnit("TURRET", {{tLevelLogic::cEnumTeam, TEAM_0}}, 0, "WIDE");
    ASSERT_NE(turret.mLogic->fIconMarker(), nullptr);
    turret.mLogic->fSetHitPoints(150.0f);
    turret.mLogic->fUpdateMarkerHealth();
    turret.mLogic->fSetHealthBarVisible(1);
    turret.mLogic->fSetMarkerIcon(Ekr::tFilePathPtr("a.png"));
    turret.mLogic->fSetMarkerIconBg(Ekr::tFilePathPtr("b.png"));
    turret.mLogic->fEnableMarkerForUser(1);
    const Ekr::tRefCounterPtr<tUnitLogic> keep(turret.mLogic);
    turret.mEntity->fDelete();
    mSceneGraph->fTick(0.0f);
    EXPECT_EQ(turret.mLogic->fIconMarker(), nullptr);
    EXPECT_EQ(calls,
              (std::vector<std::string>{"marker 37 for TURRET", "register TURRET", "health 0.75", "visible 1",
                                        "icon a.png", "background b.png", "enable 1", "unregister TURRET"}));
}

TEST_F(UnitLogic, UnitsStandingForOneAnotherShareControlOwnerStagesAndThrottle)
{
    tUnitLogic vehicle;
    tUnitLogic seat;
    tUnitLogic other;
    seat.fShareStateWith(vehicle);
    vehicle.fSetControllingPlayer(1);
    vehicle.fSetStageCount(3);
    seat.fSetThrottleScale(0.5f);
    seat.fSetOwningPlayer(2);
    EXPECT_EQ(seat.fControllingPlayer(), 1);
    EXPECT_EQ(seat.fStageCount(), 3u);
    EXPECT_FLOAT_EQ(vehicle.fThrottleScale(), 0.5f);
    EXPECT_EQ(vehicle.fOwningPlayer(), 2);
    EXPECT_EQ(other.fControllingPlayer(), -1);
    EXPECT_EQ(other.fStageCount(), 1u);
    EXPECT_FLOAT_EQ(other.fThrottleScale(), 1.0f);
}

TEST_F(UnitLogic, OwnersAreUsersOfThisOrAnotherMachineOrNone)
{
    tFakeUnitServices host(tFakeUnitServices::cOverInstalled);
    // Player 0 plays here, player 1 elsewhere, player 2 is a bot.
    host.mHasUser = [](s32 player) { return player == 0 || player == 1; };
    host.mIsLocalUser = [](s32 player) { return player == 0; };
    struct tCase
    {
        s32 mOwner;
        bool mUser, mLocal, mRemote;
    };
    for (const tCase& c : {tCase{0, true, true, false}, tCase{1, true, false, true},
                           tCase{2, false, false, false}, tCase{-1, false, false, false}})
    {
        tUnitLogic unit;
        unit.fSetOwningPlayer(c.mOwner);
        EXPECT_EQ(unit.fOwnedByUser(), c.mUser) << c.mOwner;
        EXPECT_EQ(unit.fOwnedByLocalUser(), c.mLocal) << c.mOwner;
        EXPECT_EQ(unit.fOwnedByRemoteUser(), c.mRemote) << c.mOwner;
    }
}

TEST_F(UnitLogic, HitConfirmsReachTheControllingLocalPlayerAtMostEveryHalfSecond)
{
    ASSERT_NE(fSpawnLevel("level", "DevLevel()"), nullptr);
    std::vector<std::pair<s32, std::string>> heard;
    tFakeUnitServices host(tFakeUnitServices::cOverInstalled);
    host.mIsLocalUser = [](s32 player) { return player == 1; };
    host.mPostPlayerAudio = [&heard](s32 player, const tStringPtr& event)
    { heard.emplace_back(player, event.fCStr()); };

    const tUnit gunner = fSpawnUnit("TANK", {{tLevelLogic::cEnumTeam, TEAM_1}});
    gunner.mLogic->fSetControllingPlayer(1);
    const tUnit remote = fSpawnUnit("TANK", {{tLevelLogic::cEnumTeam, TEAM_1}});
    remote.mLogic->fSetControllingPlayer(2);
    const tUnit soldier = fSpawnUnit("SOLDIER", {{tLevelLogic::cEnumTeam, TEAM_0}});
    const tUnit tank = fSpawnUnit("TANK", {{tLevelLogic::cEnumTeam, TEAM_0}});
    const auto shot = [](const tUnit& from, s32 player, s32 type)
    {
        tHitRecord hit = fHit(1.0f, TEAM_1);
        hit.mSource.mAttacker.fReset(from.mEntity.fGetRawPtr());
        hit.mSource.mAttackerPlayer = player;
        hit.mDamageType = type;
        return hit;
    };
    struct tCase
    {
        const char* mWhat;
        const tUnit& mTarget;
        tHitRecord mHit;
        f32 mLater;
        size_t mHeard;
    };
    const tCase cases[] = {
        {"a bullet from the player's unit", soldier, shot(gunner, 1, DAMAGE_TYPE_BULLET), 0.0, 1},
        {"within the wait", soldier, shot(gunner, 1, DAMAGE_TYPE_BULLET), 0.49, 1},
        {"after wait and jog", soldier, shot(gunner, 1, DAMAGE_TYPE_EXPLOSION), 0.12, 2},
        {"damage over time", soldier, shot(gunner, 1, DAMAGE_TYPE_DOT), 1.0, 2},
        {"a vehicle hit", tank, shot(gunner, 1, DAMAGE_TYPE_BULLET), 1.0, 2},
        {"a remote player", soldier, shot(remote, 2, DAMAGE_TYPE_BULLET), 1.0, 2},
        {"a unit the player does not control", soldier, shot(remote, 1, DAMAGE_TYPE_BULLET), 1.0, 2},
        {"the player's unit again", soldier, shot(gunner, 1, DAMAGE_TYPE_BULLET), 1.0, 3},
    };
    // Game time goes on; an earlier test's wait is left behind.
    mSceneGraph->fTick(1.0f);
    for (const tCase& c : cases)
    {
        mSceneGraph->fTick(c.mLater);
        c.mTarget.mLogic->fReceiveHit(c.mHit);
        EXPECT_EQ(heard.size(), c.mHeard) << c.mWhat;
    }
    for (const auto& [player, event] : heard)
    {
        EXPECT_EQ(player, 1);
        EXPECT_EQ(event, "Play_HitConfirm");
    }
}

// Records the logic events its entity gets with their integer contexts (-1 for none).
class tContextRecorder : public Ekr::tLogic
{
public:
    bool fHandleLogicEvent(const Ekr::tLogicEvent& event) override
    {
        const Ekr::tIntEventContext* value = event.fContextAs<Ekr::tIntEventContext>();
        mEvents.emplace_back(event.mId, value != nullptr ? value->mValue : -1);
        return false;
    }
    std::vector<std::pair<Ekr::u32, s32>> mEvents;
};

TEST_F(UnitLogic, TargetingSwitchedOffClearsTheTargetFlagAndCancelsFire)
{
    ASSERT_NE(fSpawnLevel("level", "DevLevel()"), nullptr);
    std::vector<tContextRecorder*> childEvents;
    const auto build = [&childEvents](Ekr::tEntity& e)
    {
        // Linked children on no weapon index and on index 3.
        for (const s32 weapon : {-1, 3})
        {
            Ekr::tEntity* child = new Ekr::tEntity();
            child->fSetEnumValue(tUnitLogic::cEnumLinkedHitPoints, LINKED_HITPOINTS_TRANSFER);
            if (weapon >= 0)
            {
                child->fSetEnumValue(tUnitLogic::cEnumWeaponIndex, weapon);
            }
            child->fAcquireLogic(new tUnitLogic());
            childEvents.push_back(new tContextRecorder());
            child->fAddExtraLogic(childEvents.back());
            e.fAddChild(child);
        }
    };
    const tUnit unit = fSpawnUnit("TANK", {}, 0, "USA", build);
    tContextRecorder* events = new tContextRecorder();
    unit.mEntity->fAddExtraLogic(events);

    // Before the children are found only the entity hears the cancel.
    unit.mLogic->fCancelAllWeaponFire();
    EXPECT_EQ(events->mEvents, (std::vector<std::pair<Ekr::u32, s32>>{{GAME_EVENT_USER_FIRE_END, -1}}));
    EXPECT_TRUE(childEvents[0]->mEvents.empty());
    events->mEvents.clear();

    unit.mLogic->fFindHitpointLinkedChildren();
    unit.mLogic->fAIData().fSetValue(tUnitLogic::cAIFlagHasTarget, 1, nullptr);
    events->mEvents.clear();
    unit.mLogic->fSetRandomTargetingTime(0.5f, 0.5f);
    unit.mLogic->fSetRandomTargetingChance(0.0f);
    unit.mLogic->fActST(0.1f);
    EXPECT_EQ(unit.mLogic->fAIData().fValue(tUnitLogic::cAIFlagHasTarget), 0u);
    // The flag's change (announced), then the fire's end; each child hears END_FIRE (1) once.
    const Ekr::u32 flagOff = Ekr::AI::tAIData::cChangeEventBase + 2 * tUnitLogic::cAIFlagHasTarget;
    EXPECT_EQ(events->mEvents,
              (std::vector<std::pair<Ekr::u32, s32>>{{flagOff, -1}, {GAME_EVENT_USER_FIRE_END, -1}}));
    for (const tContextRecorder* child : childEvents)
    {
        EXPECT_EQ(child->mEvents, (std::vector<std::pair<Ekr::u32, s32>>{
                                      {GAME_EVENT_WEAPON_ACTION, WEAPON_ACTION_END_FIRE}}));
    }
    // No new draw while the window runs: nothing more is sent.
    unit.mLogic->fActST(0.1f);
    EXPECT_EQ(events->mEvents.size(), 2u);

    // An action for weapon index 3 reaches that child only.
    unit.mLogic->fForwardWeaponAction(WEAPON_ACTION_DISABLE, 3);
    EXPECT_EQ(childEvents[0]->mEvents.size(), 1u);
    EXPECT_EQ(childEvents[1]->mEvents.back(),
              (std::pair<Ekr::u32, s32>{GAME_EVENT_WEAPON_ACTION, WEAPON_ACTION_DISABLE}));
}

// A seat for riders below a turret or vehicle.
class tSeatUnit : public tUnitLogic
{
public:
    bool fIsPassengerSeat() const noexcept override { return true; }
};

// The seats below the unit are listed children first, then grandchildren; the first four get
// the personalities 0 to 3 in some order, later ones any of the four again. Other logics and
// plain entities are walked through.
TEST_F(UnitLogic, PassengerSeatsGetFourDifferentPersonalitiesFirst)
{
    for (const u32 seatCount : {4u, 5u})
    {
        std::vector<Ekr::tEntity*> expected;
        const auto build = [&](Ekr::tEntity& e)
        {
            Ekr::tEntity* plain = new Ekr::tEntity();
            e.fAddChild(plain);
            Ekr::tEntity* other = new Ekr::tEntity();
            other->fAcquireLogic(new tUnitLogic());
            e.fAddChild(other);
            std::vector<Ekr::tEntity*> deep;
            for (u32 i = 0; i < seatCount; ++i)
            {
                Ekr::tEntity* seat = new Ekr::tEntity();
                seat->fAcquireLogic(new tSeatUnit());
                // Every other seat sits one level down, below the plain entity.
                (i % 2 == 0 ? e : *plain).fAddChild(seat);
                (i % 2 == 0 ? expected : deep).push_back(seat);
            }
            expected.insert(expected.end(), deep.begin(), deep.end());
        };
        const tUnit unit = fSpawnUnit("TANK", {}, 0, "USA", build);
        std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>> seats;
        unit.mLogic->fAssignPassengerPersonalities(seats);
        ASSERT_EQ(seats.size(), seatCount);
        std::vector<s32> firstFour;
        for (u32 i = 0; i < seatCount; ++i)
        {
            EXPECT_EQ(seats[i].fGetRawPtr(), expected[i]) << i;
            const s32 value = seats[i]->fQueryEnumValue(tUnitLogic::cEnumPersonalityType, -1);
            EXPECT_GE(value, 0) << i;
            EXPECT_LE(value, 3) << i;
            if (i < 4)
            {
                firstFour.push_back(value);
            }
        }
        std::sort(firstFour.begin(), firstFour.end());
        EXPECT_EQ(firstFour, (std::vector<s32>{0, 1, 2, 3})) << seatCount;
    }
}

// A crusher some player may drive.
class tCrusherUnit : public tUnitLogic
{
public:
    s32 fDriverPlayer() const override { return mDriver; }
    tPlayer* fDriverSeat() const override { return mDriverSeat; }
    s32 mDriver = -1;
    tPlayer* mDriverSeat = nullptr;
};

class UnitCrusher : public UnitLogic
{
protected:
    tCrusherUnit& fSpawnCrusher(s32 team, s32 type = -1)
    {
        mCrusher = new tCrusherUnit();
        Ekr::tEntity* entity = new Ekr::tEntity();
        entity->fSetEnumValue(tLevelLogic::cEnumTeam, team);
        mCrusher->fSetUnitID(tStringPtr("TANK"));
        mCrusher->fSetCountry(tStringPtr("USA"));
        if (type >= 0)
        {
            mCrusher->fSetUnitType(type);
        }
        entity->fAcquireLogic(mCrusher);
        entity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        return *mCrusher;
    }
    // A unit of the type (the soldier's row) on the team, with the entity's tags.
    tUnit fVictim(s32 team, s32 type, Ekr::u32 tags = 0)
    {
        tUnit unit{Ekr::tRefCounterPtr<Ekr::tEntity>(new Ekr::tEntity()), new tUnitLogic()};
        unit.mEntity->fSetEnumValue(tLevelLogic::cEnumTeam, team);
        unit.mEntity->fAddGameTags(tags);
        unit.mLogic->fSetUnitID(tStringPtr("SOLDIER"));
        unit.mLogic->fSetCountry(tStringPtr("USA"));
        unit.mLogic->fSetUnitType(type);
        unit.mEntity->fAcquireLogic(unit.mLogic);
        unit.mEntity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        return unit;
    }
    tCrusherUnit* mCrusher = nullptr;
};

TEST_F(UnitCrusher, OnlyUnitsThatMayBeCrushedAreGathered)
{
    ASSERT_NE(fSpawnLevel("level", "DevLevel()"), nullptr);
    tCrusherUnit& crusher = fSpawnCrusher(TEAM_0);
    struct tCase
    {
        const char* mWhat;
        s32 mTeam;
        s32 mType;
        Ekr::u32 mTags;
        bool mDead;
        bool mGathered;
    };
    const Ekr::u32 dontInsta = 1u << 23;
    const Ekr::u32 insta = 1u << 26;
    const tCase cases[] = {
        {"an enemy soldier", TEAM_1, UNIT_TYPE_INFANTRY, 0, false, true},
        {"an own soldier", TEAM_0, UNIT_TYPE_INFANTRY, 0, false, false},
        {"an own turret", TEAM_0, UNIT_TYPE_TURRET, 0, false, false},
        {"an own prop", TEAM_0, UNIT_TYPE_LIGHT_PROP, 0, false, true},
        {"a dead enemy", TEAM_1, UNIT_TYPE_INFANTRY, 0, true, false},
        {"an enemy boss", TEAM_1, UNIT_TYPE_BOSS, 0, false, false},
        {"kept from instant destruction", TEAM_1, UNIT_TYPE_VEHICLE, dontInsta, false, false},
        {"kept but destroyed at once", TEAM_1, UNIT_TYPE_VEHICLE, dontInsta | insta, false, true},
    };
    for (const tCase& c : cases)
    {
        tUnit victim = fVictim(c.mTeam, c.mType, c.mTags);
        if (c.mDead)
        {
            victim.mLogic->fSetHitPoints(0.0f);
        }
        Ekr::tGrowableArray<Ekr::tEntity*> found;
        found.fPushBack(victim.mEntity.fGetRawPtr());
        crusher.fGatherCrushCandidates(found);
        EXPECT_EQ(crusher.fCrushCandidateCount(), c.mGathered ? 1u : 0u) << c.mWhat;
    }
    // Neither the crusher itself nor an entity without a unit.
    Ekr::tGrowableArray<Ekr::tEntity*> found;
    found.fPushBack(crusher.fOwnerEntity());
    const Ekr::tRefCounterPtr<Ekr::tEntity> plain(new Ekr::tEntity());
    found.fPushBack(plain.fGetRawPtr());
    crusher.fGatherCrushCandidates(found);
    EXPECT_EQ(crusher.fCrushCandidateCount(), 0u);
}

TEST_F(UnitCrusher, AWeaponHitsOncePerIntervalAndDriversCountCrushedTurrets)
{
    ASSERT_NE(fSpawnLevel("level", "DevLevel()"), nullptr);
    std::vector<std::pair<s32, std::string>> stats;
    tFakeUnitServices host(tFakeUnitServices::cOverInstalled);
    host.mCountStat = [&stats](s32 player, const tStringPtr& stat, f32)
    { stats.emplace_back(player, stat.fCStr()); };
    tCrusherUnit& crusher = fSpawnCrusher(TEAM_0);
    crusher.mDriver = 2;
    // 20 damage scaled by one half outside versus play; hit again after 2 s.
    tWeaponDescPtr weapon = tWeaponDesc::fCreate();
    weapon->mWeaponId = tStringPtr("CRUSHER");
    weapon->mFireInterval = 2.0f;
    weapon->mDamageScaleB = 0.5f;
    weapon->mDamageScaleC = 3.0f;
    weapon->mDifficultyDamage.fill(20.0f);
    crusher.fSetCrusherWeaponDesc(weapon);
    EXPECT_EQ(crusher.fCrusherWeaponId(), tStringPtr("CRUSHER"));
    const tUnit soldier = fVictim(TEAM_1, UNIT_TYPE_INFANTRY);
    Ekr::tGrowableArray<Ekr::tEntity*> found;
    found.fPushBack(soldier.mEntity.fGetRawPtr());
    crusher.fGatherCrushCandidates(found);
    // Ageing comes first each frame; an entry reaching exactly 0 is gone.
    std::vector<f32> hitPoints;
    for (int frame = 0; frame < 6; ++frame)
    {
        crusher.fAgeCrushed(0.5f);
        crusher.fCrushTargets();
        hitPoints.push_back(soldier.mLogic->fHitPoints());
    }
    EXPECT_EQ(hitPoints, (std::vector<f32>{90.0f, 90.0f, 90.0f, 90.0f, 80.0f, 80.0f}));
    EXPECT_TRUE(crusher.fIsCrushed(soldier.mEntity.fGetRawPtr()));
    EXPECT_TRUE(stats.empty()) << "infantry counts nothing, nor do living turrets";

    // A turret killed by the driven crusher's weapon counts for the driver.
    const tUnit turret = fVictim(TEAM_1, UNIT_TYPE_TURRET);
    turret.mLogic->fSetHitPoints(5.0f);
    found.fSetCount(0);
    found.fPushBack(turret.mEntity.fGetRawPtr());
    crusher.fGatherCrushCandidates(found);
    crusher.fCrushTargets();
    EXPECT_TRUE(turret.mLogic->fIsDestroyed());
    EXPECT_EQ(stats, (std::vector<std::pair<s32, std::string>>{
                         {2, "SESSION_STATS_TURRETS_CRUSHED_WITH_HERO_VEHICLE"}}));
    crusher.fSetCrusherWeaponDesc(tWeaponDescPtr());
    EXPECT_EQ(crusher.fCrusherWeaponId(), tStringPtr(""));
}

TEST_F(UnitCrusher, WithoutAWeaponTheCrusherDestroysAndBossesForceIt)
{
    ASSERT_NE(fSpawnLevel("level", "DevLevel()"), nullptr);
    std::vector<std::pair<s32, std::string>> stats;
    tFakeUnitServices host(tFakeUnitServices::cOverInstalled);
    host.mCountStat = [&stats](s32 player, const tStringPtr& stat, f32)
    { stats.emplace_back(player, stat.fCStr()); };
    // An AI crusher (no driver): destroys, credits the crusher, counts nothing.
    tCrusherUnit& ai = fSpawnCrusher(TEAM_0);
    const tUnit turret = fVictim(TEAM_1, UNIT_TYPE_TURRET);
    const tUnit shielded = fVictim(TEAM_1, UNIT_TYPE_INFANTRY);
    const tUnit pickup = fVictim(TEAM_1, UNIT_TYPE_PICKUP);
    Ekr::tGrowableArray<Ekr::tEntity*> found;
    for (const tUnit* unit : {&turret, &shielded, &pickup})
    {
        found.fPushBack(unit->mEntity.fGetRawPtr());
    }
    ai.fGatherCrushCandidates(found);
    EXPECT_EQ(ai.fCrushCandidateCount(), 3u);
    // Made undamageable after the gather: only the pickup is destroyed all the same.
    shielded.mLogic->fSetTakesDamage(false);
    pickup.mLogic->fSetTakesDamage(false);
    ai.fCrushTargets();
    EXPECT_TRUE(turret.mLogic->fIsDestroyed());
    EXPECT_FALSE(shielded.mLogic->fIsDestroyed());
    EXPECT_TRUE(pickup.mLogic->fIsDestroyed());
    EXPECT_TRUE(stats.empty());

    // A driven boss crusher forces it; the driver counts the turret only.
    tCrusherUnit& boss = fSpawnCrusher(TEAM_0, UNIT_TYPE_BOSS);
    boss.mDriver = 1;
    const tUnit bossTurret = fVictim(TEAM_1, UNIT_TYPE_TURRET);
    found.fSetCount(0);
    found.fPushBack(bossTurret.mEntity.fGetRawPtr());
    found.fPushBack(shielded.mEntity.fGetRawPtr());
    shielded.mLogic->fSetTakesDamage(true);
    boss.fGatherCrushCandidates(found);
    shielded.mLogic->fSetTakesDamage(false);
    boss.fCrushTargets();
    EXPECT_TRUE(bossTurret.mLogic->fIsDestroyed());
    EXPECT_TRUE(shielded.mLogic->fIsDestroyed());
    EXPECT_EQ(stats, (std::vector<std::pair<s32, std::string>>{
                         {1, "SESSION_STATS_TURRETS_CRUSHED_WITH_HERO_VEHICLE"}}));

    // Driven by the other machine's player, who has no index here: his seat counts the turret
    // and the kill.
    const tPlayerPtr seat(new tPlayer);
    tCrusherUnit& theirs = fSpawnCrusher(TEAM_0);
    theirs.mDriverSeat = seat.fGetRawPtr();
    const tUnit theirTurret = fVictim(TEAM_1, UNIT_TYPE_TURRET);
    found.fSetCount(0);
    found.fPushBack(theirTurret.mEntity.fGetRawPtr());
    theirs.fGatherCrushCandidates(found);
    theirs.fCrushTargets();
    EXPECT_TRUE(theirTurret.mLogic->fIsDestroyed());
    EXPECT_EQ(theirTurret.mLogic->fKillerSeat(), seat.fGetRawPtr());
    EXPECT_FLOAT_EQ(seat->fStats().fStat(SessionStatIds::fTurretsCrushedWithHeroVehicle()), 1.0f);
    EXPECT_EQ(stats.size(), 1u) << "nothing by index";
}

TEST_F(UnitLogic, RegenerationWaitsForItsTimerAndAHitRestartsIt)
{
    ASSERT_NE(fSpawnLevel("level", "DevLevel()"), nullptr);
    // The soldier's row: 2 s delay, 5 hit points a second, maximum 100.
    const tUnit unit = fSpawnUnit("SOLDIER", {{tLevelLogic::cEnumTeam, TEAM_0}});
    unit.mLogic->fReceiveHit(fHit(50.0f, TEAM_1));
    EXPECT_FLOAT_EQ(unit.mLogic->fRegenTimer(), 2.0f);
    unit.mLogic->fActST(1.5f);
    EXPECT_FLOAT_EQ(unit.mLogic->fHitPoints(), 50.0f);
    unit.mLogic->fReceiveHit(fHit(10.0f, TEAM_1));
    unit.mLogic->fActST(1.5f);
    EXPECT_FLOAT_EQ(unit.mLogic->fHitPoints(), 40.0f);
    unit.mLogic->fActST(1.0f);
    // The timer reached 0 within this frame: the whole frame regenerates.
    EXPECT_FLOAT_EQ(unit.mLogic->fHitPoints(), 45.0f);
    for (int frame = 0; frame < 20; ++frame)
    {
        unit.mLogic->fActST(1.0f);
    }
    EXPECT_FLOAT_EQ(unit.mLogic->fHitPoints(), 100.0f);

    // A killed unit does not regenerate while it waits for its deletion.
    const Ekr::tRefCounterPtr<tUnitLogic> keep(unit.mLogic);
    unit.mLogic->fReceiveHit(fHit(500.0f, TEAM_1));
    unit.mLogic->fActST(5.0f);
    EXPECT_FLOAT_EQ(unit.mLogic->fHitPoints(), 0.0f);
}

TEST_F(UnitLogic, ATimedRemovalDeletesAfterItsScaledTimeAndTakesNoDamage)
{
    tLevelLogic* level = fSpawnLevel("level", "DevLevel()");
    ASSERT_NE(level, nullptr);
    const tUnit unit = fSpawnUnit("SOLDIER", {{tLevelLogic::cEnumTeam, TEAM_0}});
    const Ekr::tRefCounterPtr<tUnitLogic> keep(unit.mLogic);
    unit.mLogic->fSetTimeScale(0.5f);
    unit.mLogic->fStartFadeOut(0.5f);
    EXPECT_FLOAT_EQ(unit.mLogic->fReceiveHit(fHit(10.0f, TEAM_1)), 0.0f);
    unit.mLogic->fActST(0.6f);
    mSceneGraph->fTick(0.0f);
    EXPECT_EQ(level->fAliveList(TEAM_0, UNIT_TYPE_INFANTRY).fCount(), 1u);
    unit.mLogic->fActST(0.4f);
    mSceneGraph->fTick(0.0f);
    EXPECT_EQ(level->fAliveList(TEAM_0, UNIT_TYPE_INFANTRY).fCount(), 0u);
    EXPECT_FLOAT_EQ(unit.mLogic->fHitPoints(), 0.0f);
}

// A unit killed tells its wave spawn who killed it by his seat of the session: the player of
// the hit's index here, else the hit's seat (the other machine's player, who has no index here);
// nobody for a hit no player made.
TEST_F(UnitLogic, AKilledUnitNamesItsKillersSeatToItsWaveSpawn)
{
    ASSERT_NE(fSpawnLevel("level", "DevLevel()"), nullptr);
    struct tRecordingSpawn : tWaveSpawnRecord
    {
        void fOnUnitGone(Ekr::tLogic&, tPlayer* killer) override { mKillers.push_back(killer); }
        std::vector<const tPlayer*> mKillers;
    };
    const tPlayerPtr local(new tPlayer);
    const tPlayerPtr seat(new tPlayer);
    tFakeUnitServices host(tFakeUnitServices::cOverInstalled);
    host.mPlayerAt = [&local](s32 index) { return index == 2 ? local.fGetRawPtr() : nullptr; };
    const struct
    {
        const char* mName;
        s32 mIndex;
        tPlayer* mSeat;
        const tPlayer* mKiller;
    } cases[] = {{"this machine's player 2", 2, nullptr, local.fGetRawPtr()},
                 {"the other machine's seat", -1, seat.fGetRawPtr(), seat.fGetRawPtr()},
                 {"no player", -1, nullptr, nullptr}};
    for (const auto& c : cases)
    {
        const tUnit unit = fSpawnUnit("SOLDIER", {{tLevelLogic::cEnumTeam, TEAM_0}});
        const Ekr::tRefCounterPtr<tRecordingSpawn> spawn(new tRecordingSpawn);
        unit.mLogic->fSetWaveSpawn(spawn.fGetRawPtr());
        tHitRecord hit = fHit(1000.0f, TEAM_1);
        hit.mSource.mAttackerPlayer = c.mIndex;
        hit.mSource.mAttackerSeat.fReset(c.mSeat);
        unit.mLogic->fReceiveHit(hit);
        EXPECT_EQ(spawn->mKillers, std::vector<const tPlayer*>{c.mKiller}) << c.mName;
        unit.mEntity->fDelete();
        mSceneGraph->fTick(0.0f);
    }
}

TEST_F(UnitLogic, PersistentEffectsTickAndEndAndImmunityShowsOncePerInterval)
{
    ASSERT_NE(fSpawnLevel("level", "DevLevel()"), nullptr);
    std::vector<std::string> effects;
    std::vector<std::pair<std::string, f32>> texts;
    tFakeUnitServices host(tFakeUnitServices::cOverInstalled);
    host.mSpawnEffect = [&effects](const tStringPtr& name, Ekr::tEntity&, const Ekr::Math::tVec3f&, f32)
    {
        effects.emplace_back(name.fCStr());
        return nullptr;
    };
    host.mFloatingText = [&texts](tUnitLogic&, const tStringPtr& text, bool, const Ekr::Math::tVec4f& colour,
                                  f32) { texts.emplace_back(text.fCStr(), colour.x); };
    std::vector<std::pair<s32, std::string>> stats;
    host.mCountStat = [&stats](s32 player, const tStringPtr& stat, f32 amount)
    {
        EXPECT_FLOAT_EQ(amount, 1.0f);
        stats.emplace_back(player, stat.fCStr());
    };

    // Gas and fire: 10 a second for 1 s after a hit of 5, in steps of 0.25 s.
    for (const s32 kind : {PERSISTENT_EFFECT_BEHAVIOR_GAS, PERSISTENT_EFFECT_BEHAVIOR_FIRE})
    {
        effects.clear();
        tWeaponDescPtr weapon = tWeaponDesc::fCreate();
        weapon->mAfterEffectKind = kind;
        weapon->mAfterEffectTime = 1.0f;
        for (f32& damage : weapon->mDifficultyDamage)
        {
            damage = 10.0f;
        }
        const tUnit unit = fSpawnUnit("SOLDIER", {{tLevelLogic::cEnumTeam, TEAM_0}});
        unit.mLogic->fSetFireEffect(0, tStringPtr("Gassed"));
        unit.mLogic->fSetFireEffect(1, tStringPtr("Burning"));
        EXPECT_FALSE(unit.mLogic->fSetFireEffect(3, tStringPtr("Nothing")));
        tHitRecord hit = fHit(5.0f, TEAM_1);
        hit.mWeapon = weapon;
        hit.mSource.mAttackerPlayer = 4;
        unit.mLogic->fReceiveHit(hit);
        EXPECT_FLOAT_EQ(unit.mLogic->fHitPoints(), 95.0f) << kind;
        EXPECT_EQ(unit.mLogic->fPersistentBehaviour(), kind);
        EXPECT_EQ(effects, std::vector<std::string>{kind == 0 ? "Gassed" : "Burning"});
        // A second hit of the same kind starts nothing new.
        unit.mLogic->fReceiveHit(hit);
        EXPECT_FLOAT_EQ(unit.mLogic->fHitPoints(), 90.0f) << kind;
        EXPECT_EQ(effects.size(), 1u);

        for (int step = 0; step < 4; ++step)
        {
            mSceneGraph->fTick(0.25f);
        }
        EXPECT_FLOAT_EQ(unit.mLogic->fHitPoints(), 80.0f) << kind;
        EXPECT_EQ(unit.mLogic->fPersistentBehaviour(), 3);
        EXPECT_EQ(unit.mLogic->fPersistentKind(), -1);
        EXPECT_EQ(unit.mLogic->fPersistentHit(), nullptr);
        mSceneGraph->fTick(0.25f);
        EXPECT_FLOAT_EQ(unit.mLogic->fHitPoints(), 80.0f) << kind;
        unit.mEntity->fDelete();
        mSceneGraph->fTick(0.0f);
    }
    // The attacking player counts each hit that leaves gas or fire on infantry, not the ticks.
    const std::pair<s32, std::string> gassed{4, "SESSION_STATS_INFANTRY_GASSED"};
    const std::pair<s32, std::string> burnt{4, "SESSION_STATS_INFANTRY_SET_ON_FIRE"};
    EXPECT_EQ(stats, (std::vector<std::pair<s32, std::string>>{gassed, gassed, burnt, burnt}));

    // A hit of the other machine's player names him by his seat only (he has no index here): it
    // counts for that seat, and a hit no player made counts for nobody.
    const tPlayerPtr seat(new tPlayer);
    for (const bool bySeat : {true, false})
    {
        tWeaponDescPtr gas = tWeaponDesc::fCreate();
        gas->mAfterEffectKind = PERSISTENT_EFFECT_BEHAVIOR_GAS;
        gas->mAfterEffectTime = 1.0f;
        const tUnit unit = fSpawnUnit("SOLDIER", {{tLevelLogic::cEnumTeam, TEAM_0}});
        tHitRecord hit = fHit(5.0f, TEAM_1);
        hit.mWeapon = gas;
        if (bySeat)
        {
            hit.mSource.mAttackerSeat.fReset(seat.fGetRawPtr());
        }
        unit.mLogic->fReceiveHit(hit);
        EXPECT_EQ(unit.mLogic->fPersistentBehaviour(), PERSISTENT_EFFECT_BEHAVIOR_GAS);
        unit.mEntity->fDelete();
        mSceneGraph->fTick(0.0f);
    }
    EXPECT_FLOAT_EQ(seat->fStats().fStat(tStringPtr("SESSION_STATS_INFANTRY_GASSED")), 1.0f);
    EXPECT_EQ(stats.size(), 4u) << "no index: nothing counted by index";

    // Fire that infantry is immune to: the text shows once within 4 s, red, and nothing burns.
    tWeaponDescPtr flame = tWeaponDesc::fCreate();
    flame->mAfterEffectKind = PERSISTENT_EFFECT_BEHAVIOR_FIRE;
    flame->mAfterEffectTime = 3.0f;
    flame->mUnitTypeDamage[UNIT_TYPE_INFANTRY] = 0.0f;
    const tUnit immune = fSpawnUnit("SOLDIER", {{tLevelLogic::cEnumTeam, TEAM_0}});
    immune.mLogic->fSetRegeneration(0.0f, 0.0f);
    tHitRecord hit = fHit(5.0f, TEAM_1);
    hit.mWeapon = flame;
    texts.clear();
    immune.mLogic->fReceiveHit(hit);
    immune.mLogic->fActST(3.9f);
    immune.mLogic->fReceiveHit(hit);
    EXPECT_EQ(texts, (std::vector<std::pair<std::string, f32>>{{"Effect_Immune", 1.0f}}));
    EXPECT_EQ(immune.mLogic->fPersistentBehaviour(), 3);
    immune.mLogic->fActST(0.2f);
    immune.mLogic->fReceiveHit(hit);
    EXPECT_EQ(texts.size(), 2u);
}

TEST_F(UnitLogic, ReplicatedHitPointsApplyAtTheAuthorityAndQueueOnCopies)
{
    ASSERT_NE(fSpawnLevel("level", "DevLevel()"), nullptr);
    const tUnit owned = fSpawnUnit("TANK", {{tLevelLogic::cEnumTeam, TEAM_0}});
    const Ekr::tRefCounterPtr<tHitPointSyncComponent> authority(new tHitPointSyncComponent(true));
    owned.mLogic->fSetHitPointComponent(authority);
    EXPECT_FLOAT_EQ(owned.mLogic->fReceiveHit(fHit(10.0f, TEAM_1)), 10.0f);
    EXPECT_FLOAT_EQ(owned.mLogic->fHitPoints(), 90.0f);
    EXPECT_FLOAT_EQ(authority->fRecordedDelta(), -10.0f);
    // An exact kill is made a clear one, so that no copy rounds it into a survivor.
    EXPECT_FLOAT_EQ(owned.mLogic->fReceiveHit(fHit(90.0f, TEAM_1)), 91.0f);
    EXPECT_TRUE(owned.mLogic->fIsDestroyed());

    // A copy: hits wait for the frame; it neither kills, regenerates nor expires on its own.
    const tUnit copy = fSpawnUnit("TANK", {{tLevelLogic::cEnumTeam, TEAM_0}});
    const tUnit child = fSpawnUnit("SOLDIER", {{tLevelLogic::cEnumTeam, TEAM_0}});
    child.mLogic->fSetHitPointParent(copy.mLogic);
    const Ekr::tRefCounterPtr<tHitPointSyncComponent> remote(new tHitPointSyncComponent(false));
    copy.mLogic->fSetHitPointComponent(remote);
    EXPECT_EQ(child.mLogic->fLinkedHitPointComponent(), remote.fGetRawPtr());
    EXPECT_FLOAT_EQ(copy.mLogic->fReceiveHit(fHit(10.0f, TEAM_1)), 0.0f);
    EXPECT_FLOAT_EQ(copy.mLogic->fHitPoints(), 100.0f);
    copy.mLogic->fDestroy();
    EXPECT_FALSE(copy.mLogic->fIsDestroyed());
    copy.mLogic->fSetRegeneration(0.0f, 50.0f);
    copy.mLogic->fStartFadeOut(0.5f);
    copy.mLogic->fSetTakesDamage(true);
    copy.mLogic->fActST(1.0f);
    EXPECT_FLOAT_EQ(copy.mLogic->fHitPoints(), 100.0f) << "the owner's result sets the copy's hit points";
    EXPECT_EQ(remote->fQueuedHitCount(), 0u);
    ASSERT_EQ(remote->fOutbox().fCount(), 1u);
    EXPECT_FLOAT_EQ(remote->fOutbox().fRecords()[0].mAmount, 10.0f);
    EXPECT_FALSE(copy.mEntity->fIsDeletedOrQueued());
    EXPECT_FLOAT_EQ(remote->fRecordedDelta(), 0.0f);

    // A hit made by a copy of its attacker counts only on a unit whose hit points are not
    // replicated, itself or through its hit-point parent.
    tDamageSource fromCopy;
    fromCopy.mRemote = 1;
    const tUnit loner = fSpawnUnit("TANK", {{tLevelLogic::cEnumTeam, TEAM_0}});
    EXPECT_TRUE(loner.mLogic->fAcceptsRemoteHit(fromCopy));
    EXPECT_FALSE(copy.mLogic->fAcceptsRemoteHit(fromCopy));
    EXPECT_FALSE(child.mLogic->fAcceptsRemoteHit(fromCopy));
    fromCopy.mRemote = 0;
    EXPECT_TRUE(copy.mLogic->fAcceptsRemoteHit(fromCopy));

    // The hit itself: a shot replayed from the machine of its attacker takes nothing from the
    // owned unit (the owner's records carry its damage), nor from a unit whose use the network
    // shares though its hit points are not replicated (a generator); the loner takes it.
    tHitRecord replayed = fHit(10.0f, TEAM_1);
    replayed.mSource.mRemote = 1;
    const tUnit kept = fSpawnUnit("TANK", {{tLevelLogic::cEnumTeam, TEAM_0}});
    kept.mLogic->fSetHitPointComponent(
        Ekr::tRefCounterPtr<tHitPointSyncComponent>(new tHitPointSyncComponent(true)));
    const tUnit gate = fSpawnUnit("TANK", {{tLevelLogic::cEnumTeam, TEAM_0}});
    const Ekr::tRefCounterPtr<tNetUseLockSync> lock(new tNetUseLockSync(true, 0));
    lock->fAttach(*gate.mLogic);
    for (const tUnit* unit : {&kept, &gate, &loner})
    {
        const bool takes = unit == &loner;
        EXPECT_FLOAT_EQ(unit->mLogic->fReceiveHit(replayed), takes ? 10.0f : 0.0f);
        EXPECT_FLOAT_EQ(unit->mLogic->fHitPoints(), takes ? 90.0f : 100.0f);
    }
    EXPECT_FLOAT_EQ(kept.mLogic->fReceiveHit(fHit(10.0f, TEAM_1)), 10.0f) << "its own machine's hit counts";

    // A hit of this machine's simulation of an attacker another machine decides (a level's
    // soldier, which every machine simulates alike) is that machine's to make: a copy neither
    // queues nor sends it, and an owned unit does not take it; the record of what it did there
    // comes to the copy as any other (above).
    tFakeUnitServices host(tFakeUnitServices::cOverInstalled);
    host.mHitMadeHere = [](const tHitRecord&) { return false; };
    EXPECT_FLOAT_EQ(copy.mLogic->fReceiveHit(fHit(10.0f, TEAM_1)), 0.0f);
    EXPECT_EQ(remote->fQueuedHitCount(), 0u);
    copy.mLogic->fActST(0.1f);
    EXPECT_EQ(remote->fOutbox().fCount(), 1u) << "only the hit of before";
    EXPECT_FLOAT_EQ(remote->fOutbox().fRecords()[0].mAmount, 10.0f);
    EXPECT_FLOAT_EQ(kept.mLogic->fReceiveHit(fHit(10.0f, TEAM_1)), 0.0f) << "decided elsewhere";
    EXPECT_FLOAT_EQ(kept.mLogic->fHitPoints(), 90.0f);
    EXPECT_FLOAT_EQ(loner.mLogic->fReceiveHit(fHit(10.0f, TEAM_1)), 10.0f) << "no replicated hit points";
}

TEST_F(UnitLogic, DamageRecordsGoFromACopyToTheAuthorityAndOnToEveryCopy)
{
    ASSERT_NE(fSpawnLevel("level", "DevLevel()"), nullptr);
    const auto fSent = [](tNetSyncComponent& from)
    {
        Ekr::tBinaryStream out;
        from.fSerialize(out);
        return std::vector<Ekr::u8>(out.fBuffer().fBegin(), out.fBuffer().fBegin() + out.fBuffer().fCount());
    };
    const auto fGive = [](tNetSyncComponent& to, const std::vector<Ekr::u8>& bytes)
    {
        Ekr::tBinaryStream in(bytes.data(), static_cast<Ekr::u32>(bytes.size()));
        to.fDeserialize(in);
    };
    const tUnit owned = fSpawnUnit("TANK", {{tLevelLogic::cEnumTeam, TEAM_0}});
    const tUnit shooter = fSpawnUnit("TANK", {{tLevelLogic::cEnumTeam, TEAM_0}});
    const tUnit watcher = fSpawnUnit("TANK", {{tLevelLogic::cEnumTeam, TEAM_0}});
    const Ekr::tRefCounterPtr<tNetDamageSync> authority(new tNetDamageSync(true, 0));
    const Ekr::tRefCounterPtr<tNetDamageSync> shooting(new tNetDamageSync(false, 0));
    const Ekr::tRefCounterPtr<tNetDamageSync> watching(new tNetDamageSync(false, 0));
    authority->fAttach(*owned.mLogic);
    shooting->fAttach(*shooter.mLogic);
    watching->fAttach(*watcher.mLogic);

    // The shooting copy's hit is recorded at its frame with the damage it would do; the copy's
    // hit points wait for the owner's result.
    shooter.mLogic->fReceiveHit(fHit(10.0f, TEAM_1));
    shooter.mLogic->fActST(0.1f);
    EXPECT_FLOAT_EQ(shooter.mLogic->fHitPoints(), 100.0f);
    ASSERT_EQ(shooting->fOutbox().fCount(), 1u);
    EXPECT_FLOAT_EQ(shooting->fOutbox().fRecords()[0].mAmount, 10.0f);
    // The authority takes it under its own rules at once and records what it did.
    fGive(*authority, fSent(*shooting));
    EXPECT_TRUE(shooting->fOutbox().fEmpty());
    EXPECT_FLOAT_EQ(owned.mLogic->fHitPoints(), 90.0f);
    // A copy's healing is refused.
    tNetDamageRecord heal;
    heal.mAmount = -30.0f;
    {
        Ekr::tBinaryStream out;
        tArchiveWriter archive(out);
        std::vector<tNetDamageRecord> one{heal};
        fWriteCountedArray(archive, one);
        fGive(*authority,
              std::vector<Ekr::u8>(out.fBuffer().fBegin(), out.fBuffer().fBegin() + out.fBuffer().fCount()));
    }
    EXPECT_FLOAT_EQ(owned.mLogic->fHitPoints(), 90.0f);
    // The authority's own healing of 5 follows the damage as a record of -5.
    authority->fRecordGain(5.0f);
    ASSERT_EQ(authority->fOutbox().fCount(), 2u);
    EXPECT_FLOAT_EQ(authority->fOutbox().fRecords()[0].mAmount, 10.0f);
    EXPECT_FLOAT_EQ(authority->fOutbox().fRecords()[1].mAmount, -5.0f);
    // Every copy gets the damage once, at its next frame, and healing past the maximum.
    const std::vector<Ekr::u8> result = fSent(*authority);
    // The copy that shot counts its own hit once: 100 - 10 + 5.
    fGive(*shooting, result);
    shooter.mLogic->fActST(0.1f);
    EXPECT_FLOAT_EQ(shooter.mLogic->fHitPoints(), 95.0f);
    fGive(*watching, result);
    EXPECT_FLOAT_EQ(watcher.mLogic->fHitPoints(), 100.0f) << "not before the frame";
    watcher.mLogic->fActST(0.1f);
    EXPECT_FLOAT_EQ(watcher.mLogic->fHitPoints(), 95.0f);
    watcher.mLogic->fActST(0.1f);
    EXPECT_FLOAT_EQ(watcher.mLogic->fHitPoints(), 95.0f) << "each record once";
    tNetDamageRecord big;
    big.mAmount = -50.0f;
    {
        Ekr::tBinaryStream out;
        tArchiveWriter archive(out);
        std::vector<tNetDamageRecord> one{big};
        fWriteCountedArray(archive, one);
        fGive(*watching,
              std::vector<Ekr::u8>(out.fBuffer().fBegin(), out.fBuffer().fBegin() + out.fBuffer().fCount()));
    }
    watcher.mLogic->fActST(0.1f);
    EXPECT_FLOAT_EQ(watcher.mLogic->fHitPoints(), 145.0f);

    // A unit at 0 hit points takes nothing and records nothing.
    owned.mLogic->fSetHitPoints(0.0f);
    EXPECT_FLOAT_EQ(owned.mLogic->fReceiveHit(fHit(10.0f, TEAM_1)), 0.0f);
    EXPECT_TRUE(authority->fOutbox().fEmpty());
}

// Hit points a level script or a pickup sets outright, on the machine that decides them, reach
// the unit's copies as damage and healing records: the hero of 100 put to 20 and back to 100
// goes 100, 20, 100 on a copy too. A copy's own setting sends nothing (its owner decides).
TEST_F(UnitLogic, HitPointsSetOutrightWhereTheyAreDecidedReachTheCopies)
{
    ASSERT_NE(fSpawnLevel("level", "DevLevel()"), nullptr);
    const tUnit owned = fSpawnUnit("TANK", {{tLevelLogic::cEnumTeam, TEAM_0}});
    const tUnit copy = fSpawnUnit("TANK", {{tLevelLogic::cEnumTeam, TEAM_0}});
    const Ekr::tRefCounterPtr<tNetDamageSync> authority(new tNetDamageSync(true, 0));
    const Ekr::tRefCounterPtr<tNetDamageSync> replica(new tNetDamageSync(false, 0));
    authority->fAttach(*owned.mLogic);
    replica->fAttach(*copy.mLogic);
    for (const Ekr::f32 set : {20.0f, 100.0f})
    {
        owned.mLogic->fSetHitPointsAsDecided(set);
        EXPECT_FLOAT_EQ(owned.mLogic->fHitPoints(), set);
        Ekr::tBinaryStream out;
        ASSERT_TRUE(authority->fSerialize(out)) << set;
        Ekr::tBinaryStream in(out.fBuffer().fBegin(), out.fBuffer().fCount());
        replica->fDeserialize(in);
        copy.mLogic->fActST(0.1f);
        EXPECT_FLOAT_EQ(copy.mLogic->fHitPoints(), set);
    }
    copy.mLogic->fSetHitPointsAsDecided(50.0f);
    EXPECT_FLOAT_EQ(copy.mLogic->fHitPoints(), 50.0f);
    EXPECT_TRUE(replica->fOutbox().fEmpty());
}

// A copy of another machine's hero: the character of a player of that machine, whom nobody here
// has taken control of.
class tOtherMachinesHero : public tUnitLogic
{
public:
    tOtherMachinesHero() { fSetUserControllable(true); }
    bool fUserControlBegan() const noexcept override { return false; }
    tPlayer* fDriverSeat() const override { return fOwningSeat(); }
};

TEST_F(UnitLogic, ACopyTakesItsOwnersDamageRecordsAndCountsTheOwnersHitsTaken)
{
    ASSERT_NE(fSpawnLevel("level", "DevLevel()"), nullptr);
    // The owner's records: 30 damage, a heal of 20, a kill of 95, and 10 more on the dead unit.
    std::vector<Ekr::u8> bytes;
    {
        std::vector<tNetDamageRecord> records(4);
        records[0].mAmount = 30.0f;
        records[1].mAmount = -20.0f;
        records[2].mAmount = 95.0f;
        records[3].mAmount = 10.0f;
        Ekr::tBinaryStream out;
        tArchiveWriter archive(out);
        ASSERT_TRUE(fWriteCountedArray(archive, records));
        bytes.assign(out.fBuffer().fBegin(), out.fBuffer().fBegin() + out.fBuffer().fCount());
    }
    struct tCase
    {
        const char* mName;
        bool mHero;
        f32 mHitsTaken;
    };
    for (const tCase& c :
         {tCase{"a hero its player steers there", true, 2.0f}, tCase{"a unit no player steers", false, 0.0f}})
    {
        const tPlayerPtr seat(new tPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(Ekr::tUserInfo()))));
        tUnit copy{Ekr::tRefCounterPtr<Ekr::tEntity>(new Ekr::tEntity()),
                   c.mHero ? new tOtherMachinesHero() : new tUnitLogic()};
        copy.mLogic->fSetUnitID(tStringPtr("SOLDIER"));
        copy.mLogic->fSetCountry(tStringPtr("USA"));
        copy.mEntity->fAcquireLogic(copy.mLogic);
        copy.mEntity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        copy.mLogic->fSetOwner(-1, *seat);
        const Ekr::tRefCounterPtr<tNetDamageSync> sync(new tNetDamageSync(false, 0));
        sync->fAttach(*copy.mLogic);
        ASSERT_FLOAT_EQ(copy.mLogic->fHitPoints(), 100.0f) << c.mName;
        Ekr::tBinaryStream in(bytes.data(), static_cast<Ekr::u32>(bytes.size()));
        sync->fDeserialize(in);
        // 100 - 30 + 20 - 95, held at the floor of 0 as on the owner's machine: the last record
        // finds the copy dead.
        copy.mLogic->fActST(0.1f);
        EXPECT_FLOAT_EQ(copy.mLogic->fHitPoints(), 0.0f) << c.mName;
        EXPECT_FLOAT_EQ(seat->fStats().fStat(SessionStatIds::fHitsTaken()), c.mHitsTaken) << c.mName;
    }
}

TEST_F(UnitLogic, AliveCountsFollowLocKeyCountryAndTeamUntilDestroyedOrDeleted)
{
    tLevelLogic* level = fSpawnLevel("level", "DevLevel()");
    ASSERT_NE(level, nullptr);
    const tStringPtr soldierKey("LOC_SOLDIER");
    const tStringPtr usa("USA");
    const tUnit first = fSpawnUnit("SOLDIER", {{tLevelLogic::cEnumTeam, TEAM_0}});
    const tUnit second = fSpawnUnit("SOLDIER", {{tLevelLogic::cEnumTeam, TEAM_0}});
    const tUnit enemy = fSpawnUnit("SOLDIER", {{tLevelLogic::cEnumTeam, TEAM_1}});
    const tUnit looping = fSpawnUnit("SOLDIER", {{tLevelLogic::cEnumTeam, TEAM_0}});
    looping.mLogic->fSetWaveListLooping(true);
    // Spawning alone does not count; adding counts once.
    EXPECT_EQ(level->fAliveCount(soldierKey, usa, TEAM_0, false), 0u);
    for (const tUnit* unit : {&first, &second, &second, &enemy, &looping})
    {
        unit->mLogic->fAddToAliveList();
    }
    EXPECT_EQ(level->fAliveCount(soldierKey, usa, TEAM_0, false), 2u);
    EXPECT_EQ(level->fAliveCount(soldierKey, usa, TEAM_1, false), 1u);
    EXPECT_EQ(level->fAliveCount(soldierKey, usa, TEAM_0, true), 1u);
    EXPECT_EQ(level->fAliveCount(soldierKey, tStringPtr("USSR"), TEAM_0, false), 0u);

    first.mLogic->fDestroy();
    EXPECT_FALSE(first.mLogic->fInAliveList());
    EXPECT_EQ(level->fAliveCount(soldierKey, usa, TEAM_0, false), 1u);
    second.mEntity->fDeleteImmediate();
    EXPECT_EQ(level->fAliveCount(soldierKey, usa, TEAM_0, false), 0u);
    // Removing twice lowers nothing more.
    first.mLogic->fRemoveFromAliveList();
    EXPECT_EQ(level->fAliveCount(soldierKey, usa, TEAM_1, false), 1u);
}

TEST_F(UnitLogic, ThreeHundredUnitsUpdateOnFourWorkers)
{
    // The worker lists (AnimateMT, CoRenderMT) run on four workers while the main thread hits
    // the units between frames; the tsan build checks that they share nothing.
    ASSERT_NE(fSpawnLevel("level", "DevLevel()"), nullptr);
    Ekr::tRefCounterPtr<Ekr::tSceneGraph> graph(new Ekr::tSceneGraph(new Ekr::tLogicThreadPool(4)));
    std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>> entities;
    std::vector<tUnitLogic*> units;
    for (int i = 0; i < 300; ++i)
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
        tUnitLogic* unit = new tUnitLogic();
        unit->fSetUnitID(tStringPtr(i % 2 == 0 ? "SOLDIER" : "TANK"));
        unit->fSetCountry(tStringPtr("USA"));
        entity->fAcquireLogic(unit);
        entity->fAttachAndSpawn(&graph->fRootEntity());
        unit->fStartFadeIn(0.2f);
        unit->fSetThrottleOverride(0.0f);
        unit->fWeaponStation(0)->fEnsureBank(1);
        entities.push_back(entity);
        units.push_back(unit);
    }
    for (int frame = 0; frame < 30; ++frame)
    {
        graph->fTick(1.0f / 30.0f);
        graph->fStartCoRender();
        graph->fJoinCoRender();
        for (size_t i = static_cast<size_t>(frame) % 3; i < units.size(); i += 3)
        {
            units[i]->fReceiveHit(fHit(1.0f, TEAM_1));
        }
    }
    for (tUnitLogic* unit : units)
    {
        // 1 s of frames: the fade-in of 0.2 s counts on to -0.8 (it stops at -1).
        EXPECT_NEAR(unit->fFadeInLeft(), -0.8f, 1e-4f);
        EXPECT_LT(unit->fThrottle(), 0.01f);
        EXPECT_FLOAT_EQ(unit->fHitPoints(), 90.0f);
    }
    graph->fClear();
}

TEST_F(UnitLogic, AUnitReachingAnEnemyGoalIsTakenAndFadesOut)
{
    tLevelLogic* level = fSpawnLevel("level", "DevLevel()");
    ASSERT_NE(level, nullptr);
    const tUnit ownBox = fSpawnUnit("BOX", {{tLevelLogic::cEnumTeam, TEAM_0}});
    const tUnit enemyBox = fSpawnUnit("BOX", {{tLevelLogic::cEnumTeam, TEAM_1}});
    ASSERT_TRUE(level->fRegisterGoalBox(ownBox.mEntity.fGetRawPtr()));
    ASSERT_TRUE(level->fRegisterGoalBox(enemyBox.mEntity.fGetRawPtr()));
    std::vector<Ekr::tEntity*> taken;
    std::vector<std::string> effects;
    tFakeUnitServices host(tFakeUnitServices::cOverInstalled);
    host.mGoalBoxTakesUnit = [&taken](Ekr::tEntity& box, tUnitLogic&) { taken.push_back(&box); };
    host.mSpawnEffect = [&effects](const tStringPtr& name, Ekr::tEntity&, const Ekr::Math::tVec3f&, f32)
    {
        effects.emplace_back(name.fCStr());
        return nullptr;
    };

    const tUnit unit = fSpawnUnit("SOLDIER", {{tLevelLogic::cEnumTeam, TEAM_0}});
    EXPECT_TRUE(unit.mEntity->fHandleLogicEvent(Ekr::tLogicEvent(GAME_EVENT_REACHED_GOAL_BOX)));
    EXPECT_TRUE(unit.mLogic->fReachedGoal());
    EXPECT_EQ(taken, std::vector<Ekr::tEntity*>{enemyBox.mEntity.fGetRawPtr()});
    EXPECT_EQ(effects, std::vector<std::string>{"toybox_goal_reached"});
    // A second arrival only fades it again.
    EXPECT_TRUE(unit.mEntity->fHandleLogicEvent(Ekr::tLogicEvent(GAME_EVENT_REACHED_GOAL_BOX)));
    EXPECT_EQ(taken.size(), 1u);
    // It takes no damage while it fades, and is gone after 0.5 s.
    EXPECT_FLOAT_EQ(unit.mLogic->fReceiveHit(fHit(10.0f, TEAM_1)), 0.0f);
    unit.mLogic->fActST(0.25f);
    EXPECT_FALSE(unit.mEntity->fIsDeletedOrQueued());
    unit.mLogic->fActST(0.25f);
    EXPECT_TRUE(unit.mEntity->fIsDeletedOrQueued());
}

// A goal box whose zone is the half-space x > 0.
class tHalfSpaceGoalBox : public tUnitLogic, public tLevelGoalBox
{
public:
    tLevelGoalBox* fGoalBox() noexcept override { return this; }
    bool fZoneContains(const Ekr::Math::tVec3f& point) const override { return point.x > 0.0f; }
    void fAddPathPoint(Ekr::tEntity*) override {}
    void fOnRegistered() override {}
    void fTakeTeamHitPoints(f32) override {}
    f32 fGoalBoxHitPoints() const override { return 0.0f; }
    f32 fGoalBoxMaxHitPoints() const override { return 0.0f; }
    f32 fGoalBoxHealthFraction() const override { return 0.0f; }
};

TEST_F(UnitLogic, GoalBoxesOfOtherTeamsAndTeamAreasReportTheUnitInside)
{
    tLevelLogic* level = fSpawnLevel("level", "DevLevel()");
    ASSERT_NE(level, nullptr);
    const Ekr::tRefCounterPtr<Ekr::tEntity> boxEntity(new Ekr::tEntity());
    boxEntity->fSetEnumValue(tLevelLogic::cEnumTeam, TEAM_1);
    boxEntity->fAcquireLogic(new tHalfSpaceGoalBox());
    boxEntity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    ASSERT_TRUE(level->fRegisterGoalBox(boxEntity.fGetRawPtr()));
    tFakeUnitServices host(tFakeUnitServices::cOverInstalled);
    host.mInsideTeamArea = [](s32 team, const Ekr::Math::tVec3f& point)
    { return team == TEAM_0 && point.x < 0.0f; };
    struct tCase
    {
        s32 mTeam;
        f32 mX;
        bool mInBox;
        bool mInArea;
    };
    for (const tCase& c : {tCase{TEAM_0, 5.0f, true, false}, tCase{TEAM_0, -5.0f, false, true},
                           tCase{TEAM_1, 5.0f, false, false}})
    {
        const tUnit unit = fSpawnUnit("SOLDIER", {{tLevelLogic::cEnumTeam, c.mTeam}}, 0, "USA",
                                      [&c](Ekr::tEntity& e)
                                      {
                                          Ekr::Math::tMat3f m = Ekr::Math::tMat3f::cIdentity;
                                          m.fSetTranslation(Ekr::Math::tVec3f(c.mX, 0.0f, 0.0f));
                                          e.fMoveToXForm(m);
                                      });
        EXPECT_EQ(unit.mLogic->fGoalBoxCheck(), c.mInBox) << c.mTeam << " at " << c.mX;
        EXPECT_EQ(unit.mLogic->fInsideTeamArea(), c.mInArea) << c.mTeam << " at " << c.mX;
    }
    host.fEnd();
    const tUnit anywhere = fSpawnUnit("SOLDIER");
    EXPECT_TRUE(anywhere.mLogic->fInsideTeamArea());
}

TEST_F(UnitLogic, LinkedChildrenAreFoundByTheirValuesAndLetGoWithTheParent)
{
    ASSERT_NE(fSpawnLevel("level", "DevLevel()"), nullptr);
    std::vector<tUnitLogic*> children;
    const auto build = [&children](Ekr::tEntity& e)
    {
        // A linked turret on weapon index 2, a linked one without an index, an unlinked unit
        // and a plain entity.
        for (const s32 weapon : {2, -1, -2})
        {
            Ekr::tEntity* child = new Ekr::tEntity();
            if (weapon != -2)
            {
                child->fSetEnumValue(tUnitLogic::cEnumLinkedHitPoints, LINKED_HITPOINTS_TRANSFER);
            }
            if (weapon >= 0)
            {
                child->fSetEnumValue(tUnitLogic::cEnumWeaponIndex, weapon);
            }
            child->fSetEnumValue(tLevelLogic::cEnumTeam, TEAM_0);
            tUnitLogic* unit = new tUnitLogic();
            unit->fSetUnitID(tStringPtr("SOLDIER"));
            unit->fSetCountry(tStringPtr("USA"));
            child->fAcquireLogic(unit);
            e.fAddChild(child);
            children.push_back(unit);
        }
        e.fAddChild(new Ekr::tEntity());
    };
    const tUnit tank = fSpawnUnit("TANK", {{tLevelLogic::cEnumTeam, TEAM_0}}, 0, "USA", build);
    tank.mLogic->fFindHitpointLinkedChildren();
    ASSERT_EQ(tank.mLogic->fHitpointLinkedChildrenCount(), 2u);
    EXPECT_EQ(tank.mLogic->fHitpointLinkedChild(0), children[0]->fOwnerEntity());
    EXPECT_EQ(tank.mLogic->fHitpointLinkedChild(2), nullptr);
    EXPECT_EQ(tank.mLogic->fLinkedChildCount(2), 1u);
    EXPECT_EQ(tank.mLogic->fLinkedChildCount(26), 1u);
    EXPECT_EQ(children[2]->fHitPointParent(), nullptr);
    // A transfer child hands its hits on.
    children[0]->fReceiveHit(fHit(30.0f, TEAM_1));
    EXPECT_FLOAT_EQ(tank.mLogic->fHitPoints(), 70.0f);
    EXPECT_FLOAT_EQ(children[0]->fHitPoints(), 100.0f);

    // Death cries: three while the game allows them.
    u32 cries = 0;
    std::vector<std::string> effects;
    tFakeUnitServices host(tFakeUnitServices::cOverInstalled);
    host.mTakeDeathVoice = [&cries] { return cries < 3 ? (++cries, true) : false; };
    host.mSpawnEffect = [&effects](const tStringPtr& name, Ekr::tEntity&, const Ekr::Math::tVec3f&, f32)
    {
        effects.emplace_back(name.fCStr());
        return nullptr;
    };
    for (tUnitLogic* child : children)
    {
        child->fVocDeath();
        child->fVocDeath();
    }
    EXPECT_EQ(effects, std::vector<std::string>(3, "Voc_Death"));

    // The children stay when the parent goes, no longer linked.
    const Ekr::tRefCounterPtr<tUnitLogic> first(children[0]);
    Ekr::tRefCounterPtr<Ekr::tEntity> firstEntity(children[0]->fOwnerEntity());
    firstEntity->fReparent(&mSceneGraph->fRootEntity());
    tank.mEntity->fDeleteImmediate();
    EXPECT_EQ(first->fHitPointParent(), nullptr);
    EXPECT_FLOAT_EQ(first->fReceiveHit(fHit(30.0f, TEAM_1)), 30.0f);
}

TEST_F(UnitLogic, CheatsScaleDamageAndShieldTheMainTeamsHeroes)
{
    ASSERT_NE(fSpawnLevel("level", "DevLevel()"), nullptr);
    tFakeUnitServices host(tFakeUnitServices::cOverInstalled);
    host.mMainPlayerTeam = [] { return TEAM_0; };
    const tUnit soldier = fSpawnUnit("SOLDIER", {{tLevelLogic::cEnumTeam, TEAM_0}});
    const tUnit hero = fSpawnUnit("SOLDIER", {{tLevelLogic::cEnumTeam, TEAM_0}});
    hero.mLogic->fSetUnitType(UNIT_TYPE_HERO);
    const tUnit enemyHero = fSpawnUnit("SOLDIER", {{tLevelLogic::cEnumTeam, TEAM_1}});
    enemyHero.mLogic->fSetUnitType(UNIT_TYPE_HERO);

    UnitDevVars::gDamageTimes.mValue = 2.0f;
    EXPECT_FLOAT_EQ(soldier.mLogic->fReceiveHit(fHit(10.0f, TEAM_1)), 20.0f);
    UnitDevVars::gDamageTimes.mValue = 1.0f;
    UnitDevVars::gInvincibleHero.fSetItemFromText(0, "true");
    EXPECT_FLOAT_EQ(hero.mLogic->fReceiveHit(fHit(10.0f, TEAM_1)), 0.0f);
    EXPECT_FLOAT_EQ(enemyHero.mLogic->fReceiveHit(fHit(10.0f, TEAM_0)), 10.0f);
    UnitDevVars::gInvincibleHero.fSetItemFromText(0, "false");
    EXPECT_FLOAT_EQ(hero.mLogic->fReceiveHit(fHit(10.0f, TEAM_1)), 10.0f);
}

TEST_F(UnitLogic, ADealerHitsEachUnitHandedOverOnceAFrame)
{
    ASSERT_NE(fSpawnLevel("level", "DevLevel()"), nullptr);
    const tUnit twice = fSpawnUnit("SOLDIER", {{tLevelLogic::cEnumTeam, TEAM_0}});
    const tUnit parent = fSpawnUnit("TANK", {{tLevelLogic::cEnumTeam, TEAM_0}});
    const tUnit child = fSpawnUnit("SOLDIER", {{tLevelLogic::cEnumTeam, TEAM_0}});
    child.mLogic->fSetHitPointParent(parent.mLogic);
    const tUnit dead = fSpawnUnit("SOLDIER", {{tLevelLogic::cEnumTeam, TEAM_0}});
    dead.mLogic->fSetHitPoints(0.0f);
    const tUnit gone = fSpawnUnit("SOLDIER", {{tLevelLogic::cEnumTeam, TEAM_0}});
    Ekr::tRefCounterPtr<Ekr::tEntity> prop(new Ekr::tEntity());
    prop->fAttachAndSpawn(&mSceneGraph->fRootEntity());

    Ekr::tRefCounterPtr<tDamageDealerEntity> dealer = tDamageDealerEntity::fCreate(fHit(10.0f, TEAM_1), 1);
    dealer->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    Ekr::tEntity* effect = new Ekr::tEntity();
    effect->fAttachAndSpawn(dealer.fGetRawPtr());
    EXPECT_NE(dealer->fRunListSlot(0), Ekr::tLogic::cNotInList);

    // Two volumes hand the same units over; the child and its parent count as one.
    for (int volume = 0; volume < 2; ++volume)
    {
        for (Ekr::tEntity* e :
             {twice.mEntity.fGetRawPtr(), parent.mEntity.fGetRawPtr(), child.mEntity.fGetRawPtr(),
              dead.mEntity.fGetRawPtr(), gone.mEntity.fGetRawPtr(), prop.fGetRawPtr()})
        {
            dealer->fAddTarget(e);
        }
    }
    EXPECT_EQ(dealer->fTargetCount(), 6u);
    gone.mEntity->fDeleteImmediate();
    dealer->fActST(0.016f);

    EXPECT_FLOAT_EQ(twice.mLogic->fHitPoints(), 90.0f);
    EXPECT_FLOAT_EQ(parent.mLogic->fHitPoints(), 90.0f);
    EXPECT_FLOAT_EQ(child.mLogic->fHitPoints(), 100.0f);
    EXPECT_FLOAT_EQ(dead.mLogic->fHitPoints(), 0.0f);
    EXPECT_EQ(dealer->fTargetCount(), 0u);
    // Nothing is carried to the next frame.
    dealer->fActST(0.016f);
    EXPECT_FLOAT_EQ(twice.mLogic->fHitPoints(), 90.0f);

    // The dealer goes when its last effect does.
    effect->fDeleteImmediate();
    EXPECT_TRUE(dealer->fIsDeletedOrQueued());
}

// Damage states and destruction -----------------------------------------------------------------

// Adds a stateable child showing the states of the mask.
Ekr::tStateableEntity* fAddStateChild(Ekr::tEntity& parent, Ekr::u16 mask, Ekr::u32 tags = 0)
{
    Ekr::tStateableEntity* child = new Ekr::tStateableEntity(mask);
    child->fAddGameTags(tags);
    parent.fAddChild(child);
    return child;
}

// Scene files spawned through the entities: each is recorded and made as an empty entity, or
// for the mesh path as ten stateable parts, part k showing state k.
std::vector<std::string> gSpawnedScenes;
const char* const cPartsMesh = "parts.ekrml";

Ekr::tEntity* fMakeScene(Ekr::tEntity& parent, const Ekr::tFilePathPtr& path)
{
    gSpawnedScenes.emplace_back(path.fCStr());
    Ekr::tEntity* scene = new Ekr::tEntity();
    if (gSpawnedScenes.back() == cPartsMesh)
    {
        for (Ekr::u16 k = 0; k < 10; ++k)
        {
            fAddStateChild(*scene, static_cast<Ekr::u16>(1u << k));
        }
    }
    scene->fAttachAndSpawn(&parent);
    return scene;
}

class UnitDestruction : public UnitLogic
{
protected:
    static constexpr Ekr::u32 cSeed = 2024;

    // The fire trails of that many burning pieces for the fixture's seed, worked out apart from
    // the generator class: the LCG x' = 1103515245 x + 12345, a draw in [0, 1) from the low 23
    // bits of x', a whole number in 0..100 as the draw spread over [-0.49, 100.49] and rounded.
    static s32 fExpectedTrails(u32 pieces)
    {
        u32 state = cSeed;
        // Each piece's debris logic first draws its own seed from the same generator.
        for (u32 i = 0; i < pieces; ++i)
        {
            state = state * 1103515245u + 12345u;
        }
        s32 threshold = 90;
        s32 trails = 0;
        for (u32 i = 0; i < pieces && threshold > 5; ++i)
        {
            state = state * 1103515245u + 12345u;
            const double r = static_cast<double>(state & 0x7FFFFFu) / 8388608.0;
            if (std::lround(-0.49 + r * 100.98) < threshold)
            {
                ++trails;
                threshold -= 17;
            }
        }
        return trails;
    }

    void SetUp() override
    {
        UnitLogic::SetUp();
        gSpawnedScenes.clear();
        Ekr::tEntity::tSceneFileSpawning spawning;
        spawning.mSpawnChildFromProxy = [](Ekr::tEntity& parent, const Ekr::tFilePathPtr& path, Ekr::tEntity*,
                                           bool) { return fMakeScene(parent, path); };
        spawning.mSpawnChildImmediate = &fMakeScene;
        Ekr::tEntity::fSetSceneFileSpawning(spawning);
        mDestructionHost.mRandom = [this]() -> Ekr::tRandom& { return mRandom; };
        mDestructionHost.mSpawnEffect =
            [this](const tStringPtr& name, Ekr::tEntity&, const Ekr::Math::tVec3f&, f32 scale)
        {
            mEffects.emplace_back(name.fCStr(), scale);
            return nullptr;
        };
        mDestructionHost.mDebrisSettings = [this](s32) { return &mDebris; };
        mDestructionHost.mPostAudioEvent = [this](tUnitLogic&, Ekr::u32 id) { mAudio.push_back(id); };
    }
    void TearDown() override
    {
        Ekr::tEntity::fSetSceneFileSpawning(Ekr::tEntity::tSceneFileSpawning());
        UnitLogic::TearDown();
    }

    static bool fIsDebris(Ekr::tEntity* entity)
    {
        return Ekr::fLogicCast<tDebrisLogic>(entity->fLogic()) != nullptr;
    }
    static u32 fDebrisCount(Ekr::tEntity& root)
    {
        u32 count = 0;
        root.fForEachChild([&](Ekr::tEntity& child) { count += fIsDebris(&child) ? 1 : 0; });
        return count;
    }

    Ekr::tRandom mRandom{cSeed};
    tDebrisSettings mDebris;
    std::vector<std::pair<std::string, f32>> mEffects;
    std::vector<Ekr::u32> mAudio;
    tFakeUnitServices mDestructionHost{tFakeUnitServices::cOverInstalled};
};

TEST_F(UnitDestruction, ASingleStateBreakableIsReplacedByThePuffAtZeroHitPoints)
{
    ASSERT_NE(fSpawnLevel("level", "DevLevel()"), nullptr);
    const tUnit unit = fSpawnUnit("TANK", {{tLevelLogic::cEnumTeam, TEAM_0}}, 0, "USA",
                                  [](Ekr::tEntity& e) { fAddStateChild(e, 0x1); });
    // The highest state is 0 and the only one: state 1 destroys it.
    EXPECT_TRUE(unit.mLogic->fNoDamageStates());
    EXPECT_EQ(unit.mLogic->fDestroyState(), 1);
    unit.mLogic->fReceiveHit(fHit(60.0f, TEAM_1));
    EXPECT_EQ(unit.mLogic->fDamageState(), 0);
    EXPECT_FALSE(unit.mEntity->fIsDeletedOrQueued());

    unit.mLogic->fReceiveHit(fHit(60.0f, TEAM_1));
    EXPECT_EQ(unit.mLogic->fDamageState(), 1);
    EXPECT_TRUE(unit.mEntity->fIsDeletedOrQueued());
    // Spawned, damaged (the state change), then destroyed.
    EXPECT_EQ(mAudio, (std::vector<Ekr::u32>{0x857A0422, 0x32674F89, 0x23F0A400}));
    EXPECT_EQ(gSpawnedScenes, std::vector<std::string>{
                                  Ekr::tFilePathPtr("Effects/Entities/misc/breakablepuff.ekrml").fCStr()});
}

TEST_F(UnitDestruction, StatesFollowHealthUnlessOverridden)
{
    ASSERT_NE(fSpawnLevel("level", "DevLevel()"), nullptr);
    const auto threeStates = [](Ekr::tEntity& e)
    {
        fAddStateChild(e, 0x1);
        fAddStateChild(e, 0x2);
        fAddStateChild(e, 0x4);
    };
    const tUnit tank = fSpawnUnit("TANK", {{tLevelLogic::cEnumTeam, TEAM_0}}, 0, "USA", threeStates);
    tEventRecorder* recorder = new tEventRecorder();
    tank.mEntity->fAddExtraLogic(recorder);
    EXPECT_FALSE(tank.mLogic->fNoDamageStates());
    EXPECT_EQ(tank.mLogic->fLastDamageState(), 2);
    // 100 hit points: at 40 the state is int(0.6 * 2) = 1; a kill reaches 2 and keeps the wreck.
    tank.mLogic->fReceiveHit(fHit(60.0f, TEAM_1));
    EXPECT_EQ(tank.mLogic->fDamageState(), 1);
    EXPECT_EQ(std::count(recorder->mEvents.begin(), recorder->mEvents.end(), GAME_EVENT_UNIT_STATE_CHANGED),
              1);
    tank.mLogic->fReceiveHit(fHit(60.0f, TEAM_1));
    EXPECT_EQ(tank.mLogic->fDamageState(), 2);
    EXPECT_FALSE(tank.mEntity->fIsDeletedOrQueued());

    const tUnit held = fSpawnUnit("TANK", {{tLevelLogic::cEnumTeam, TEAM_0}}, 0, "USA", threeStates);
    held.mLogic->fSetStateOverride(1, false);
    EXPECT_EQ(held.mLogic->fDamageState(), 1);
    held.mLogic->fReceiveHit(fHit(10.0f, TEAM_1));
    EXPECT_EQ(held.mLogic->fDamageState(), 1);
    held.mLogic->fReceiveHit(fHit(200.0f, TEAM_1));
    EXPECT_EQ(held.mLogic->fDamageState(), 1);
    held.mLogic->fReapplyChangeState();
    EXPECT_EQ(held.mLogic->fDamageState(), 1);
}

TEST_F(UnitDestruction, AKillThrowsDebrisTrailsAndTheExplosionUnlessWithoutEffects)
{
    ASSERT_NE(fSpawnLevel("level", "DevLevel()"), nullptr);
    // Seven debris pieces that show only the intact state; the unit burns.
    const auto pieces = [](Ekr::tEntity& e)
    {
        fAddStateChild(e, 0x2);
        for (int i = 0; i < 7; ++i)
        {
            fAddStateChild(e, 0x1, Gav::tEntityStateChange::cTagSpawnAsDebris);
        }
    };
    for (const bool silent : {false, true})
    {
        mEffects.clear();
        const tUnit tank = fSpawnUnit("TANK", {{tLevelLogic::cEnumTeam, TEAM_0}}, 0, "USA", pieces);
        tank.mLogic->fSetPersistentBehaviour(PERSISTENT_EFFECT_BEHAVIOR_FIRE);
        tank.mLogic->fSetDestroyedEffect(tStringPtr("BigBang"));
        Ekr::tEntity& level = *tLevelLogic::fCurrent()->fOwnerEntity();
        const u32 debrisBefore = fDebrisCount(level);
        if (silent)
        {
            tank.mLogic->fDestroySilently();
        }
        else
        {
            tank.mLogic->fDestroy();
        }
        mSceneGraph->fTick(0.0f);
        EXPECT_EQ(tank.mLogic->fDamageState(), 1) << silent;
        u32 explosions = 0;
        tank.mEntity->fForEachChild(
            [&](Ekr::tEntity& child)
            {
                if (const tExplosionLogic* blast = Ekr::fLogicCast<tExplosionLogic>(child.fLogic()))
                {
                    ++explosions;
                    EXPECT_EQ(blast->fWeaponId(), tStringPtr("TANK_BLAST"));
                    EXPECT_EQ(blast->fSource().mTeam, TEAM_0);
                    EXPECT_EQ(blast->fSource().mAttacker.fGetEntity(), tank.mEntity.fGetRawPtr());
                }
            });
        if (silent)
        {
            EXPECT_EQ(fDebrisCount(level), debrisBefore);
            EXPECT_EQ(explosions, 0u);
            // The destroyed effect still plays.
            EXPECT_EQ(mEffects, (std::vector<std::pair<std::string, f32>>{{"BigBang", 1.0f}}));
        }
        else
        {
            EXPECT_EQ(fDebrisCount(level), debrisBefore + 7);
            EXPECT_EQ(explosions, 1u);
            // Each of the 7 pieces, while the threshold (90, less 17 a trail) is above 5, trails
            // when its draw in 0..100 falls below it; then the destroyed effect.
            EXPECT_EQ(std::count_if(mEffects.begin(), mEffects.end(),
                                    [](const auto& e) { return e.first == "DebrisFireTrail"; }),
                      fExpectedTrails(7));
            EXPECT_EQ(mEffects.back().first, "BigBang");
        }
    }
}

// A unit moving at 10 m/s along x.
class tMovingUnit : public tUnitLogic
{
public:
    Ekr::Math::tVec3f fVelocity() const override { return Ekr::Math::tVec3f(10.0f, 0.0f, 0.0f); }
};

TEST_F(UnitDestruction, PiecesBreakingOffAMovingUnitFlyOnWithIt)
{
    ASSERT_NE(fSpawnLevel("level", "DevLevel()"), nullptr);
    Ekr::tEntity& level = *tLevelLogic::fCurrent()->fOwnerEntity();
    std::vector<f32> speeds;
    std::vector<const tDebrisLogic*> seen;
    for (const bool moving : {false, true})
    {
        const Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
        fAddStateChild(*entity, 0x2);
        fAddStateChild(*entity, 0x1, Gav::tEntityStateChange::cTagSpawnAsDebris);
        tUnitLogic* unit = moving ? new tMovingUnit() : new tUnitLogic();
        unit->fSetUnitID(tStringPtr("TANK"));
        unit->fSetCountry(tStringPtr("USA"));
        entity->fSetEnumValue(tLevelLogic::cEnumTeam, TEAM_0);
        entity->fAcquireLogic(unit);
        entity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        unit->fChangeDamageState(1, Ekr::Math::tVec3f(0.0f, 0.0f, 0.0f));
        level.fForEachChild(
            [&](Ekr::tEntity& child)
            {
                const tDebrisLogic* debris = Ekr::fLogicCast<tDebrisLogic>(child.fLogic());
                if (debris != nullptr && std::find(seen.begin(), seen.end(), debris) == seen.end())
                {
                    seen.push_back(debris);
                    speeds.push_back(debris->fVelocity().x);
                }
            });
    }
    // Still, the piece has no sideways speed; moving, it keeps the unit's.
    EXPECT_EQ(speeds, (std::vector<f32>{0.0f, 10.0f}));
}

TEST_F(UnitDestruction, KeyFrameEventsStepTheFirstStatePlayEffectsAndHonourOverrides)
{
    ASSERT_NE(fSpawnLevel("level", "DevLevel()"), nullptr);
    const auto threeStates = [](Ekr::tEntity& e)
    {
        fAddStateChild(e, 0x1);
        fAddStateChild(e, 0x2);
        fAddStateChild(e, 0x4);
    };
    const tUnit tank = fSpawnUnit("TANK", {{tLevelLogic::cEnumTeam, TEAM_0}}, 0, "USA", threeStates);
    const auto send = [&tank](Ekr::u32 kind, const char* tag = "")
    {
        Ekr::Anim::tKeyFrameEvent keyFrame;
        keyFrame.mType = kind;
        keyFrame.mTag = tStringPtr(tag);
        return tank.mEntity->fHandleLogicEvent(
            Ekr::tLogicEvent(GAME_EVENT_ANIMATION, new Ekr::tKeyFrameEventContext(keyFrame)));
    };
    // At full health each change moves the first state, and with it the state, one up, to the
    // last (2) at most.
    for (const s32 expected : {1, 2, 2})
    {
        EXPECT_TRUE(send(tUnitLogic::cKeyFrameChangeState));
        EXPECT_EQ(tank.mLogic->fFirstDamageState(), expected);
        EXPECT_EQ(tank.mLogic->fDamageState(), expected);
    }
    // Under an override the state switches to it and the event counts as unhandled; without one,
    // a state other than the first changes nothing.
    tank.mLogic->fSetStateOverride(0, true);
    EXPECT_FALSE(send(tUnitLogic::cKeyFrameChangeState));
    EXPECT_EQ(tank.mLogic->fDamageState(), 0);
    tank.mLogic->fSetStateOverride(tUnitLogic::cNoStateOverride, true);
    EXPECT_FALSE(send(tUnitLogic::cKeyFrameChangeState));
    EXPECT_EQ(tank.mLogic->fFirstDamageState(), 2);

    EXPECT_TRUE(send(tUnitLogic::cKeyFrameEffect, "Sparks"));
    EXPECT_EQ(mEffects, (std::vector<std::pair<std::string, f32>>{{"Sparks", 1.0f}}));
    EXPECT_FALSE(send(tUnitLogic::cKeyFrameRealDeath));
    EXPECT_FALSE(send(12));
    // The cargo's drop (13) is the unit's: handled even without cargo to drop.
    EXPECT_TRUE(send(tUnitLogic::cKeyFrameCargoDrop));
}

TEST_F(UnitDestruction, PartsAreChosenToExactlyTheNumberWanted)
{
    ASSERT_NE(fSpawnLevel("level", "DevLevel()"), nullptr);
    Ekr::tEntity& level = *tLevelLogic::fCurrent()->fOwnerEntity();
    const tUnit soldier = fSpawnUnit("SOLDIER", {{tLevelLogic::cEnumTeam, TEAM_0}});
    soldier.mLogic->fSetAlternateDebrisMesh(Ekr::tFilePathPtr(cPartsMesh));
    EXPECT_EQ(soldier.mLogic->fExplodeIntoParts(), 6u);
    EXPECT_EQ(fDebrisCount(level), 6u);
    EXPECT_EQ(mEffects.size(), 1u);
    EXPECT_EQ(soldier.mLogic->fExplodeIntoAllParts(), 10u);
    EXPECT_EQ(fDebrisCount(level), 16u);

    soldier.mLogic->fDestroySilently();
    EXPECT_EQ(soldier.mLogic->fExplodeIntoParts(), 0u);
    EXPECT_EQ(soldier.mLogic->fExplodeIntoAllParts(), 0u);
}

// The script class over units: the fixture exports it and hands script a unit under a name.
class UnitLogicScript : public UnitLogic
{
protected:
    void SetUp() override
    {
        UnitLogic::SetUp();
        Ekr::fExportLocString(fVm());
        tUnitLogic::fExportScriptInterface(fVm());
    }
    void TearDown() override
    {
        fRun("unit <- null; again <- null; kept <- null; sentry <- null; heard <- null;");
        UnitLogic::TearDown();
    }

    void fSetUnit(const char* name, tUnitLogic* logic)
    {
        HSQUIRRELVM vm = fSq();
        sq_pushobject(vm, fVm().fRootTable().fGetObject());
        sq_pushstring(vm, name, -1);
        Ekr::tScriptStack<tUnitLogic*>::fPush(vm, logic);
        sq_newslot(vm, -3, SQFalse);
        sq_pop(vm, 1);
    }
    // Deletes the unit's entity and lets it go; the unit is freed with it.
    void fDeleteUnit(tUnit& unit)
    {
        const Ekr::tEntityWeakPtr watch(unit.mLogic);
        unit.mEntity->fDelete();
        mSceneGraph->fRootEntity().fClearChildren();
        unit.mEntity.fRelease();
        unit.mLogic = nullptr;
        ASSERT_TRUE(watch.fIsNull()) << "the unit outlived its entity";
    }
    // A kept instance's methods raise the null error. Its properties fail too, but through the
    // "_get"/"_set" metamethods, whose error the VM reports as a missing index.
    bool fRaisesNull(const std::string& source)
    {
        mLog.fClear();
        const bool failed = !fRun(source);
        const bool raised = mLog.fText().find("'this' pointer is NULL!") != std::string::npos;
        EXPECT_TRUE(failed && raised) << source << "\n" << mLog.fText();
        return failed && raised;
    }
};

TEST_F(UnitLogicScript, MembersReadAndWriteTheUnit)
{
    ASSERT_NE(fSpawnLevel("level", "DevLevel()"), nullptr);
    mDifficulty = 2;
    const tUnit unit = fSpawnUnit("SOLDIER", {{tLevelLogic::cEnumTeam, TEAM_0}});
    fSetUnit("unit", unit.mLogic);

    // Row values of difficulty 2 (see the fixture table): maximum column 20, destroy value
    // column 13, sell value column 8 and repair cost column 9.
    EXPECT_EQ(fEval<s32>("unit.Team"), TEAM_0);
    EXPECT_EQ(fEval<s32>("unit.UnitType"), UNIT_TYPE_INFANTRY);
    EXPECT_EQ(fEval<std::string>("unit.UnitID + \"/\" + unit.Country"), "SOLDIER/USA");
    EXPECT_FLOAT_EQ(fEval<f32>("unit.MaxHitPoints"), 120.0f);
    EXPECT_FLOAT_EQ(fEval<f32>("unit.HitPoints"), 120.0f);
    EXPECT_EQ(fEval<s32>("unit.UnitAttributeDestroyValue"), 26);
    EXPECT_EQ(fEval<s32>("unit.SellValue"), 80);
    EXPECT_EQ(fEval<s32>("unit.RepairCost"), 90);
    EXPECT_EQ(fEval<s32>("CREATIONTYPE_GHOST * 10 + CREATIONTYPE_DISPLAYPURPOSES"), 14);

    // Hit points are stored as given; the floor is clamped to 0..1.
    ASSERT_TRUE(fRun("unit.HitPoints = 30; unit.HitPointsMinPercent = 1.5;"));
    EXPECT_FLOAT_EQ(unit.mLogic->fHitPoints(), 30.0f);
    EXPECT_FLOAT_EQ(fEval<f32>("unit.HealthPercent"), 0.25f);
    EXPECT_FLOAT_EQ(unit.mLogic->fHitPointsMinPercent(), 1.0f);
    ASSERT_TRUE(fRun("unit.HitPointsMinPercent = -2; unit.HitPoints = 500;"));
    EXPECT_FLOAT_EQ(unit.mLogic->fHitPointsMinPercent(), 0.0f);
    EXPECT_FLOAT_EQ(unit.mLogic->fHitPoints(), 500.0f);

    // Friendly fire reads 1 only while it is on: unset reads 0, and the stored flag is the
    // negation of the written one.
    EXPECT_EQ(fEval<s32>("unit.FriendlyFire"), 0);
    ASSERT_TRUE(fRun("unit.FriendlyFire = 1;"));
    EXPECT_EQ(unit.mLogic->fFriendlyFireValue(), 0);
    EXPECT_EQ(fEval<s32>("unit.FriendlyFire"), 1);
    ASSERT_TRUE(fRun("unit.FriendlyFire = 0;"));
    EXPECT_EQ(unit.mLogic->fFriendlyFireValue(), 1);
    EXPECT_EQ(fEval<s32>("unit.FriendlyFire"), 0);

    // Disabling the time scale resets it to 1 at once; enabling leaves it alone.
    unit.mLogic->fSetTimeScale(3.0f);
    ASSERT_TRUE(fRun("unit.DisableTimeScale = 0;"));
    EXPECT_FLOAT_EQ(unit.mLogic->fTimeScale(), 3.0f);
    ASSERT_TRUE(fRun("unit.DisableTimeScale = 1;"));
    EXPECT_FLOAT_EQ(unit.mLogic->fTimeScale(), 1.0f);
    EXPECT_EQ(fEval<s32>("unit.DisableTimeScale"), 1);

    // A write to a name the class does not have, or to a read-only one, fails and changes
    // nothing.
    for (const char* write : {"unit.Bogus = 1;", "unit.MaxHitPoints = 1;"})
    {
        EXPECT_FALSE(fRun(write)) << write;
    }
    EXPECT_FLOAT_EQ(unit.mLogic->fMaxHitPoints(), 120.0f);

    // Power tops up to 1 but may go below 0; explicit targets repeat; the personality is the
    // value's name and the entity's value; AIData is a copy of the flags.
    ASSERT_TRUE(fRun("unit.AddPowerLevel(0.5);"));
    EXPECT_FLOAT_EQ(unit.mLogic->fPowerLevel(), 1.0f);
    ASSERT_TRUE(fRun("unit.AddPowerLevel(-1.5);"));
    EXPECT_FLOAT_EQ(unit.mLogic->fPowerLevel(), -0.5f);
    HSQUIRRELVM vm = fSq();
    sq_pushobject(vm, fVm().fRootTable().fGetObject());
    sq_pushstring(vm, "crate", -1);
    Ekr::tScriptStack<Ekr::tEntity*>::fPush(vm, unit.mEntity.fGetRawPtr());
    sq_newslot(vm, -3, SQFalse);
    sq_pop(vm, 1);
    ASSERT_TRUE(fRun("unit.AddExplicitTarget(crate); unit.AddExplicitTarget(crate); crate <- null;"));
    EXPECT_EQ(unit.mLogic->fExplicitTargetCount(), 2u);
    EXPECT_EQ(unit.mLogic->fExplicitTarget(1), unit.mEntity.fGetRawPtr());
    ASSERT_TRUE(fRun("unit.SetPersonalityType(3);"));
    EXPECT_EQ(unit.mLogic->fPersonalityName(), tStringPtr("SERGEANT"));
    EXPECT_EQ(unit.mEntity->fQueryEnumValue(tUnitLogic::cEnumPersonalityType, -1), PERSONALITY_TYPE_SERGEANT);
    unit.mLogic->fAIData().fSetValue(tUnitLogic::cAIFlagHasTarget, 1, nullptr);
    EXPECT_EQ(fEval<s32>("unit.AIData.Value(1) * 10 + unit.AIData.Value(2)"), 10);
    ASSERT_TRUE(fRun("unit.CancelAllWeaponFire(); unit.ThrottleScale = 0.25;"));
    EXPECT_FLOAT_EQ(unit.mLogic->fThrottleScale(), 0.25f);
    EXPECT_FLOAT_EQ(fEval<f32>("unit.ThrottleScale"), 0.25f);

    // The team moves the unit; Destroy kills it through the hit route.
    ASSERT_TRUE(fRun("unit.Team = 1; unit.HitPoints = 40; unit.Destroy();"));
    EXPECT_EQ(unit.mLogic->fTeam(), TEAM_1);
    EXPECT_EQ(unit.mEntity->fQueryEnumValue(tLevelLogic::cEnumTeam, -1), TEAM_1);
    EXPECT_TRUE(unit.mLogic->fIsDestroyed());
}

TEST_F(UnitLogicScript, OneInstancePerUnitAndAKeptOneFailsAfterTheUnitIsDeleted)
{
    ASSERT_NE(fSpawnLevel("level", "DevLevel()"), nullptr);
    tUnit unit = fSpawnUnit("SOLDIER");
    fSetUnit("kept", unit.mLogic);
    fSetUnit("again", unit.mLogic);
    EXPECT_TRUE(fEval<bool>("kept == again"));
    EXPECT_TRUE(fEval<bool>("kept instanceof UnitLogic && kept instanceof Logic"));
    // The instance takes no count: deleting the entity frees the unit.
    fDeleteUnit(unit);
    for (const char* call : {"kept.Destroy();", "again.ForceDestroy();", "kept.SetCountry(\"USA\");",
                             "kept.SetRandomlyEnabledTargettingChance(0.5);"})
    {
        EXPECT_TRUE(fRaisesNull(call)) << call;
    }
    for (const char* access : {"kept.HitPoints;", "kept.HitPoints = 3;", "again.Team;"})
    {
        EXPECT_FALSE(fRun(access)) << access;
    }
    // Made from script, the class has no unit either.
    EXPECT_TRUE(fRaisesNull("UnitLogic().Destroy();"));
}

TEST_F(UnitLogicScript, AScriptDerivedClassStandsForTheUnitItIsBoundTo)
{
    ASSERT_NE(fSpawnLevel("level", "DevLevel()"), nullptr);
    ASSERT_TRUE(fRun("class Sentry extends UnitLogic {"
                     "  function Hurt(amount) { HitPoints -= amount; return HitPoints; }"
                     "  function Kill() { ForceDestroy(); }"
                     "}"
                     "sentry <- Sentry(); other <- Sentry(); notUnit <- DevLevel();"));
    EXPECT_TRUE(fRaisesNull("sentry.Kill();"));
    EXPECT_FALSE(fRun("sentry.Hurt(1);"));

    tUnit unit = fSpawnUnit("SOLDIER");
    tUnit second = fSpawnUnit("TANK");
    Ekr::tScriptObject sentry;
    Ekr::tScriptObject other;
    Ekr::tScriptObject notUnit;
    ASSERT_TRUE(fVm().fRootTable().fGetOwnSlot("sentry", sentry));
    ASSERT_TRUE(fVm().fRootTable().fGetOwnSlot("other", other));
    ASSERT_TRUE(fVm().fRootTable().fGetOwnSlot("notUnit", notUnit));
    EXPECT_FALSE(unit.mLogic->fBindScriptInstance(notUnit));
    EXPECT_FALSE(unit.mLogic->fBindScriptInstance(Ekr::tScriptObject()));
    ASSERT_TRUE(unit.mLogic->fBindScriptInstance(sentry));
    // An instance that stands for a unit is not taken by another.
    EXPECT_FALSE(second.mLogic->fBindScriptInstance(sentry));
    EXPECT_TRUE(second.mLogic->fBindScriptInstance(other));

    // Members of the class and of the script both reach the unit (maximum 100 at difficulty 0).
    EXPECT_FLOAT_EQ(fEval<f32>("sentry.Hurt(5)"), 95.0f);
    EXPECT_FLOAT_EQ(unit.mLogic->fHitPoints(), 95.0f);
    // Native code hands script the same instance.
    fSetUnit("again", unit.mLogic);
    EXPECT_TRUE(fEval<bool>("again == sentry && again instanceof Sentry"));

    EXPECT_FLOAT_EQ(fEval<f32>("other.Hurt(10)"), 90.0f);

    fDeleteUnit(unit);
    EXPECT_TRUE(fRaisesNull("sentry.Kill();"));

    // Given to an entity as its logic, a script-made instance gets a unit of its own.
    Ekr::tRefCounterPtr<Ekr::tEntity> post(new Ekr::tEntity());
    post->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    fVm().fRootTable().fSetInstance("post", post.fGetRawPtr());
    ASSERT_TRUE(fRun("post.Logic = Sentry(); post.Logic.SetUnitID(\"TANK\");"));
    tUnitLogic* backed = tUnitLogic::fFromEntity(post.fGetRawPtr());
    ASSERT_NE(backed, nullptr);
    EXPECT_TRUE(fEval<bool>("post.Logic instanceof Sentry"));
    EXPECT_EQ(backed->fUnitId(), tStringPtr("TANK"));
    backed->fSetHitPoints(50.0f);
    EXPECT_FLOAT_EQ(fEval<f32>("post.Logic.Hurt(5)"), 45.0f);
    ASSERT_TRUE(fRun("kept <- post.Logic;"));
    post->fDelete();
    mSceneGraph->fRootEntity().fClearChildren();
    post.fRelease();
    EXPECT_TRUE(fRaisesNull("kept.Kill();"));
    fRun("post <- null;");
    EXPECT_TRUE(fRaisesNull("again.Destroy();"));
    EXPECT_FALSE(fRun("sentry.Hurt(1);"));
    fRun("other <- null; notUnit <- null;");
}
// What the script heard, joined by commas.
const char* const cJoined = "function Joined() { local s = \"\"; foreach (i, v in heard) {"
                            " if (i > 0) s += \",\"; s += v; } return s; }";

TEST_F(UnitLogicScript, ExtraModeRowSizeLocNamesAndLevelEvents)
{
    ASSERT_NE(fSpawnLevel("level", "DevLevel()"), nullptr);
    const tUnit first = fSpawnUnit("SOLDIER", {{tLevelLogic::cEnumTeam, TEAM_0}}, 0, "SHORT");
    const tUnit second = fSpawnUnit("SOLDIER", {{tLevelLogic::cEnumTeam, TEAM_0}}, 0, "LONG");
    fSetUnit("unit", first.mLogic);
    fSetUnit("again", second.mLogic);

    // The extra mode written on any unit becomes the program-wide one.
    ASSERT_TRUE(fRun("unit.ExtraMode = 3;"));
    EXPECT_EQ(tUnitLogic::fLastExtraMode(), 3);
    ASSERT_TRUE(fRun("again.ExtraMode = 5;"));
    EXPECT_EQ(tUnitLogic::fLastExtraMode(), 5);
    EXPECT_EQ(fEval<s32>("unit.ExtraMode"), 3);
    fRun("again.ExtraMode = 0;");

    // Column 7: missing in a 7-column row, 3.75 truncated in an 8-column one.
    EXPECT_EQ(fEval<s32>("unit.AttributeSize"), 0);
    EXPECT_EQ(fEval<s32>("again.AttributeSize"), 3);
    EXPECT_TRUE(fEval<bool>("UnitLogic.UnitLocName(\"USA\", \"SOLDIER\").ToCString() == "
                            "unit.UnitLocName(\"USSR\", \"SOLDIER\").ToCString()"));

    // Level events: functions run for their own event, with the unit's logic, once per firing.
    ASSERT_TRUE(fRun(cJoined));
    ASSERT_TRUE(
        fRun("heard <- [];"
             "unit.RegisterForLevelEvent(0, function(logic) { heard.append(\"died\" + logic.UnitID); });"
             "unit.RegisterForLevelEvent(3, function(logic) { heard.append(\"zero\"); });"
             "unit.FireLevelEvent(2); again.FireLevelEvent(0);"));
    EXPECT_EQ(fEval<s32>("heard.len()"), 0);
    first.mLogic->fDestroy();
    first.mLogic->fDestroy();
    EXPECT_EQ(fEval<std::string>("Joined()"), "zero,diedSOLDIER,zero");

    // Script-set damage-state and debris values reach the unit.
    ASSERT_TRUE(fRun("again.UsesDamageStates = 0; again.Pickup = 2; again.ThrottleScale = 0.5;"));
    EXPECT_FALSE(second.mLogic->fUsesDamageStates());
    EXPECT_EQ(second.mEntity->fQueryEnumValue(tUnitLogic::cEnumPickups, -1), 2);
    EXPECT_FLOAT_EQ(fEval<f32>("again.ThrottleScale"), 0.5f);
    EXPECT_FALSE(fRun("again.UnitID = \"X\";"));
}

TEST_F(UnitLogicScript, LevelEventListsAreWalkedByIndexAndRefuseOtherEvents)
{
    ASSERT_NE(fSpawnLevel("level", "DevLevel()"), nullptr);
    const tUnit unit = fSpawnUnit("SOLDIER", {{tLevelLogic::cEnumTeam, TEAM_0}}, 0, "SHORT");
    const tUnit bare = fSpawnUnit("SOLDIER", {{tLevelLogic::cEnumTeam, TEAM_0}}, 0, "LONG");
    fSetUnit("unit", unit.mLogic);
    fSetUnit("bare", bare.mLogic);
    ASSERT_TRUE(fRun(cJoined));

    // One function twice runs twice in order; one registered while its event fires runs in the
    // same pass (only the first call registers it).
    ASSERT_TRUE(fRun("heard <- []; added <- false;"
                     "function Twice(logic) { heard.append(\"twice\"); }"
                     "unit.RegisterForLevelEvent(2, Twice);"
                     "unit.RegisterForLevelEvent(2, function(logic) {"
                     "  heard.append(\"adder\");"
                     "  if (!added) { added = true;"
                     "    unit.RegisterForLevelEvent(2, function(l) { heard.append(\"late\"); }); } });"
                     "unit.RegisterForLevelEvent(2, Twice);"
                     "unit.FireLevelEvent(2);"));
    EXPECT_EQ(fEval<std::string>("Joined()"), "twice,adder,twice,late");

    // Events outside 0..4 raise a script error and touch no list; a unit without a table fires
    // nothing.
    EXPECT_FALSE(fRun("unit.RegisterForLevelEvent(5, Twice);"));
    EXPECT_FALSE(fRun("unit.RegisterForLevelEvent(-1, Twice);"));
    EXPECT_FALSE(fRun("unit.FireLevelEvent(5);"));
    ASSERT_TRUE(fRun("heard <- []; bare.FireLevelEvent(0); unit.FireLevelEvent(4);"));
    EXPECT_EQ(fEval<s32>("heard.len()"), 0);

    // UNIT_DESTROYED once, however often the unit is hit after its death.
    ASSERT_TRUE(fRun("unit.RegisterForLevelEvent(0, function(logic) { heard.append(\"died\"); });"));
    unit.mLogic->fDestroy();
    unit.mLogic->fDestroy();
    EXPECT_EQ(fEval<std::string>("Joined()"), "died");
}

TEST_F(UnitLogicScript, ABoundClassHearsTicksAndStages)
{
    ASSERT_NE(fSpawnLevel("level", "DevLevel()"), nullptr);
    ASSERT_TRUE(fRun(cJoined));
    ASSERT_TRUE(fRun("heard <- [];"
                     "class Boss extends UnitLogic {"
                     "  function OnTick(t) { heard.append(\"tick\"); }"
                     "  function OnStageChanged(stage) { heard.append(\"stage\" + stage); }"
                     "}"
                     "sentry <- Boss();"));
    tUnit unit = fSpawnUnit("SOLDIER", {{tLevelLogic::cEnumTeam, TEAM_0}});
    Ekr::tScriptObject boss;
    ASSERT_TRUE(fVm().fRootTable().fGetOwnSlot("sentry", boss));
    ASSERT_TRUE(unit.mLogic->fBindScriptInstance(boss));
    std::vector<f32> bar;
    std::vector<std::pair<Ekr::u32, f32>> marks;
    tFakeUnitServices host(tFakeUnitServices::cOverInstalled);
    host.mBossBarHealth = [&bar](tUnitLogic&, f32 value) { bar.push_back(value); };
    host.mBossBarStage = [&marks](tUnitLogic&, Ekr::u32 stage, f32 value)
    { marks.emplace_back(stage, value); };
    unit.mLogic->fSetBossWithBar(true);
    unit.mLogic->fSetStageCount(4);

    unit.mLogic->fActST(0.1f);
    // 100 to 40 crosses from stage 0 into stage 2: stages 1 and 2 are announced. Stage 2's band
    // is 25..50, so the unit stops at 50 - 1 = 49 only when it enters from above 50 within one hit:
    // the stop applies when the fraction within the band grows, which 0.996 -> 0.4 (0.6 of its
    // band) does not.
    unit.mLogic->fReceiveHit(fHit(60.0f, TEAM_1));
    EXPECT_EQ(fEval<std::string>("Joined()"), "tick,stage1,stage2");
    // The bar gets the stage fraction after the hit (0.6), then each stage entered is marked
    // with 1.0.
    ASSERT_EQ(bar.size(), 1u);
    EXPECT_NEAR(bar[0], 0.6f, 1e-5f);
    EXPECT_EQ(marks, (std::vector<std::pair<Ekr::u32, f32>>{{1u, 1.0f}, {2u, 1.0f}}));
    fDeleteUnit(unit);
}
TEST_F(UnitLogicScript, UnitsSoundThroughTheirOwnSourceAndDeliveryBoxesThroughTheOwner)
{
    ASSERT_NE(fSpawnLevel("level", "DevLevel()"), nullptr);
    std::vector<std::pair<s32, Ekr::u32>> switches;
    std::vector<Ekr::u32> audio;
    tFakeUnitServices host(tFakeUnitServices::cOverInstalled);
    host.mPostAudioEvent = [&audio](tUnitLogic&, Ekr::u32 id) { audio.push_back(id); };
    host.mPlayerAudioSwitch = [&switches](s32 player, Ekr::u32 group, Ekr::u32 value)
    {
        EXPECT_EQ(group, tUnitLogic::cDeliverySwitch);
        switches.emplace_back(player, value);
    };
    // Characters spawn and leave without the unit events.
    const tUnit soldier = fSpawnUnit("SOLDIER", {{tLevelLogic::cEnumTeam, TEAM_0}});
    EXPECT_TRUE(audio.empty());
    ASSERT_NE(soldier.mLogic->fAudioSource(), nullptr);
    EXPECT_EQ(soldier.mLogic->fAudioSource()->fParent(), soldier.mEntity.fGetRawPtr());

    // A delivered tank of player 3: spawn and removal switch the owner's delivery state.
    tUnit tank{Ekr::tRefCounterPtr<Ekr::tEntity>(new Ekr::tEntity()), new tUnitLogic()};
    tank.mLogic->fSetUnitID(tStringPtr("TANK"));
    tank.mLogic->fSetCountry(tStringPtr("USA"));
    tank.mLogic->fSetOwningPlayer(3);
    fSetUnit("tank", tank.mLogic);
    ASSERT_TRUE(fRun("tank.UseDeliveryBoxSpawnAnimation = 1;"));
    tank.mEntity->fAcquireLogic(tank.mLogic);
    tank.mEntity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    EXPECT_EQ(audio, std::vector<Ekr::u32>{tUnitLogic::cAudioSpawned});
    ASSERT_TRUE(fRun("tank.AudioEvent(\"Play_Horn\"); tank = null;"));
    const Ekr::tRefCounterPtr<tUnitLogic> keep(tank.mLogic);
    tank.mEntity->fDelete();
    mSceneGraph->fTick(0.0f);
    EXPECT_EQ(audio, (std::vector<Ekr::u32>{tUnitLogic::cAudioSpawned, tUnitLogic::cAudioRemoved}));
    EXPECT_EQ(switches, (std::vector<std::pair<s32, Ekr::u32>>{{3, tUnitLogic::cDeliverySpawned},
                                                               {3, tUnitLogic::cDeliveryRemoved}}));
    EXPECT_EQ(tank.mLogic->fAudioSource(), nullptr);
}

// The game objects a post of the event reached, in order.
std::vector<Ekr::u64> fPostedOn(const char* event)
{
    std::vector<Ekr::u64> objects;
    for (const Platform::Sound::Test::tCall& call : Platform::Sound::Test::fCalls())
    {
        if (call.mCall == Platform::Sound::Test::eCall::cPostEvent &&
            call.mA == Platform::Sound::fIdFromString(event))
        {
            objects.push_back(call.mB);
        }
    }
    return objects;
}

// The switch values set on the object for the group, in order (the sound engine is not started
// here, so they are read from its call record).
std::vector<Ekr::u64> fSwitchesOn(Ekr::u64 object, const char* group)
{
    std::vector<Ekr::u64> values;
    for (const Platform::Sound::Test::tCall& call : Platform::Sound::Test::fCalls())
    {
        if (call.mCall == Platform::Sound::Test::eCall::cSetSwitch &&
            call.mA == Platform::Sound::fIdFromString(group) && call.mC == object)
        {
            values.push_back(call.mB);
        }
    }
    return values;
}

// An entity with an audio logic that has not spawned yet: its source comes with its spawn.
Ekr::tRefCounterPtr<Ekr::tEntity> fAudioChild()
{
    Ekr::tRefCounterPtr<Ekr::tEntity> child(new Ekr::tEntity());
    child->fAcquireLogic(new Ekr::tAudioLogic());
    return child;
}

// A child given to the unit before its audio logic has a source waits in the linker; the unit's
// next act step after the child's spawn lists the source among the unit source's event children,
// so that what is posted on the unit reaches it in the sound engine (switches do not: it is no
// parameter child). Once the child is deleted the unit's posts reach the unit's own object only.
TEST_F(UnitLogicScript, AnAudioChildSoundsWithTheUnitFromItsSpawnUntilItIsDeleted)
{
    ASSERT_NE(fSpawnLevel("level", "DevLevel()"), nullptr);
    tUnit tank = fSpawnUnit("TANK", {{tLevelLogic::cEnumTeam, TEAM_1}});
    tUnitLogic& unit = *tank.mLogic;
    ASSERT_NE(unit.fAudioSource(), nullptr);
    ASSERT_NE(unit.fAudioLinker(), nullptr);
    const Ekr::u64 own = unit.fAudioSource()->fGameObjectId();

    const Ekr::tRefCounterPtr<Ekr::tEntity> child = fAudioChild();
    unit.fAddAudioChild(*child, {true, false});
    unit.fActST(0.1f);
    EXPECT_EQ(unit.fAudioLinker()->fChildCount(), 1u);
    EXPECT_EQ(unit.fAudioLinker()->fLinkedCount(), 0u) << "no source yet";

    child->fAttachAndSpawn(tank.mEntity.fGetRawPtr());
    const Ekr::tAudioSource* const heard = tUnitAudioLinker::fChildSource(*child);
    ASSERT_NE(heard, nullptr);
    unit.fActST(0.1f);
    EXPECT_EQ(unit.fAudioLinker()->fLinkedCount(), 1u);
    Platform::Sound::Test::fClearCalls();
    unit.fAudioEvent(tStringPtr("Play_Hum"));
    EXPECT_EQ(fPostedOn("Play_Hum"), (std::vector<Ekr::u64>{own, heard->fGameObjectId()}));
    unit.fAudioSource()->fSetSwitchByName("Engine", "Running");
    EXPECT_EQ(fSwitchesOn(heard->fGameObjectId(), "Engine"), std::vector<Ekr::u64>{});

    // Given again for its parameters too: the unit's switches reach it from then on, and its
    // posts still do; given once more for its events only, it keeps both.
    unit.fAddAudioChild(*child, {false, true});
    unit.fAudioSource()->fSetSwitchByName("Engine", "Running");
    EXPECT_EQ(fSwitchesOn(heard->fGameObjectId(), "Engine"),
              std::vector<Ekr::u64>{Platform::Sound::fIdFromString("Running")});
    Platform::Sound::Test::fClearCalls();
    unit.fAudioEvent(tStringPtr("Play_Hum"));
    EXPECT_EQ(fPostedOn("Play_Hum"), (std::vector<Ekr::u64>{own, heard->fGameObjectId()}));
    unit.fAddAudioChild(*child, {true, false});
    Platform::Sound::Test::fClearCalls();
    unit.fAudioSource()->fSetSwitchByName("Engine", "Idle");
    EXPECT_EQ(fSwitchesOn(heard->fGameObjectId(), "Engine"),
              std::vector<Ekr::u64>{Platform::Sound::fIdFromString("Idle")});

    child->fDelete();
    mSceneGraph->fTick(0.0f);
    unit.fActST(0.1f);
    EXPECT_EQ(unit.fAudioLinker()->fChildCount(), 0u);
    Platform::Sound::Test::fClearCalls();
    unit.fAudioEvent(tStringPtr("Play_Hum"));
    EXPECT_EQ(fPostedOn("Play_Hum"), (std::vector<Ekr::u64>{own}));
    fDeleteUnit(tank);
}

// Children given before the unit spawned wait on the unit and join its linker at spawn, the
// ones deleted meanwhile left out. "LinkChildAudioLogics" does nothing on a unit without an
// audio source (one that has not spawned).
TEST_F(UnitLogicScript, AudioChildrenGivenBeforeTheSpawnWaitForIt)
{
    ASSERT_NE(fSpawnLevel("level", "DevLevel()"), nullptr);
    tUnit tank{Ekr::tRefCounterPtr<Ekr::tEntity>(new Ekr::tEntity()), new tUnitLogic()};
    tank.mLogic->fSetUnitID(tStringPtr("TANK"));
    tank.mLogic->fSetCountry(tStringPtr("USA"));
    tank.mEntity->fAcquireLogic(tank.mLogic);
    const Ekr::tRefCounterPtr<Ekr::tEntity> early = fAudioChild();
    Ekr::tRefCounterPtr<Ekr::tEntity> gone = fAudioChild();
    early->fAttachAndSpawn(tank.mEntity.fGetRawPtr());
    gone->fAttachAndSpawn(tank.mEntity.fGetRawPtr());
    fSetUnit("unit", tank.mLogic);
    ASSERT_TRUE(fRun("unit.LinkChildAudioLogics(1, 1);"));
    EXPECT_EQ(tank.mLogic->fPendingAudioChildCount(), 0u) << "no audio source before the spawn";
    tank.mLogic->fAddAudioChild(*early, {true, false});
    tank.mLogic->fAddAudioChild(*gone, {true, false});
    EXPECT_EQ(tank.mLogic->fPendingAudioChildCount(), 2u);
    gone->fDeleteImmediate();
    gone.fRelease();
    tank.mEntity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    EXPECT_EQ(tank.mLogic->fPendingAudioChildCount(), 0u);
    ASSERT_NE(tank.mLogic->fAudioLinker(), nullptr);
    EXPECT_EQ(tank.mLogic->fAudioLinker()->fChildCount(), 1u);
    tank.mLogic->fActST(0.1f);
    EXPECT_EQ(tank.mLogic->fAudioLinker()->fLinkedCount(), 1u);
    fRun("unit <- null;");
    fDeleteUnit(tank);
}

// On a spawned unit "LinkChildAudioLogics" links every audio logic below it, however deep: with
// (0, 1) as a parameter child only, and "UNIT_ID" is not set again; with (1, 0) as an event
// child too, with "UNIT_ID" set again (on the unit's own object).
TEST_F(UnitLogicScript, LinkChildAudioLogicsLinksAsTheScriptAsks)
{
    ASSERT_NE(fSpawnLevel("level", "DevLevel()"), nullptr);
    tUnit other = fSpawnUnit("TANK", {{tLevelLogic::cEnumTeam, TEAM_1}}, 0, "USA",
                             [](Ekr::tEntity& entity)
                             {
                                 const Ekr::tRefCounterPtr<Ekr::tEntity> nested = fAudioChild();
                                 Ekr::tRefCounterPtr<Ekr::tEntity> holder(new Ekr::tEntity());
                                 nested->fAttachAndSpawn(holder.fGetRawPtr());
                                 holder->fAttachAndSpawn(&entity);
                             });
    mSceneGraph->fTick(0.0f);
    const Ekr::tAudioSource* const own = other.mLogic->fAudioSource();
    ASSERT_NE(own, nullptr);
    fSetUnit("unit", other.mLogic);
    Platform::Sound::Test::fClearCalls();
    ASSERT_TRUE(fRun("unit.LinkChildAudioLogics(0, 1);"));
    ASSERT_EQ(other.mLogic->fAudioLinker()->fLinkedCount(), 1u) << "the nested audio logic";
    EXPECT_EQ(Platform::Sound::Test::fCallCount(Platform::Sound::Test::eCall::cSetSwitch), 0u);
    other.mLogic->fAudioEvent(tStringPtr("Play_Hum"));
    EXPECT_EQ(fPostedOn("Play_Hum"), (std::vector<Ekr::u64>{own->fGameObjectId()})) << "no event child";
    ASSERT_TRUE(fRun("unit.LinkChildAudioLogics(1, 0);"));
    EXPECT_EQ(fSwitchesOn(own->fGameObjectId(), "UNIT_ID"),
              std::vector<Ekr::u64>{Platform::Sound::fIdFromString("TANK")});
    Platform::Sound::Test::fClearCalls();
    other.mLogic->fAudioEvent(tStringPtr("Play_Hum"));
    EXPECT_EQ(fPostedOn("Play_Hum").size(), 2u);
    fRun("unit <- null;");
    fDeleteUnit(other);
}
} // namespace
} // namespace Gav

namespace Gav
{
namespace
{
using namespace Ekr;

// A bank of the unit's station 0 with weapons of a descriptor the test keeps.
tWeapon& fArm(tUnitLogic& unit, u32 bank, tWeaponDesc& desc)
{
    tWeapon* weapon = unit.fWeaponStation(0)->fEnsureBank(bank)->fAddWeapon(desc, tStringPtr(), true);
    EXPECT_NE(weapon, nullptr);
    return *weapon;
}

tWeaponDescPtr fLoadedDesc()
{
    tWeaponDescPtr desc = tWeaponDesc::fCreate();
    desc->mClipSize = desc->mAIClipSize = 10;
    desc->mPoolSize = 100;
    return desc;
}

// A weapon fires for its own unit until the unit shares another's hit points: linked, every
// weapon of every bank fires for the parent; unlinked, for the unit again.
TEST_F(UnitLogic, AUnitsWeaponsFireForTheUnitWhoseHitPointsItShares)
{
    ASSERT_NE(fSpawnLevel("level", "DevLevel()"), nullptr);
    const tWeaponDescPtr desc = fLoadedDesc();
    const tUnit parent = fSpawnUnit("TANK", {{tLevelLogic::cEnumTeam, TEAM_0}});
    const tUnit child = fSpawnUnit("TANK", {{tLevelLogic::cEnumTeam, TEAM_0}});
    const tWeapon* const weapons[] = {&fArm(*child.mLogic, 0, *desc), &fArm(*child.mLogic, 1, *desc)};
    const auto firingFor = [&](Ekr::tEntity* entity)
    {
        for (const tWeapon* weapon : weapons)
        {
            EXPECT_EQ(weapon->fInstanceParams().mControlUnit.fGetEntity(), entity);
        }
    };
    firingFor(child.mEntity.fGetRawPtr());
    child.mLogic->fSetHitPointParent(parent.mLogic);
    firingFor(parent.mEntity.fGetRawPtr());
    child.mLogic->fSetHitPointParent(nullptr);
    firingFor(child.mEntity.fGetRawPtr());
    EXPECT_EQ(weapons[0]->fInstanceParams().mOwnerEntity.fGetEntity(), child.mEntity.fGetRawPtr())
        << "its owner stays";
}

TEST_F(UnitLogic, StationsAreMadeUpToTheIndexBelowSixtyFour)
{
    ASSERT_NE(fSpawnLevel("level", "DevLevel()"), nullptr);
    const tUnit unit = fSpawnUnit("TANK");
    ASSERT_NE(unit.mLogic->fWeaponStation(0), nullptr);
    const u32 before = unit.mLogic->fWeaponStationCount();
    ASSERT_EQ(before, 1u);
    ASSERT_NE(unit.mLogic->fWeaponStation(3), nullptr);
    EXPECT_EQ(unit.mLogic->fWeaponStationCount(), 4u);
    for (u32 i = 0; i < 4; ++i)
    {
        EXPECT_EQ(unit.mLogic->fWeaponStationPtr(i)->fOwner(), unit.mLogic) << i;
    }
    EXPECT_EQ(unit.mLogic->fWeaponStation(64), nullptr);
    EXPECT_EQ(unit.mLogic->fWeaponStationCount(), 4u);
}

TEST_F(UnitLogic, WeaponBankIsValidChecksStationBankAndWeaponInTurn)
{
    ASSERT_NE(fSpawnLevel("level", "DevLevel()"), nullptr);
    const tUnit unit = fSpawnUnit("TANK");
    const tWeaponDescPtr desc = fLoadedDesc();
    fArm(*unit.mLogic, 1, *desc);
    unit.mLogic->fWeaponStation(2);
    // Station 0 has banks 0 (empty) and 1 (one weapon); stations 1 and 2 have no bank.
    const struct
    {
        s32 mStation, mBank, mWeapon;
        bool mBankValid, mWeaponValid;
    } cases[] = {
        {0, 1, 0, true, true},    {0, 1, 1, true, false},   {0, 0, 0, true, false},
        {0, 2, 0, false, false},  {2, 0, 0, false, false},  {3, 0, 0, false, false},
        {-1, 0, 0, false, false}, {0, -1, 0, false, false}, {0, 1, -1, true, false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(unit.mLogic->fWeaponBankIsValid(c.mStation, c.mBank), c.mBankValid)
            << c.mStation << ":" << c.mBank;
        EXPECT_EQ(unit.mLogic->fWeaponBankIsValid(c.mStation, c.mBank, c.mWeapon), c.mWeaponValid)
            << c.mStation << ":" << c.mBank << ":" << c.mWeapon;
    }
}

TEST_F(UnitLogic, UnlimitedPoolsAndClipsFollowTheSelection)
{
    ASSERT_NE(fSpawnLevel("level", "DevLevel()"), nullptr);
    const tUnit unit = fSpawnUnit("TANK");
    tUnitLogic& logic = *unit.mLogic;
    const tWeaponDescPtr desc = fLoadedDesc(); // clip 10, pool 100
    tWeapon& a = fArm(logic, 0, *desc);
    tWeapon& b = fArm(logic, 0, *desc);
    tWeapon& c = fArm(logic, 1, *desc);
    ASSERT_EQ(logic.fWeaponStationPtr(0)->fBankPtr(0)->fWeaponCount(), 2u);

    // The reload multiplier is weapon 0's of bank 0; 1 before the unit has one.
    EXPECT_FLOAT_EQ(fSpawnUnit("TANK").mLogic->fReloadTimeScaleModifier(), 1.0f);
    a.fOverrides().fSetReloadMultiplier(0.25f);
    b.fOverrides().fSetReloadMultiplier(4.0f);
    EXPECT_FLOAT_EQ(logic.fReloadTimeScaleModifier(), 0.25f);

    logic.fSetUnlimitedPool(true);
    logic.fSetUnlimitedAmmo(true);
    for (const tWeapon* w : {&a, &b, &c})
    {
        EXPECT_EQ(w->fPoolCount(), tWeapon::cUnlimitedPool);
        EXPECT_EQ(w->fAmmoCount(), tWeapon::cUnlimitedAmmo);
    }
    EXPECT_TRUE(logic.fHasUnlimitedPool());
    EXPECT_TRUE(logic.fHasUnlimitedAmmo());

    // Bank 1's reserve and weapon 1 of bank 0's clip become limited.
    logic.fSetUnlimitedPool(false, 0, 1);
    logic.fSetUnlimitedAmmo(false, 0, 0, 1);
    EXPECT_FLOAT_EQ(c.fPoolCount(), 100.0f);
    EXPECT_EQ(a.fPoolCount(), tWeapon::cUnlimitedPool);
    EXPECT_EQ(b.fAmmoCount(), 10u);
    EXPECT_EQ(a.fAmmoCount(), tWeapon::cUnlimitedAmmo);
    EXPECT_EQ(c.fAmmoCount(), tWeapon::cUnlimitedAmmo);
    const struct
    {
        s32 mStation, mBank, mWeapon;
        bool mPool, mAmmo;
    } cases[] = {
        {-1, -1, -1, false, false}, {0, 0, -1, true, false}, {0, 0, 0, true, true},
        {0, 1, -1, false, true},    {-1, 1, 0, false, true}, {0, -1, 1, true, false},
        {0, 5, -1, true, true},     {4, -1, -1, true, true}, // nothing selected
    };
    for (const auto& t : cases)
    {
        EXPECT_EQ(logic.fHasUnlimitedPool(t.mStation, t.mBank, t.mWeapon), t.mPool)
            << t.mStation << ":" << t.mBank << ":" << t.mWeapon;
        EXPECT_EQ(logic.fHasUnlimitedAmmo(t.mStation, t.mBank, t.mWeapon), t.mAmmo)
            << t.mStation << ":" << t.mBank << ":" << t.mWeapon;
    }
}

TEST_F(UnitLogic, WeaponActionsAndTargetIndicesFallBackToBankZero)
{
    ASSERT_NE(fSpawnLevel("level", "DevLevel()"), nullptr);
    const tUnit unit = fSpawnUnit("TANK");
    const tWeaponDescPtr desc = fLoadedDesc();
    tWeapon& first = fArm(*unit.mLogic, 0, *desc);
    tWeapon& second = fArm(*unit.mLogic, 1, *desc);
    unit.mLogic->fDisableAIWeaponFire(true);
    EXPECT_FALSE(unit.mLogic->fAIWeaponFireEnabled());

    // FIRE_INTERNAL for bank 5 of two: bank 0, with AI fire enabled again first.
    unit.mLogic->fHandleWeaponAction(WEAPON_ACTION_FIRE_INTERNAL, 5);
    EXPECT_TRUE(first.fAIFireOverride());
    EXPECT_FALSE(second.fAIFireOverride());
    EXPECT_TRUE(unit.mLogic->fAIWeaponFireEnabled());
    unit.mLogic->fHandleWeaponAction(WEAPON_ACTION_END_FIRE_INTERNAL, 1);
    EXPECT_FALSE(second.fAIFireOverride());
    EXPECT_TRUE(first.fAIFireOverride());

    // Index 0 clears; index 1 with no explicit target clears as well; n >= 2 takes entry n - 2.
    const tUnit enemy = fSpawnUnit("SOLDIER");
    first.fSetAITargetOverride(enemy.mLogic);
    unit.mLogic->fSetWeaponTargetIndex(0, 1);
    EXPECT_FALSE(first.fHasAITargetOverride());
    unit.mLogic->fAddExplicitTarget(enemy.mEntity.fGetRawPtr());
    unit.mLogic->fSetWeaponTargetIndex(1, 2);
    EXPECT_EQ(second.fAITargetOverride(), enemy.mLogic);
    unit.mLogic->fSetWeaponTargetIndex(1, -1);
    EXPECT_EQ(second.fAITargetOverride(), enemy.mLogic);
    unit.mLogic->fSetWeaponTargetIndex(1, 3);
    EXPECT_FALSE(second.fHasAITargetOverride()) << "entry 1 does not exist";
    unit.mLogic->fSetWeaponTargetIndex(7, 1);
    EXPECT_EQ(first.fAITargetOverride(), enemy.mLogic) << "the one entry, on bank 0";
}

TEST_F(UnitLogic, TheAIFireDelayStopsFireWhenItRunsOut)
{
    ASSERT_NE(fSpawnLevel("level", "DevLevel()"), nullptr);
    const tUnit unit = fSpawnUnit("TANK");
    const tWeaponDescPtr desc = fLoadedDesc();
    tWeapon& weapon = fArm(*unit.mLogic, 0, *desc);
    const auto fire = [&]
    {
        unit.mLogic->fHandleWeaponAction(WEAPON_ACTION_FIRE_INTERNAL, 0);
        ASSERT_TRUE(unit.mLogic->fWeaponStation(0)->fTryFireAll());
        ASSERT_TRUE(weapon.fFiring());
    };
    fire();
    unit.mLogic->fSetAIFireDelay(-1.0f);
    unit.mLogic->fTickAIFireDelay(0.1f);
    EXPECT_TRUE(weapon.fFiring());
    EXPECT_TRUE(weapon.fAIFireOverride());

    unit.mLogic->fSetAIFireDelay(0.0f);
    unit.mLogic->fTickAIFireDelay(0.1f);
    EXPECT_FALSE(weapon.fFiring());
    EXPECT_FALSE(weapon.fAIFireOverride());
    EXPECT_LT(unit.mLogic->fAIFireDelay(), 0.0f);
}

TEST_F(UnitLogic, TheAIFireTickFiresReadyBanksEndsAndReloadsOnlyWithAuthority)
{
    ASSERT_NE(fSpawnLevel("level", "DevLevel()"), nullptr);
    const tUnit unit = fSpawnUnit("TANK");
    const tWeaponDescPtr desc = fLoadedDesc();
    tWeapon& weapon = fArm(*unit.mLogic, 0, *desc);
    unit.mLogic->fHandleWeaponAction(WEAPON_ACTION_FIRE_INTERNAL, 0);
    // Nothing wants to fire while the trigger is up.
    unit.mLogic->fWeaponStation(0)->fSetTriggerHeld(false);
    unit.mLogic->fAIFireTick();
    EXPECT_FALSE(weapon.fFiring());
    unit.mLogic->fWeaponStation(0)->fSetTriggerHeld(true);

    // A remote copy of the unit leaves fire to its owner.
    unit.mLogic->fSetStateEvents(
        tRefCounterPtr<tStateEventSyncComponent>(new tStateEventSyncComponent(false)));
    unit.mLogic->fAIFireTick();
    EXPECT_FALSE(weapon.fFiring());
    unit.mLogic->fSetStateEvents(
        tRefCounterPtr<tStateEventSyncComponent>(new tStateEventSyncComponent(true)));
    unit.mLogic->fAIFireTick();
    EXPECT_TRUE(weapon.fFiring());

    // A firing bank with no weapon ready ends its fire.
    weapon.fSetTimedReload(true);
    unit.mLogic->fAIFireTick();
    EXPECT_FALSE(weapon.fFiring());
    // An empty clip wants no fire; the station starts the timed reload.
    weapon.fSetTimedReload(false);
    weapon.fSetAmmoCount(0);
    ASSERT_FALSE(weapon.fIsReloading());
    unit.mLogic->fAIFireTick();
    EXPECT_TRUE(weapon.fIsReloading());
}

// Records the logic events its entity gets, with their contexts.
class tContextKeeper : public Ekr::tLogic
{
public:
    bool fHandleLogicEvent(const Ekr::tLogicEvent& event) override
    {
        mEvents.push_back(event);
        return false;
    }
    std::vector<Ekr::tLogicEvent> mEvents;
};

TEST_F(UnitLogic, BankRecordsReplayClipsShotsTargetsChargingAndFireStarts)
{
    ASSERT_NE(fSpawnLevel("level", "DevLevel()"), nullptr);
    tWeaponStation::fExportScriptInterface(fVm());
    const tUnit unit = fSpawnUnit("TANK");
    const tUnit aimed = fSpawnUnit("SOLDIER");
    tWeaponDescPtr plain = fLoadedDesc();
    tWeaponDescPtr charged = fLoadedDesc();
    charged->mChargeRate = 1.0f;
    tWeapon& gun = fArm(*unit.mLogic, 0, *plain);
    fArm(*unit.mLogic, 1, *charged);
    fArm(*unit.mLogic, 1, *charged);
    fArm(*unit.mLogic, 2, *plain);
    tContextKeeper* events = new tContextKeeper();
    unit.mEntity->fAddExtraLogic(events);
    tFakeWeaponShotServices shots;
    std::vector<Ekr::tEntity*> shotAt;
    shots.mFire = [&shotAt](tWeapon& weapon, tScreenTarget* target)
    {
        shotAt.push_back(target != nullptr ? target->mEntity.fGetEntity() : nullptr);
        weapon.fUseAmmo(1);
    };
    tNetObjectRegistry registry;
    tNetObjectRegistry* const before = tNetObjectRegistry::fSwapInstance(&registry);
    const s32 aimedId = registry.fRegister(tNetObjectRegistry::cCategoryVehicle, 0, aimed.mLogic);
    const Ekr::tRefCounterPtr<tNetWeaponBankSync> sync(new tNetWeaponBankSync(false, 1));
    sync->fAttach(*unit.mLogic);

    const auto fShot = [](u16 ammo, u8 flags, u32 target)
    {
        tNetWeaponBankRecord record;
        record.mAmmoCount = ammo;
        record.mFlags = flags;
        record.mTargetNetId = target;
        if (target != tNetWeaponBankRecord::cNoTarget)
        {
            record.mFlags |= tNetWeaponBankRecord::cFlagTarget;
        }
        return record;
    };
    const u32 clip = gun.fAmmoCount();
    ASSERT_GT(clip, 2u);
    // The clip left alone, a shot at a known target; then the clip set to 12 and a shot at a
    // target this machine never had. Each is begun as another machine's shot (its hits are
    // flagged so) and taken at the weapon's next update.
    sync->fApply(
        {fShot(tNetWeaponBankRecord::cKeepClip, tNetWeaponBankRecord::cFlagFire, static_cast<u32>(aimedId))});
    EXPECT_TRUE(gun.fRemoteFire());
    EXPECT_TRUE(gun.fShotPending());
    gun.fUpdate(0.0f);
    EXPECT_EQ(gun.fAmmoCount(), clip - 1);
    sync->fApply({fShot(12, tNetWeaponBankRecord::cFlagFire, 4242u)});
    gun.fUpdate(0.0f);
    EXPECT_EQ(gun.fAmmoCount(), 11u);
    EXPECT_EQ(shotAt, (std::vector<Ekr::tEntity*>{aimed.mEntity.fGetRawPtr(), nullptr}));
    // Fire, then stop, in one send: the last round goes and the empty weapon reloads; its fire
    // is no longer another machine's.
    sync->fApply({fShot(1, tNetWeaponBankRecord::cFlagFire, tNetWeaponBankRecord::cNoTarget),
                  fShot(tNetWeaponBankRecord::cKeepClip, tNetWeaponBankRecord::cFlagStop,
                        tNetWeaponBankRecord::cNoTarget)});
    EXPECT_EQ(gun.fAmmoCount(), 0u);
    EXPECT_EQ(shotAt.size(), 3u);
    EXPECT_TRUE(gun.fIsReloading());
    EXPECT_FALSE(gun.fRemoteFire());

    // Charging: once per weapon that charges, nothing for a bank without one.
    const auto fEventCount = [&](u32 id)
    {
        return std::count_if(events->mEvents.begin(), events->mEvents.end(),
                             [id](const Ekr::tLogicEvent& e) { return e.mId == id; });
    };
    tNetWeaponBankRecord charge;
    charge.mKind = tNetWeaponBankRecord::cKindCharging;
    charge.mFlags = tNetWeaponBankRecord::cFlagCharge;
    charge.mBankIndex = 2;
    sync->fApply({charge});
    EXPECT_TRUE(events->mEvents.empty());
    charge.mBankIndex = 1;
    sync->fApply({charge});
    EXPECT_EQ(fEventCount(GAME_EVENT_BEGIN_CHARGING), 2);
    charge.mFlags = 0;
    sync->fApply({charge});
    EXPECT_EQ(fEventCount(GAME_EVENT_STOP_CHARGING), 2);

    // A player's fire start names its bank to script.
    events->mEvents.clear();
    tNetWeaponBankRecord start;
    start.mKind = tNetWeaponBankRecord::cKindUserFire;
    start.mBankIndex = 1;
    sync->fApply({start});
    ASSERT_EQ(events->mEvents.size(), 1u);
    EXPECT_EQ(events->mEvents[0].mId, u32(GAME_EVENT_USER_FIRE_BEGIN));
    const Ekr::tObjectEventContext* context = events->mEvents[0].fContextAs<Ekr::tObjectEventContext>();
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->mValue.fGetSlot("Bank").fGetInstance(),
              unit.mLogic->fWeaponStationPtr(0)->fBankPtr(1));
    tNetObjectRegistry::fSwapInstance(before);
}

// What a unit's banks report becomes its bank records, in order: a shot with the clip before it
// and its target's network id, a lock-on volley's shot that stops at once, the end of fire, and
// a charge beginning and stopping. A unit without a bank component queues nothing.
TEST_F(UnitLogic, ABanksReportsQueueTheUnitsBankRecords)
{
    ASSERT_NE(fSpawnLevel("level", "DevLevel()"), nullptr);
    const tUnit unit = fSpawnUnit("TANK");
    const tUnit aimed = fSpawnUnit("SOLDIER");
    tWeaponDescPtr plain = fLoadedDesc();
    fArm(*unit.mLogic, 0, *plain);
    fArm(*unit.mLogic, 1, *plain);
    tWeaponBank& bank = *unit.mLogic->fWeaponStationPtr(0)->fBankPtr(1);
    tNetObjectRegistry registry;
    tNetObjectRegistry* const before = tNetObjectRegistry::fSwapInstance(&registry);
    const s32 aimedId = registry.fRegister(tNetObjectRegistry::cCategoryVehicle, 7, aimed.mLogic);
    ASSERT_EQ(aimedId, 1007);

    const auto fReported = [&](Ekr::u8 action, Ekr::u32 ammo, const Ekr::tEntity* target)
    {
        tWeaponFireRecord record;
        record.mAction = action;
        record.mAmmo = ammo;
        record.mBankId = 1;
        record.mWeaponIndex = 0;
        record.mTarget = target;
        tNetWeaponBankSync::fQueueFireRecord(bank, record);
    };
    fReported(tWeaponFireRecord::cFire, 5, nullptr);
    const Ekr::tRefCounterPtr<tNetWeaponBankSync> sync(new tNetWeaponBankSync(true, 3));
    sync->fAttach(*unit.mLogic);
    fReported(tWeaponFireRecord::cFire, 5, aimed.mEntity.fGetRawPtr());
    fReported(tWeaponFireRecord::cLockFire, 4, unit.mEntity.fGetRawPtr());
    fReported(tWeaponFireRecord::cEnd, 70000, nullptr);
    fReported(tWeaponFireRecord::cChargeBegin, 0, nullptr);
    fReported(tWeaponFireRecord::cChargeEnd, 0, nullptr);
    struct tExpected
    {
        Ekr::u8 mKind;
        Ekr::u8 mFlags;
        u16 mAmmo;
        u32 mTarget;
    };
    const tExpected expected[] = {
        {0, 1 | 8, 5, 1007},
        {0, 1 | 2, 4, tNetWeaponBankRecord::cNoTarget},
        {0, 2, 0xffff, tNetWeaponBankRecord::cNoTarget},
        {1, 4, 0, tNetWeaponBankRecord::cNoTarget},
        {1, 0, 0, tNetWeaponBankRecord::cNoTarget},
    };
    const std::vector<tNetWeaponBankRecord>& queued = sync->fOutbox().fRecords();
    ASSERT_EQ(queued.size(), std::size(expected));
    for (std::size_t i = 0; i < queued.size(); ++i)
    {
        EXPECT_EQ(queued[i].mKind, expected[i].mKind) << i;
        EXPECT_EQ(queued[i].mFlags, expected[i].mFlags) << i;
        EXPECT_EQ(queued[i].mBankIndex, 1) << i;
        EXPECT_EQ(queued[i].mTargetNetId, expected[i].mTarget) << i;
        if (queued[i].mKind == 0)
        {
            EXPECT_EQ(queued[i].mAmmoCount, expected[i].mAmmo) << i;
        }
    }
    tNetObjectRegistry::fSwapInstance(before);
}
} // namespace
} // namespace Gav

// The perks on a real unit: what each modifier changes and what its end takes back.
namespace Gav
{
namespace
{
using namespace Ekr;

const char* const cUnitPerks =
    "[table Perks]\n"
    "row | PerkEffects:s\n"
    "All | Everything\n"
    "Medic | Healing\n"
    "[table PerkEffects]\n"
    "row | ANDTriggers:s | ORTriggers:s | Modifiers:s\n"
    "Everything | | Always | Tough,Quick,Sharp,Stock,Stun\n"
    "Healing | | Always | Heal\n"
    "[table Triggers]\n"
    "row | TeamFilter:s\n"
    "Always\n"
    "[table Modifiers]\n"
    "row | Duration:n | PrimaryWeaponDamageScalar:n | HealthScalar:n | "
    "MovementSpeedScalar:n | ReplenishSecondaryAmmo:n | HealUnit:n | PersistentDamage:s\n"
    "Tough | 1 | | 0.5\n"
    "Quick | 1 | | | 0.25\n"
    "Sharp | 1 | 0.5\n"
    "Stock | 1 | | | | 5\n"
    "Stun | 1 | | | | | | STUN\n"
    "Heal | 1 | | | | | 0.5\n";

class UnitPerks : public UnitLogic
{
protected:
    void SetUp() override
    {
        UnitLogic::SetUp();
        mPerkTables.emplace(fLoadTableFile("perks.tab", cUnitPerks));
        tPerkTables::fSetInstance(&*mPerkTables);
        mUnitHost.mPlayerCount = [] { return 1u; };
        mUnitHost.mPlayerAt = [this](u32 index) { return index == 0 ? mPlayer.fGetRawPtr() : nullptr; };
        ASSERT_NE(fSpawnLevel("level", "DevLevel()"), nullptr);
    }
    void TearDown() override
    {
        mPlayer.fRelease();
        tPerkTables::fSetInstance(nullptr);
        mPerkTables.reset();
        UnitLogic::TearDown();
    }

    std::optional<tPerkTables> mPerkTables;
    tRefCounterPtr<tPlayer> mPlayer{new tPlayer()};
};

TEST_F(UnitPerks, EachModifierChangesTheUnitAndItsEndTakesTheChangeBack)
{
    const tUnit unit = fSpawnUnit("SOLDIER");
    unit.mLogic->fSetHitPoints(50.0f);
    const tWeaponDescPtr desc = fLoadedDesc();
    tWeapon& primary = fArm(*unit.mLogic, 0, *desc);
    tWeapon& secondary = fArm(*unit.mLogic, 1, *desc);
    secondary.fSetPool(50.0f);
    mPlayer->fPerkManager().fAddPerk(tStringPtr("All"));
    unit.mLogic->fPerkTick(0.1f);

    EXPECT_FLOAT_EQ(unit.mLogic->fMaxHitPoints(), 150.0f);
    EXPECT_FLOAT_EQ(unit.mLogic->fHitPoints(), 75.0f) << "the health fraction is kept";
    EXPECT_FLOAT_EQ(unit.mLogic->fMovementSpeedModifier(), 1.25f);
    for (s32 type = 0; type < 15; ++type)
    {
        EXPECT_FLOAT_EQ(primary.fOverrides().fDamageMod(type), 0.5f) << type;
        EXPECT_FLOAT_EQ(secondary.fOverrides().fDamageMod(type), 0.0f) << type;
    }
    EXPECT_FLOAT_EQ(secondary.fPoolCount(), 55.0f);
    EXPECT_EQ(primary.fOverrides().fPersistentEffect(), PERSISTENT_EFFECT_BEHAVIOR_STUN);
    EXPECT_EQ(secondary.fOverrides().fPersistentEffect(), PERSISTENT_EFFECT_BEHAVIOR_STUN);

    mPlayer->fPerkManager().fRemovePerk(tStringPtr("All"));
    unit.mLogic->fPerkTick(1.0f);
    EXPECT_TRUE(unit.mLogic->fPerkState()->fActiveModifiers().empty());
    EXPECT_FLOAT_EQ(unit.mLogic->fMaxHitPoints(), 100.0f);
    EXPECT_FLOAT_EQ(unit.mLogic->fHitPoints(), 50.0f);
    EXPECT_FLOAT_EQ(unit.mLogic->fMovementSpeedModifier(), 1.0f);
    EXPECT_FLOAT_EQ(primary.fOverrides().fDamageMod(14), 0.0f);
    EXPECT_FLOAT_EQ(secondary.fPoolCount(), 50.0f);
    EXPECT_EQ(primary.fOverrides().fPersistentEffect(), -1);
}

TEST_F(UnitPerks, HealingToFullIsNotTakenBack)
{
    const tUnit unit = fSpawnUnit("SOLDIER");
    unit.mLogic->fSetHitPoints(80.0f);
    mPlayer->fPerkManager().fAddPerk(tStringPtr("Medic"));
    unit.mLogic->fPerkTick(0.1f);
    EXPECT_FLOAT_EQ(unit.mLogic->fHitPoints(), 100.0f);
    mPlayer->fPerkManager().fRemovePerk(tStringPtr("Medic"));
    unit.mLogic->fPerkTick(1.0f);
    EXPECT_TRUE(unit.mLogic->fPerkState()->fActiveModifiers().empty());
    EXPECT_FLOAT_EQ(unit.mLogic->fHitPoints(), 100.0f);
}

// A unit's goal-driven AI ("GoalDriven") joins its entity as the unit spawns: a goal script sets
// as its master goal ticks with the scene graph's act list (once a frame) and stops while the
// entity is paused; deleting the entity lets it go. A goal-driven
// object script writes only changes the answer.
TEST_F(UnitLogicScript, TheGoalDrivenAIJoinsTheEntityAndTicksTheGoalsScriptGivesIt)
{
    Ekr::fExportGoals(fVm());
    tUnit unit = fSpawnUnit("SOLDIER");
    Ekr::tGoalDrivenLogic* const own = unit.mLogic->fGoalDriven();
    ASSERT_NE(own, nullptr);
    ASSERT_EQ(unit.mEntity->fExtraLogicCount(), 1u);
    EXPECT_EQ(unit.mEntity->fExtraLogic(0), own);
    EXPECT_NE(own->fRunListSlot(Ekr::cRunListActST), Ekr::tLogic::cNotInList);
    fSetUnit("unit", unit.mLogic);
    ASSERT_TRUE(fRun("ticks <- 0;"
                     "class Counting extends AI.EkrAIGoal { function OnTick() { ++::ticks; } }"
                     "kept <- Counting(); kept.Setup(0, \"counting\", kept); kept.Persist();"
                     "unit.GoalDriven.MasterGoal = kept;"));
    // The goal's first process runs as it is set.
    EXPECT_EQ(fEval<Ekr::s32>("ticks"), 1);
    mSceneGraph->fTick(0.25f);
    EXPECT_EQ(fEval<Ekr::s32>("ticks"), 2) << "the act list ticks the goal";
    unit.mEntity->fOnPause(1);
    mSceneGraph->fTick(0.25f);
    EXPECT_EQ(fEval<Ekr::s32>("ticks"), 2) << "paused with its entity";
    unit.mEntity->fOnPause(0);
    mSceneGraph->fTick(0.25f);
    EXPECT_EQ(fEval<Ekr::s32>("ticks"), 3);

    // Another goal-driven object written by script is what "GoalDriven" answers; the entity keeps
    // the unit's own.
    const tUnit other = fSpawnUnit("SOLDIER");
    fSetUnit("again", other.mLogic);
    ASSERT_TRUE(fRun("unit.GoalDriven = again.GoalDriven;"));
    EXPECT_EQ(unit.mLogic->fGoalDriven(), other.mLogic->fGoalDriven());
    EXPECT_EQ(unit.mEntity->fExtraLogic(0), own);
    EXPECT_EQ(unit.mLogic->fOwnGoalDriven(), own);

    const Ekr::tRefCounterPtr<Ekr::tGoalDrivenLogic> watch(own);
    unit.mEntity->fDelete();
    mSceneGraph->fTick(0.0f);
    EXPECT_EQ(watch->fOwnerEntity(), nullptr);
    EXPECT_EQ(watch->fRunListSlot(Ekr::cRunListActST), Ekr::tLogic::cNotInList);
}
} // namespace
} // namespace Gav
