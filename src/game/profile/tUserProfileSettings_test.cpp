/*
 * Drives a user profile the way its callers do, by name through the UI data store, by direct calls
 * and from a compiled script, and checks where each change ends up. A UI setter alters the working
 * settings and has them applied; a commit copies them to the committed block and asks an attached
 * owner to save. Cancel copies the committed block back, while reset puts the defaults in both.
 * Token changes reach the owner as statistics and signed currency amounts. Owners are attached by
 * plain pointer, so each test detaches its owner before that object is destroyed.
 */
#include "game/profile/UserProfileScript.hpp"
#include "game/profile/tProfileServices.hpp"
#include "game/profile/tUserProfile.hpp"

#include "engine/base/debug/tLogCapture.hpp"
#include "engine/script/tScriptFunction.hpp"
#include "engine/script/tScriptVm.hpp"
#include "engine/ui/tFuiDataStore.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Gav
{
namespace
{
using Ekr::tDataStoreResult;

// An owner that records what the profile asks of it.
class tRecordingOwner : public tUserProfileOwner
{
public:
    void fIncStat(const char* id, Ekr::f32 amount) override { mStats.push_back({id, amount}); }
    void fAddSoftCurrency(Ekr::s32 amount) override { mSoftCurrency.push_back(amount); }
    void fSaveProfile() override { ++mSaves; }

    struct tStat
    {
        std::string mId;
        Ekr::f32 mAmount;
    };
    std::vector<tStat> mStats;
    std::vector<Ekr::s32> mSoftCurrency;
    Ekr::u32 mSaves = 0;
};

// The profile as the options screens reach it, through its UI class.
class UserProfileUi : public ::testing::Test
{
protected:
    UserProfileUi()
    {
        tUserProfile::fExportFuiInterface();
        mObject = Ekr::tFuiDataStore::fInstance().fObject(mProfile.fGetRawPtr(), "class Gav::tUserProfile");
        // Stores a copy of the whole working block at each call, so a test can count the calls and
        // also see the values as they stood then.
        mProfile->fSetSettingsApplier([this] { mApplied.push_back(mProfile->fSettings()); });
    }
    // Members are destroyed in reverse order, so mApplied goes before mProfile; the lambda that
    // captures this must be gone by then.
    ~UserProfileUi() override { mProfile->fSetSettingsApplier({}); }

    // Checks only that the call was dispatched; the caller picks the field that fits the method,
    // mFloat for fractions, mInt for numbers and for booleans as 0 or 1.
    tDataStoreResult fCall(const char* name, Ekr::tFuiFunctionArgs args = {})
    {
        tDataStoreResult result;
        EXPECT_TRUE(Ekr::tFuiDataStore::fExecute(mObject, name, std::move(args), result)) << name;
        return result;
    }

    tUserProfilePtr mProfile{new tUserProfile};
    Ekr::tDataStoreObject mObject;
    std::vector<tProfileSettings> mApplied;
};

// Fractions are kept as whole percentages, truncated; outside 0..1 they are clamped before the
// truncation (3.0 used to wrap to 44 in eight bits).
TEST_F(UserProfileUi, FractionsAreKeptAsTruncatedClampedPercentages)
{
    struct tCase
    {
        const char* mSetter;
        const char* mGetter;
        Ekr::f32 mValue;
        Ekr::u8 mStored;
    };
    // The rows run in order on one profile and two setters appear twice, so the later row decides
    // what remains: music ends at 100, not at 55.
    const tCase cases[] = {
        {"setMusicVolume", "musicVolume", 0.555f, 55},  {"setSfxVolume", "sfxVolume", 0.999f, 99},
        {"setHudVolume", "hudVolume", 3.0f, 100},       {"setBrightness", "brightness", -0.5f, 0},
        {"setMusicVolume", "musicVolume", 1.0f, 100},   {"setSfxVolume", "sfxVolume", 0.0f, 0},
    };
    for (const tCase& c : cases)
    {
        fCall(c.mSetter, Ekr::tFuiFunctionArgs({Ekr::tFuiArgument::fNumber(c.mValue)}));
        // The getter gives back the stored percentage, not the value passed in: 0.555 is kept as
        // 55 and reads as 0.55.
        EXPECT_FLOAT_EQ(fCall(c.mGetter).mFloat, static_cast<Ekr::f32>(c.mStored) * 0.01f) << c.mSetter << c.mValue;
    }
    EXPECT_EQ(mProfile->fSettings().mMusicVolume, 100);
    EXPECT_EQ(mProfile->fSettings().mHudVolume, 100);
    EXPECT_EQ(mProfile->fSettings().mBrightness, 0);
    // The getters ran between the setters, so a count equal to the number of rows also shows that
    // reading applies nothing.
    EXPECT_EQ(mApplied.size(), std::size(cases)) << "every setter applies";
    EXPECT_EQ(mProfile->fCommittedSettings(), tProfileSettings{}) << "nothing is committed";
}

TEST_F(UserProfileUi, BitsControlProfilesVibrationAndListeningMode)
{
    // Bit 16 stands for no setting: it reads false even when set.
    mProfile->fSetSetting(16, true);
    EXPECT_FALSE(mProfile->fGetSetting(16));
    EXPECT_EQ(fCall("inversion", Ekr::tFuiFunctionArgs({Ekr::tFuiArgument::fNumber(6)})).mInt, 0) << "the UI profile";

    // A profile of 7 or above reads and writes bit 13 and has an empty name.
    fCall("setSouthPaw", Ekr::tFuiFunctionArgs({Ekr::tFuiArgument::fNumber(9), Ekr::tFuiArgument::fBool(true)}));
    // Bit 16 is masked out because it was set above; the check then holds whether or not the flag
    // word kept it.
    EXPECT_EQ(mProfile->fSettings().mFlags & ~(1u << 16), 1u << 13);
    // Written as south paw of profile 9 and read as inversion of profile 7: from 7 upwards both
    // questions share one bit.
    EXPECT_EQ(fCall("inversion", Ekr::tFuiFunctionArgs({Ekr::tFuiArgument::fNumber(7)})).mInt, 1);
    EXPECT_TRUE(tUserProfile::fControlProfileName(7).fEmpty());
    EXPECT_EQ(tUserProfile::fControlProfileFromName(Ekr::tStringPtr("ProfileUI")), 6u);
    EXPECT_EQ(tUserProfile::fControlProfileFromName(Ekr::tStringPtr("ProfileTurrets")), 2u);
    EXPECT_EQ(tUserProfile::fControlProfileFromName(Ekr::tStringPtr("ProfileNone")), 7u);

    // Inversion of the planes (profile 3) is bit 6, south paw of the shell camera (5) bit 5.
    fCall("setInversion", Ekr::tFuiFunctionArgs({Ekr::tFuiArgument::fNumber(3), Ekr::tFuiArgument::fBool(true)}));
    EXPECT_TRUE(mProfile->fGetSetting(tUserProfile::SETTINGS_PLANESINVERSION));
    EXPECT_EQ(fCall("southPaw", Ekr::tFuiFunctionArgs({Ekr::tFuiArgument::fNumber(5)})).mInt, 0);

    // Vibration off is bit 12 set, applied at once (the owner's pad stops rumbling).
    ASSERT_EQ(fCall("gamepadVibration").mInt, 1);
    // Earlier setters have already filled the list; emptied here, it counts the vibration call
    // alone.
    mApplied.clear();
    fCall("setGamepadVibration", Ekr::tFuiFunctionArgs({Ekr::tFuiArgument::fBool(false)}));
    EXPECT_EQ(fCall("gamepadVibration").mInt, 0);
    ASSERT_EQ(mApplied.size(), 1u);
    EXPECT_NE(mApplied[0].mFlags & (1u << 12), 0u);

    // Mode 3 is stored as given; the audio side ignores modes of 3 and above.
    fCall("setListeningMode", Ekr::tFuiFunctionArgs({Ekr::tFuiArgument::fNumber(3)}));
    EXPECT_EQ(fCall("listeningMode").mInt, 3);
    // 258 is 256 + 2, so eight bits keep 2.
    fCall("setListeningMode", Ekr::tFuiFunctionArgs({Ekr::tFuiArgument::fNumber(258)}));
    EXPECT_EQ(fCall("listeningMode").mInt, 2) << "the low eight bits";

    mProfile->fSetAllInversion(true);
    // The masks pick out the even and the odd bits among the lowest twelve, since bits 12 and 13
    // are also set by now and must not disturb the comparison.
    EXPECT_EQ(mProfile->fSettings().mFlags & 0x555u, 0x555u) << "bits 0, 2, 4, 6, 8, 10";
    mProfile->fSetAllSouthPaw(false);
    EXPECT_EQ(mProfile->fSettings().mFlags & 0xAAAu, 0u);
}

TEST_F(UserProfileUi, CommitCancelAndReset)
{
    tRecordingOwner owner;
    fCall("setMusicVolume", Ekr::tFuiFunctionArgs({Ekr::tFuiArgument::fNumber(0.2f)}));
    fCall("commitSettings");
    EXPECT_EQ(owner.mSaves, 0u);
    EXPECT_EQ(mProfile->fCommittedSettings().mMusicVolume, 20) << "committed without an owner, unsaved";

    mProfile->fSetOwner(&owner);
    fCall("setSfxVolume", Ekr::tFuiFunctionArgs({Ekr::tFuiArgument::fNumber(0.4f)}));
    fCall("setInversion", Ekr::tFuiFunctionArgs({Ekr::tFuiArgument::fNumber(0), Ekr::tFuiArgument::fBool(true)}));
    fCall("setListeningMode", Ekr::tFuiFunctionArgs({Ekr::tFuiArgument::fNumber(0)}));
    // Three settings now differ from the committed block; the list is emptied so that the single
    // entry expected below can only come from the cancel.
    mApplied.clear();
    fCall("cancelSettings");
    tProfileSettings committed;
    committed.mMusicVolume = 20;
    EXPECT_EQ(mProfile->fSettings(), committed);
    ASSERT_EQ(mApplied.size(), 1u);
    EXPECT_EQ(mApplied[0], committed) << "the restored block is applied";

    fCall("setBrightness", Ekr::tFuiFunctionArgs({Ekr::tFuiArgument::fNumber(0.9f)}));
    fCall("commitSettings");
    EXPECT_EQ(owner.mSaves, 1u);
    // The float 0.9f lies just below 0.9, and its exact product with 100, about 89.999998, would
    // truncate to 89. Rounded to float the product is 90, so computing it in double would break
    // this expectation.
    EXPECT_EQ(mProfile->fCommittedSettings().mBrightness, 90);

    fCall("setSouthPaw", Ekr::tFuiFunctionArgs({Ekr::tFuiArgument::fNumber(1), Ekr::tFuiArgument::fBool(true)}));
    mApplied.clear();
    fCall("resetSettings");
    // Flags 0, the three volumes at 100, brightness 30 and listening mode 1. The committed block
    // held music 20 and brightness 90 until now, so the comparison below shows that reset replaces
    // it too.
    const tProfileSettings defaults{0, 100, 100, 100, 30, 1};
    EXPECT_EQ(mProfile->fSettings(), defaults);
    EXPECT_EQ(mProfile->fCommittedSettings(), defaults);
    EXPECT_EQ(mApplied.size(), 1u);
    EXPECT_EQ(owner.mSaves, 1u) << "a reset saves nothing";
    mProfile->fSetOwner(nullptr);
}

TEST(UserProfileTokens, SpendingAddingAndTheCountCountedFrom)
{
    tUserProfile profile;
    profile.fAddSilverTokens(100, false);
    // A spend larger than the balance is refused whole: nothing is deducted.
    EXPECT_FALSE(profile.fSpendSilverTokens(101));
    EXPECT_EQ(profile.fTokens(), 100u);
    EXPECT_TRUE(profile.fSpendSilverTokens(100));
    EXPECT_EQ(profile.fTokens(), 0u);
    EXPECT_EQ(profile.fOriginalTokens(), 0u);

    tRecordingOwner owner;
    profile.fSetOwner(&owner);
    profile.fAddSilverTokens(50, true);
    EXPECT_EQ(profile.fTokens(), 50u);
    EXPECT_EQ(profile.fOriginalTokens(), 0u) << "the front end counts up from the old count";
    ASSERT_EQ(owner.mStats.size(), 1u);
    EXPECT_EQ(owner.mStats[0].mId, "SESSION_STATS_TOKENS_PURCHASED");
    EXPECT_EQ(owner.mStats[0].mAmount, 50.0f);
    tUserProfile::fExportFuiInterface();
    const Ekr::tDataStoreObject object =
        Ekr::tFuiDataStore::fInstance().fObject(&profile, "class Gav::tUserProfile");
    tDataStoreResult result;
    // Brings the original count up to the balance, 50, which the addition alone had left at 0.
    ASSERT_TRUE(Ekr::tFuiDataStore::fExecute(object, "updateSilverTokens", {}, result));
    ASSERT_TRUE(Ekr::tFuiDataStore::fExecute(object, "originalSilverTokens", {}, result));
    EXPECT_EQ(result.mInt, 50);

    profile.fAddSilverTokens(7, false);
    EXPECT_TRUE(profile.fSpendSilverTokens(20));
    EXPECT_EQ(owner.mStats.back().mId, "SESSION_STATS_TOKENS_EARNED");
    // The first 100 tokens are missing because no owner was attached when they were added and
    // spent.
    EXPECT_EQ(owner.mSoftCurrency, (std::vector<Ekr::s32>{50, 7, -20}));
    // 50 + 7 - 20 = 37: a spend moves the original count to the new balance, whereas an addition
    // leaves it behind.
    EXPECT_EQ(profile.fOriginalTokens(), 37u);

    // A balance near the top stops there rather than wrapping to a small count.
    profile.fAddSilverTokens(0xFFFFFFF0u, true);
    // The balance was 37, and 37 + 0xFFFFFFF0 would wrap to 21 in 32 bits.
    EXPECT_EQ(profile.fTokens(), 0xFFFFFFFFu);

    profile.fSetOwner(nullptr);
    owner.mStats.clear();
    profile.fAddSilverTokens(5, true);
    EXPECT_TRUE(owner.mStats.empty()) << "no owner, no statistics";
}

TEST(UserProfileHeroes, SelectingNeedsARecord)
{
    tUserProfile profile;
    profile.fAddHeroRecord(Ekr::tStringPtr("USA"));
    profile.fSelectHero(Ekr::tStringPtr("USA"));
    // The known hero is selected first, so a refused selection shows as the old key staying in
    // place.
    profile.fSelectHero(Ekr::tStringPtr("NOBODY"));
    EXPECT_EQ(profile.fSelectedHeroKey(), Ekr::tStringPtr("USA"));
}

// Through the script VM: the DLC look-up, a volume written by script seen by the UI before any
// commit, the rewind point and a method called on no profile.
TEST(UserProfileScriptVm, MembersAndTheNullProfile)
{
    class tLevels : public tProfileServices
    {
    public:
        Ekr::u32 fLevelRowCount(Ekr::s32 table) const override { return table == 1 ? 7u : 0u; }
        // Rows 0 to 4 carry DLC 7, rows 5 and 6 carry DLC 2. Row 5 therefore opens DLC 2 and row 6
        // does not.
        Ekr::s32 fLevelDlcNumber(Ekr::s32, Ekr::s32 row) const override { return row >= 5 ? 2 : 7; }
    } levels;
    // Declared after the level source, so it ends before the source is destroyed.
    tProfileServices::tScoped scope(levels);
    Ekr::tLogCapture log;
    Ekr::tScriptVm& vm = Ekr::tScriptVm::fInstance();
    vm.fReset();
    {
        UserProfileScript::fExportScriptInterface(vm);
        // Run returns a different negative number for each failed check, so a wrong result names
        // the check; otherwise it returns the rewind level. Null calls a method on a script object
        // made without a profile behind it.
        ASSERT_TRUE(vm.fCompileAndRun(R"(
function Run(p)
{
    if (!UserProfile.IsFirstLevelInDlc(1, 5, 2)) return -1;
    if (UserProfile.IsFirstLevelInDlc(1, 6, 2)) return -2;
    if (p.GetSetting(16)) return -3;
    if (p.LastPlayedRewindValid) return -4;
    p.MusicVolume = 0.5;
    return p.LastPlayedRewindLevel;
}
function Null() { return UserProfile().GetSetting(1); }
)",
                                      "profile.nut"));
        const tUserProfilePtr profile(new tUserProfile);
        profile->fSetLastPlayedRewind(3, 0);
        Ekr::s32 result = 0;
        ASSERT_TRUE(Ekr::tScriptFunction(vm.fRootTable(), "Run").fEvaluate(result, profile.fGetRawPtr()));
        EXPECT_EQ(result, 3) << "level 3 at wave 0 is no rewind point";
        tUserProfile::fExportFuiInterface();
        tDataStoreResult volume;
        ASSERT_TRUE(Ekr::tFuiDataStore::fExecute(
            Ekr::tFuiDataStore::fInstance().fObject(profile.fGetRawPtr(), "class Gav::tUserProfile"), "musicVolume",
            {}, volume));
        EXPECT_FLOAT_EQ(volume.mFloat, 0.5f);

        // Emptied so that the message found below must come from the Null call, which has to fail
        // with a logged error.
        log.fClear();
        bool answer = false;
        EXPECT_FALSE(Ekr::tScriptFunction(vm.fRootTable(), "Null").fEvaluate(answer));
        EXPECT_NE(log.fText().find("'this' pointer is NULL!"), std::string::npos) << log.fText();
    }
    // The inner block has closed, so the test's profile pointer is released before the shared VM
    // is cleared for whichever test uses it next.
    vm.fReset();
}
} // namespace
} // namespace Gav
