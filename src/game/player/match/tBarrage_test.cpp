#include "game/player/match/tBarrage.hpp"

#include "LoadedTable.hpp"
#include "game/level/data/tPerkTables.hpp"
#include "game/level/tTestUnitTables_test.hpp"
#include "game/player/tPlayer.hpp"

#include "engine/script/tScriptVm.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace Gav
{
namespace
{
using Ekr::tStringPtr;

// The plain kind's progress: elapsed time over the duration, capped at 1, and 1 at once for a
// duration of 0 or less.
TEST(Barrage, ThePlainKindsProgressIsItsShareOfTheDuration)
{
    struct tCase
    {
        Ekr::f32 mDuration;
        std::vector<Ekr::f32> mSteps;
        Ekr::f32 mProgress;
    };
    for (const tCase& c : {tCase{0.0f, {0.0f}, 1.0f}, tCase{-1.0f, {0.1f}, 1.0f}, tCase{2.0f, {0.5f}, 0.25f},
                           tCase{2.0f, {1.5f, 1.0f}, 1.0f}})
    {
        tBarrage barrage;
        barrage.mDuration = c.mDuration;
        Ekr::f32 progress = -1.0f;
        for (const Ekr::f32 step : c.mSteps)
        {
            progress = barrage.fUpdate(nullptr, step);
        }
        EXPECT_FLOAT_EQ(progress, c.mProgress) << c.mDuration;
        EXPECT_FLOAT_EQ(barrage.fProgress(), c.mProgress) << c.mDuration;
    }
}

// A copy has the original's fields, a perk list of its own and no count of the original's.
TEST(Barrage, ACopyHasItsOwnPerkList)
{
    const tBarragePtr original(new tBarrage());
    original->mName = tStringPtr("Nuke");
    original->mDuration = 3.0f;
    original->mPerkEffects = {tStringPtr("TOUGH")};
    tBarrage copy(*original);
    EXPECT_EQ(copy.fRefCount(), 0);
    EXPECT_EQ(copy.mName, tStringPtr("Nuke"));
    EXPECT_FLOAT_EQ(copy.mDuration, 3.0f);
    copy.mPerkEffects.push_back(tStringPtr("FAST"));
    EXPECT_EQ(original->mPerkEffects, (std::vector<tStringPtr>{tStringPtr("TOUGH")}));
}

class BarragePerks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mPerkTables.emplace(mPerkFile.fLoadTableFile("perks.tab", "[table Perks]\nrow | PerkEffects:s\nTOUGH |\nFAST |\n"));
        tPerkTables::fSetInstance(&*mPerkTables);
    }
    void TearDown() override
    {
        tPerkTables::fSetInstance(nullptr);
        mPerkTables.reset();
    }
    static std::vector<tStringPtr> fPerkNames(const tPlayer& player)
    {
        std::vector<tStringPtr> names;
        for (const tPerk& perk : player.fPerkManager().fPerks())
        {
            names.push_back(perk.mName);
        }
        return names;
    }

    tTestUnitTables mPerkFile;
    std::optional<tPerkTables> mPerkTables;
};

// Begin adds the barrage's perks, reset takes away only those begin added: a perk the player
// held already stays, also when the barrage grants the same one. Twice over, as a barrage may
// be begun again after its reset.
TEST_F(BarragePerks, BeginAndResetLeaveThePlayersOwnPerks)
{
    const std::vector<std::vector<tStringPtr>> before = {{}, {tStringPtr("TOUGH")}};
    for (const std::vector<tStringPtr>& held : before)
    {
        tPlayer player;
        for (const tStringPtr& perk : held)
        {
            player.fPerkManager().fAddPerk(perk);
        }
        tBarrage barrage;
        barrage.mPerkEffects = {tStringPtr("TOUGH"), tStringPtr("FAST"), tStringPtr("NOT_A_PERK")};
        for (int round = 0; round < 2; ++round)
        {
            barrage.fBegin(&player);
            EXPECT_TRUE(player.fPerkManager().fHasPerk(tStringPtr("TOUGH")));
            EXPECT_TRUE(player.fPerkManager().fHasPerk(tStringPtr("FAST")));
            barrage.fReset(&player);
            EXPECT_EQ(fPerkNames(player), held) << held.size() << " round " << round;
        }
    }
}

// The table kinds: the plain kind's fields come from its two rows; a missing row, an empty
// effect name, an effect row that is not there and a kind that is none of the three make none.
TEST(BarrageTable, AnUnknownKindMakesNoBarrage)
{
    const Ekr::Testing::tLoadedTable file(
        "[table Barrages]\n"
        "row | Name:s | IconPath:f | BarrageEffect:s | AudioEventBegin:s | AudioEventEnd:s\n"
        "RAGE | Rage | gui/textures/rage_g.png | RageFx | Play_Rage | Stop_Rage\n"
        "ODD | Odd | | OddFx | |\n"
        "NONE | None | | | |\n"
        "LOST | Lost | | Missing | |\n"
        "[table BarrageEffects]\n"
        "row | BarrageEffectType:s | Targeted:b | Duration:n | PerkEffectsForeignKeys:s | BarrageOverlayScript:f\n"
        "RageFx | EFFECT | false | 12.5 | TOUGH, FAST | gui/overlay.nut\n"
        "OddFx | MORTAR | false | 1 | |\n");
    ASSERT_TRUE(file.fOk()) << file.fError();
    const tBarrageRef rage = tBarrage::fMakeFromTable(tStringPtr("RAGE"), file.fFile());
    ASSERT_NE(rage.fNative(), nullptr);
    EXPECT_TRUE(rage.fScriptObject().fIsNull());
    const tBarrage& made = *rage.fNative();
    EXPECT_EQ(made.mName, tStringPtr("Rage"));
    EXPECT_EQ(made.mIconPath, Ekr::tFilePathPtr("gui/textures/rage_g.png"));
    EXPECT_EQ(made.mAudioEventBegin, tStringPtr("Play_Rage"));
    EXPECT_EQ(made.mAudioEventEnd, tStringPtr("Stop_Rage"));
    EXPECT_FLOAT_EQ(made.mDuration, 12.5f);
    EXPECT_EQ(made.mPerkEffects, (std::vector<tStringPtr>{tStringPtr("TOUGH"), tStringPtr("FAST")}));
    EXPECT_EQ(made.mOverlayScript, Ekr::tFilePathPtr("gui/overlay.nut"));
    EXPECT_TRUE(made.mDevName.fEmpty()) << "scripts name their barrages";
    EXPECT_TRUE(made.mFaction.fEmpty());

    for (const char* key : {"ODD", "NONE", "LOST", "NOT_A_ROW"})
    {
        EXPECT_EQ(tBarrage::fMakeFromTable(tStringPtr(key), file.fFile()).fNative(), nullptr) << key;
    }

    std::vector<Ekr::tFilePathPtr> textures;
    tBarrage::fEnumerateUiTextures(&file.fFile(), [&](const Ekr::tFilePathPtr& path) { textures.push_back(path); });
    EXPECT_EQ(textures, (std::vector<Ekr::tFilePathPtr>{Ekr::tFilePathPtr("gui/textures/barrage/barrage_b52_g.png"),
                                                        Ekr::tFilePathPtr("gui/textures/barrage/barrage_nuke_g.png"),
                                                        Ekr::tFilePathPtr("gui/textures/barrage/barrage_artillery_g.png"),
                                                        Ekr::tFilePathPtr("gui/textures/rage_g.png")}));
}

// A script class that never runs the base constructor has no native barrage: its members fail
// with the bridge's message instead of reaching one.
TEST(BarrageScript, AMethodOfANullInstanceFails)
{
    Ekr::tScriptVm& vm = Ekr::tScriptVm::fInstance();
    tBarrage::fExportScriptInterface(vm);
    EXPECT_TRUE(vm.fCompileAndRun("class Hollow extends Barrage { constructor() {} }"
                                  "::answer <- \"none\";"
                                  "try { Hollow().BarrageUsable(); } catch (e) { ::answer = e; }",
                                  "hollow.nut"));
    EXPECT_TRUE(vm.fCompileAndRun("if (::answer != \"'this' pointer is NULL!\") throw \"got: \" + ::answer;", "a.nut"));
    EXPECT_TRUE(vm.fCompileAndRun("::real <- Barrage(); ::real.Duration = 2.5; ::real.DevName = \"Mine\";", "b.nut"));
    EXPECT_TRUE(vm.fCompileAndRun("if (!::real.BarrageUsable()) throw \"usable\";", "c.nut"));
    EXPECT_TRUE(vm.fCompileAndRun("if (::real.Duration != 2.5 || ::real.DevName != \"Mine\") throw \"members\";", "d.nut"));
    // The copy constructor: the other's values, and a perk list of its own.
    EXPECT_TRUE(vm.fCompileAndRun("::copy <- Barrage(::real);", "copy.nut"));
    EXPECT_TRUE(vm.fCompileAndRun("if (::copy.Duration != 2.5 || ::copy.DevName != \"Mine\") throw \"copied\";", "copy2.nut"));
    EXPECT_TRUE(vm.fCompileAndRun("::copy.Duration = 1.0; if (::real.Duration != 2.5) throw \"shared\";", "copy3.nut"));
    EXPECT_TRUE(vm.fCompileAndRun("::refused <- false; try { Barrage(3); } catch (e) { ::refused = true; }"
                                  "if (!::refused) throw \"not a barrage\";",
                                  "copy4.nut"));
    vm.fRootTable().fRemoveSlot("refused");
    vm.fRootTable().fRemoveSlot("copy");
    vm.fRootTable().fRemoveSlot("answer");
    vm.fRootTable().fRemoveSlot("real");
}
} // namespace
} // namespace Gav
