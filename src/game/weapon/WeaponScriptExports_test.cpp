/*
 * Runs script statements and data-store reads against a real tWeapon and checks the outcome from
 * both the script and the C++ side. The fixture loads a two-row table into the process-wide
 * descriptor table, makes the rifle from it and puts it into the root table as "w". Tests that
 * need entity or logic classes reset the VM first, and so export the weapon classes again and set
 * their instances anew. Since the descriptor table is shared by the process, each test empties it
 * when it ends.
 */
#include "game/weapon/WeaponScriptExports.hpp"

#include "LoadedTable.hpp"
#include "engine/scene/files/SceneScriptExports.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/script/tScriptTestVm_test.hpp"
#include "engine/ui/tFuiDataStore.hpp"
#include "game/camera/tGamePostEffectsData.hpp"
#include "game/weapon/desc/WeaponTableFixture_test.hpp"
#include "game/weapon/tWeapon.hpp"
#include "game/weapon/tWeaponTagLogic.hpp"
#include "game/weapon/tWeaponUI.hpp"
#include "game/weapon/desc/tWeaponDescTable.hpp"

namespace Gav
{
namespace
{
using namespace Ekr;

// A weapon of the process-wide descriptor table, as scripts and the HUD meet it.
class WeaponScript : public tScriptTestVm
{
protected:
    // The order matters: the base makes the VM, the table must be loaded before fDesc can find
    // "rifle", and the weapon must exist before "w" can name it.
    void SetUp() override
    {
        tScriptTestVm::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no test meets a missing
        // weapon.
        ASSERT_TRUE(mLoaded.fOk()) << mLoaded.fError();
        tWeaponDescTable::fInstance().fLoadTable(mLoaded.fFile().fTable(0));
        mWeapon = new tWeapon(*tWeaponDescTable::fInstance().fDesc(tStringPtr("rifle")), {});
        WeaponScriptExports::fExportWeapon(fVm());
        fVm().fRootTable().fSetInstance("w", mWeapon.fGetRawPtr());
    }
    void TearDown() override
    {
        // The weapon goes before the table that supplied its descriptor. The table is then emptied
        // while mLoaded still lives, so that the process-wide instance does not go on using this
        // fixture's data.
        mWeapon.fRelease();
        tWeaponDescTable::fInstance().fLoadTable(nullptr);
        tScriptTestVm::TearDown();
    }

    // Clears the log first, so that the text returned belongs to this statement alone. The
    // statement is expected to fail; one that succeeds fails the test.
    std::string fErrorOf(const std::string& statement)
    {
        mLog.fClear();
        EXPECT_FALSE(fRun(statement)) << statement;
        return mLog.fText();
    }

    // The tests expect these values back: 12 as ammoMax, 90 as poolCount, "bars" as the display
    // style and 5 as the knife's weapon type. Changing a row means changing those checks.
    Ekr::Testing::tLoadedTable mLoaded{Testing::fWeaponsSource({
        {"rifle", {{45, "30"}, {47, "12"}, {46, "90"}, {14, "ui/rifle.png"}, {16, "bars"}, {57, "1"}}},
        {"knife", {{21, "5"}}},
    })};
    tWeaponPtr mWeapon;
};

TEST_F(WeaponScript, ScriptSeesTheWeaponsStateAndSettings)
{
    EXPECT_EQ(fEval<bool>("w.IsContinuousFire()"), true);
    EXPECT_EQ(fEval<bool>("w.CanFire()"), true);
    // One expression covers three states: it is false only if all three are.
    EXPECT_EQ(fEval<bool>("w.Firing() || w.HasTarget() || w.SpinUp()"), false);
    EXPECT_TRUE(fRun(
        "w.Enabled = false; w.AIFireOverride = true; w.IsDebugWeapon = 7; w.UseUI();"
        "w.Overrides().SetDamageMod(4, 1.0); w.AddPlayerShotStat(\"kills\"); w.AddPlayerShotStat(\"\");"));
    EXPECT_FALSE(mWeapon->fEnabled());
    // CanFire was true before the script ran, so the change comes from its settings, among them
    // Enabled = false.
    EXPECT_FALSE(mWeapon->fCanFire());
    EXPECT_TRUE(mWeapon->fAIFireOverride());
    EXPECT_EQ(fEval<s32>("w.IsDebugWeapon"), 7);
    EXPECT_EQ(mWeapon->fInstanceParams().mUseUI, 1);
    EXPECT_EQ(mWeapon->fOverrides().fDamageMod(4), 1.0f);
    EXPECT_EQ(mWeapon->fPlayerShotStats(), std::vector<tStringPtr>{tStringPtr("kills")});
    // Checks both constants at once: 0 * 10 + 1 is 1, while swapped values would give 10.
    EXPECT_EQ(fEval<s32>("FIRE_MODE_ALL * 10 + FIRE_MODE_ALTERNATE"), 1);
    EXPECT_NE(fErrorOf("Weapon().HasTarget();").find("'this' pointer is NULL!"), std::string::npos);
}

TEST_F(WeaponScript, SetMeleeWeaponKeepsTheOldOneOnAnUnknownId)
{
    EXPECT_TRUE(fEval<bool>("w.SetMeleeWeapon(\"knife\") != null"));
    tWeapon* knife = mWeapon->fMeleeWeapon();
    ASSERT_NE(knife, nullptr);
    EXPECT_EQ(knife->fDesc().mWeaponType, 5);
    EXPECT_TRUE(fEval<bool>("w.SetMeleeWeapon(\"\") == null"));
    EXPECT_TRUE(fEval<bool>("w.SetMeleeWeapon(\"axe\") == null"));
    // Compares the pointer, so the two failed calls must neither clear the melee weapon nor
    // replace it with an equal one.
    EXPECT_EQ(mWeapon->fMeleeWeapon(), knife);
}

TEST_F(WeaponScript, EntityFunctionsAnswerNullWhenNothingIsFound)
{
    fRegisterSceneScriptExporters();
    // The reset drops what SetUp exported, so the weapon classes and "w" have to be put in again.
    fVm().fReset();
    fVm().fRegisterEngineClasses();
    WeaponScriptExports::fExportWeapon(fVm());
    fVm().fRootTable().fSetInstance("w", mWeapon.fGetRawPtr());
    const tRefCounterPtr<tEntity> unit(new tEntity());
    const tRefCounterPtr<tEntity> turret(new tEntity());
    turret->fSetName(tStringPtr("turret"));
    // The turret is found by name below the weapon's owner entity, so it has to be a child of the
    // unit, and the owner must be set before the script asks.
    unit->fAttachChild(turret.fGetRawPtr());
    mWeapon->fInstanceParams().mOwnerEntity.fReset(unit.fGetRawPtr());

    EXPECT_TRUE(fEval<bool>("w.TurretEntity() == null"));
    EXPECT_TRUE(fEval<bool>("w.SetTurretEntityNamed(\"turret\") != null"));
    EXPECT_EQ(mWeapon->fTurretEntity(), turret.fGetRawPtr());
    EXPECT_TRUE(fEval<bool>("w.SetTurretEntityNamed(\"barrel\") == null"));
    EXPECT_EQ(mWeapon->fTurretEntity(), turret.fGetRawPtr()) << "a name not found keeps the turret";
    // Sends an entity out to the script and back in as an argument; the turret set above makes it
    // a non-null one.
    EXPECT_TRUE(fRun("w.SetAITargetOverride(w.TurretEntity());"));
    EXPECT_TRUE(mWeapon->fHasAITargetOverride());
}

TEST_F(WeaponScript, TheHudReadsAmmunitionAndArt)
{
    // 17 lies above the magazine's 12 and matches no other expected value, so ammoCount passes
    // only by reading the live count.
    mWeapon->fSetAmmoCount(17);
    const tDataStoreObject weapon{mWeapon.fGetRawPtr(),
                                  tFuiDataStore::fInstance().fFindClass(WeaponScriptExports::cDataStoreName)};
    // Null here would mean that the export did not register the class under this name.
    ASSERT_NE(weapon.mClass, nullptr);
    const struct
    {
        const char* mMember;
        s32 mValue;
    } ints[] = {{"ammoCount", 17}, {"poolCount", 90}, {"ammoMax", 12}, {"isReloading", 0}};
    for (const auto& c : ints)
    {
        tDataStoreResult result;
        ASSERT_TRUE(tFuiDataStore::fExecute(weapon, c.mMember, {}, result)) << c.mMember;
        EXPECT_EQ(result.mInt, c.mValue) << c.mMember;
    }
    tDataStoreResult icon;
    ASSERT_TRUE(tFuiDataStore::fExecute(weapon, "weaponIcon", {}, icon));
    // Compared with a path built from the same text, so the check holds whatever form the path
    // type gives it.
    EXPECT_EQ(icon.mText.fToCString(), tFilePathPtr("ui/rifle.png").fCStr());
    tDataStoreResult style;
    ASSERT_TRUE(tFuiDataStore::fExecute(weapon, "ammoDisplayStyle", {}, style));
    EXPECT_EQ(style.mText.fToCString(), "bars");
}
} // namespace
} // namespace Gav

namespace Gav
{
namespace
{
// The weapon HUD's script class hands out one effect data per screen effect (the same object on
// each access, none outside 0 to 3); the four effect constants are in the root.
TEST_F(WeaponScript, TheWeaponHudGivesEachScreenEffectItsData)
{
    fRegisterSceneScriptExporters();
    fVm().fReset();
    fVm().fRegisterEngineClasses();
    WeaponScriptExports::fExportWeapon(fVm());
    const tRefCounterPtr<tWeaponUI> ui(new tWeaponUI());
    fVm().fRootTable().fSetInstance("ui", ui.fGetRawPtr());
    EXPECT_TRUE(fEval<bool>("WEAPON_SCREEN_EFFECT_NORMAL == 0 && WEAPON_SCREEN_EFFECT_SCOPE == 1 &&"
                            "WEAPON_SCREEN_EFFECT_SPECIAL == 2 && WEAPON_SCREEN_EFFECT_SHELLCAM == 3"));
    // Written by the script and read in C++ below: this passes only if both sides reach the same
    // object, and the SPECIAL slot shows that the effects do not share one.
    EXPECT_TRUE(fRun("ui.ScreenEffects(WEAPON_SCREEN_EFFECT_SCOPE).NightVision = true;"));
    EXPECT_TRUE(ui->fScreenEffectData(tWeaponUI::cScreenEffectScope)->mNightVision);
    EXPECT_FALSE(ui->fScreenEffectData(tWeaponUI::cScreenEffectSpecial)->mNightVision);
    EXPECT_TRUE(fEval<bool>("ui.ScreenEffects(1).NightVision && ui.GetAngleToAttacker() == 0.0"));
    // The four slots are the whole table: other indices answer null.
    EXPECT_TRUE(fEval<bool>("ui.ScreenEffects(4) == null && ui.ScreenEffects(-1) == null"));
    EXPECT_EQ(ui->fScreenEffectData(4), nullptr);
    // Each effect's look is a post-effect record the script fills in.
    tGamePostEffectsData::fExportScriptInterface(fVm());
    EXPECT_TRUE(fEval<bool>("ui.ScreenEffects(2).Data() != null && ui.ScreenEffects(3).Data() != null"));
}

// Scripts make a weapon tag and fill its three names; code finds the tag through the logic's
// class query, which answers only for the tag's own class and the logic base.
TEST_F(WeaponScript, AWeaponTagCarriesItsNamesAndAnswersOnlyItsOwnClass)
{
    fRegisterSceneScriptExporters();
    fVm().fReset();
    fVm().fRegisterEngineClasses();
    WeaponScriptExports::fExportWeapon(fVm());
    // The <- operator makes a new slot in the root table, so the later statements still find the
    // tag.
    EXPECT_TRUE(fRun("tag <- WeaponTagLogic(); tag.WeaponID = \"rifle\"; tag.MeleeWeaponID = \"knife\";"
                     "tag.WeaponPlayerShotStat = \"kills\";"));
    EXPECT_TRUE(fEval<bool>("tag.WeaponID == \"rifle\" && tag.MeleeWeaponID == \"knife\""));
    EXPECT_TRUE(fEval<bool>("tag.WeaponPlayerShotStat == \"kills\""));
    // A fresh tag's name reads as an empty string in scripts, not as null.
    EXPECT_TRUE(fEval<bool>("WeaponTagLogic().WeaponID == \"\""));

    const tRefCounterPtr<tWeaponTagLogic> tag(new tWeaponTagLogic());
    EXPECT_EQ(fLogicCast<tWeaponTagLogic>(tag.fGetRawPtr()), tag.fGetRawPtr());
    EXPECT_EQ(fLogicCast<tLightEffectLogic>(tag.fGetRawPtr()), nullptr);
    // Asking for the base class token answers the same object, while the unrelated light effect
    // class above gets null.
    EXPECT_EQ(tag->fQueryDerived(tLogic::cClassToken), tag.fGetRawPtr());
    EXPECT_TRUE(tag->mWeaponID.fEmpty() && tag->mWeaponPlayerShotStat.fEmpty() && tag->mMeleeWeaponID.fEmpty());
}
} // namespace
} // namespace Gav
