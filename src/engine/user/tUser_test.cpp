#include "engine/user/tUser.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/base/files/tTempFolder_test.hpp"
#include "engine/base/localisation/tFakeStringTable_test.hpp"
#include "engine/base/threads/tEventually_test.hpp"
#include "engine/ui/tFuiDataStore.hpp"
#include "engine/user/tCloudProfileStore.hpp"
#include "platform/steam/SteamClient.hpp"
#include "platform/steam/SteamUser.hpp"
#include "platform/xinput/XInput.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace Ekr
{
namespace
{
// A back buffer with one full-screen viewport.
class tUserTestScreen : public Gfx::tViewportScreen
{
public:
    tUserTestScreen(u32 width, u32 height)
        : mWidth(width), mHeight(height), mViewport(new Gfx::tViewport(0, this))
    {
    }
    u32 fBackBufferWidth() const override { return mWidth; }
    u32 fBackBufferHeight() const override { return mHeight; }
    u32 fViewportCount() const override { return 1; }
    const Gfx::tViewport* fViewport(u32) const override { return mViewport.fGetRawPtr(); }

private:
    u32 mWidth;
    u32 mHeight;
    tRefCounterPtr<Gfx::tViewport> mViewport;
};

void fExpectUserRect(const Math::tRect& rect, f32 top, f32 left, f32 bottom, f32 right)
{
    EXPECT_FLOAT_EQ(rect.mTop, top);
    EXPECT_FLOAT_EQ(rect.mLeft, left);
    EXPECT_FLOAT_EQ(rect.mBottom, bottom);
    EXPECT_FLOAT_EQ(rect.mRight, right);
}

// The Steam stand-in started and logged off, pads unplugged, one local user on a 1920 x 1080
// screen.
class tUserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Platform::Steam::Test::fReset();
        Platform::Steam::Test::fResetUser();
        Platform::Steam::Test::fSetLoggedOn(false);
        Platform::Steam::fInit();
        Platform::XInput::Test::fReset();
        tUser::fCreateLocalUsers(&mScreen, nullptr, "");
    }
    void TearDown() override
    {
        // Profile jobs still queued finish before the users go.
        fEventually([] { return tUser::fProfileLoadState() != 2 || fUserTestLoaded(); });
        tUser::fUpdateLocalUsers();
        tUser::fShutdownLocalUsers();
        tGamepad::fReleaseDevices();
        Platform::XInput::Test::fReset();
        Platform::Steam::Test::fResetUser();
        Platform::Steam::Test::fReset();
    }
    static bool fUserTestLoaded()
    {
        tUser* const user = tUser::fProfileUser();
        return user == nullptr || user->fProfileLoaded();
    }
    tUser& fLocal() { return *tUser::fLocalUsers()[0]; }

    tUserTestScreen mScreen{1920, 1080};
};

TEST(tUserFilterLevels, OnlyTheNewestLevelReads)
{
    tUser user(false);
    EXPECT_EQ(user.fInputFilterLevel(), 0);
    EXPECT_TRUE(user.fInputFilterAllows(0));
    EXPECT_TRUE(user.fInputFilterAllows(tUser::cRawFilterLevel));
    EXPECT_FALSE(user.fInputFilterAllows(1));
    EXPECT_EQ(user.fIncInputFilterLevel(), 1);
    EXPECT_FALSE(user.fInputFilterAllows(0));
    EXPECT_TRUE(user.fInputFilterAllows(1));
    EXPECT_EQ(user.fIncWarningInputFilterLevel(), -1);
    EXPECT_FALSE(user.fInputFilterAllows(1));
    EXPECT_TRUE(user.fInputFilterAllows(-1));
    EXPECT_EQ(&user.fFilteredGamepad(1), &tGamepad::fNull());
    EXPECT_EQ(&user.fFilteredMouse(1), &tMouse::fNull());
    EXPECT_EQ(&user.fFilteredKeyboard(1), &tKeyboard::fNull());
    EXPECT_EQ(&user.fFilteredKeyboard(-1), &tKeyboard::fInstance());
    user.fDecInputFilterLevel(-1);
    EXPECT_TRUE(user.fInputFilterAllows(1));

    // [0, 1, 2]: the inner level closes first, the newest stays current.
    EXPECT_EQ(user.fIncInputFilterLevel(), 2);
    user.fDecInputFilterLevel(1);
    EXPECT_EQ(user.fInputFilterLevel(), 2);
    user.fDecInputFilterLevel(7);
    user.fDecInputFilterLevel(0);
    EXPECT_EQ(user.fIncInputFilterLevel(), 3);

    tScopedDevVar show("Fui_ShowPerfmon", "true");
    tScopedDevVar ignore("Fui_IgnoreInputForPerfmon", "true");
    EXPECT_FALSE(user.fInputFilterAllows(tUser::cRawFilterLevel));
}

TEST(tUserRemote, SignInFromTheRecord)
{
    const struct
    {
        u64 mPlatformIndex;
        u64 mUserId;
        s32 mState;
    } cases[] = {{0, 0, 0}, {1, 0, 3}, {1, 4, 4}, {2, 76561197960265729ull, 4}};
    for (const auto& c : cases)
    {
        tUserInfo info;
        info.mPlatformIndex = c.mPlatformIndex;
        info.mUserId = c.mUserId;
        const tRefCounterPtr<tUser> user(new tUser(info));
        EXPECT_EQ(user->fSignInState(), c.mState) << c.mPlatformIndex << " " << c.mUserId;
        EXPECT_FALSE(user->fIsLocal());
    }
}

TEST_F(tUserTest, ProfileUserKeepsItsGamepad)
{
    tRefCounterPtr<tUser> other(new tUser(true));
    tUser::fLocalUserList().fPushBack(other);
    tRefCounterPtr<tGamepad> pad = tGamepad::fCreateForUser(0);
    ASSERT_TRUE(fLocal().fBindGamepad(pad.fGetRawPtr()));
    tUser::fSetProfileUser(&fLocal());
    EXPECT_FALSE(other->fBindGamepad(pad.fGetRawPtr()));
    EXPECT_EQ(fLocal().fGamepad(), pad.fGetRawPtr());

    // The reverse: the profile user takes the other's gamepad, which loses it.
    tUser::fClearProfileUser();
    ASSERT_TRUE(other->fBindGamepad(pad.fGetRawPtr()));
    EXPECT_EQ(fLocal().fGamepad(), nullptr);
    tUser::fSetProfileUser(&fLocal());
    EXPECT_TRUE(fLocal().fBindGamepad(pad.fGetRawPtr()));
    EXPECT_EQ(other->fGamepad(), nullptr);
    EXPECT_EQ(tUser::fFindByGamepad(pad.fGetRawPtr()).fGetRawPtr(), &fLocal());
    tUser::fClearProfileUser();

    // A gamepad reserved for a user goes to no other.
    tRefCounterPtr<tGamepad> reserved(new tGamepad(other.fGetRawPtr(), tGamepad::cHistorySize));
    EXPECT_FALSE(fLocal().fBindGamepad(reserved.fGetRawPtr()));
    EXPECT_TRUE(other->fBindGamepad(reserved.fGetRawPtr()));
}

TEST_F(tUserTest, AcquireTakesAPadWithAButtonGoingDown)
{
    Platform::XInput::Test::fSetConnected(1, true);
    tGamepad::fScanDevices();
    tGamepad& pad = *tGamepad::fSlot(1);
    pad.fUpdate(0.1f, true);
    EXPECT_EQ(fLocal().fAcquireGamepad(), 0);
    Platform::XInput::tGamepad raw;
    raw.mButtons = GAMEPAD_BUTTON_B;
    Platform::XInput::Test::fSetGamepad(1, raw);
    pad.fUpdate(0.1f, true);
    EXPECT_EQ(fLocal().fAcquireGamepad(), 2);
    EXPECT_EQ(fLocal().fGamepad(), &pad);

    // A user without a gamepad drops a pushed state; the null gamepad stays all zeros.
    tUser loner(false);
    tGamepadState state;
    state.mButtons = GAMEPAD_BUTTON_A;
    loner.fPushGamepadState(state);
    EXPECT_EQ(tGamepad::fNull().fButtonHeld(0xFFFFFFFF), 0u);
    fLocal().fPushGamepadState(state);
    EXPECT_EQ(fLocal().fNewestGamepadState().mButtons, u32(GAMEPAD_BUTTON_A));

    // A pad another user holds is his, also when he holds no profile (a guest who came in with
    // it): the profile user without a pad of his own leaves it to him at every press.
    Platform::XInput::Test::fSetConnected(2, true);
    tGamepad::fScanDevices();
    tGamepad& guests = *tGamepad::fSlot(2);
    tRefCounterPtr<tUser> guest(new tUser(true));
    tUser::fLocalUserList().fPushBack(guest);
    ASSERT_TRUE(guest->fBindGamepad(&guests));
    ASSERT_TRUE(fLocal().fBindGamepad(nullptr));
    Platform::XInput::Test::fSetConnected(1, false);
    tGamepad::fScanDevices();
    raw.mButtons = GAMEPAD_BUTTON_START;
    Platform::XInput::Test::fSetGamepad(2, raw);
    guests.fUpdate(0.1f, true);
    ASSERT_NE(guests.fButtonDown(GAMEPAD_BUTTON_START), 0u);
    tUser::fSetProfileUser(&fLocal());
    EXPECT_EQ(fLocal().fAcquireGamepad(), 0);
    EXPECT_EQ(fLocal().fGamepad(), nullptr);
    EXPECT_EQ(guest->fGamepad(), &guests);
    tUser::fClearProfileUser();
}

TEST_F(tUserTest, Rectangles)
{
    fExpectUserRect(fLocal().fComputeViewportRect(), 0, 0, 720, 1280);
    fExpectUserRect(fLocal().fComputeScissorRect(), 0, 0, 1080, 1920);
    fExpectUserRect(fLocal().fComputeViewportSafeRect(), 36, 64, 684, 1216);
    fExpectUserRect(fLocal().fComputeScreenSafeRect(), 36, 64, 684, 1216);
    EXPECT_NEAR(fLocal().fViewportAspect(), 16.0f / 9.0f, 1e-5f);

    // 16:10: bands of 5 % of the height above and below the 16:9 frame.
    tUserTestScreen tall(1920, 1200);
    fLocal().fSetViewport(&tall, tall.fViewport(0));
    fExpectUserRect(fLocal().fComputeViewportRect(), -40, 0, 760, 1280);
    fLocal().fSetViewport(&mScreen, mScreen.fViewport(0));
}

// A point of the layout space goes through the viewport's render camera: the centre of the
// right half's view is the point on the view axis at depth 0.01 (for near 1 and far 100 that is
// z = 1 / (1 - 0.01 x 99 / 100) = 1.009999), and each point projects back where it came from.
TEST_F(tUserTest, ScreenToViewportPicksThroughTheRenderCamera)
{
    EXPECT_EQ(tUser(false).fScreenToViewport(640, 360), Math::tVec3f(0.0f, 0.0f, 0.0f));

    tRefCounterPtr<Gfx::tViewport> right(new Gfx::tViewport(0, &mScreen));
    Math::tRect half;
    half.mLeft = 0.5f;
    half.mBottom = 1.0f;
    half.mRight = 1.0f;
    right->fSetRect(half);
    Gfx::tLens lens;
    lens.mNear = 1.0f;
    lens.mFar = 100.0f;
    lens.mLeft = -100.0f;
    lens.mRight = 100.0f;
    lens.mBottom = -56.25f;
    lens.mTop = 56.25f;
    right->fSetCamera(Gfx::tCamera(lens, Gfx::tTripod()));
    fLocal().fSetViewport(&mScreen, right.fGetRawPtr());

    const Math::tVec3f centre = fLocal().fScreenToViewport(960, 360);
    EXPECT_NEAR(centre.x, 0.0f, 1e-5f);
    EXPECT_NEAR(centre.y, 0.0f, 1e-5f);
    EXPECT_NEAR(centre.z, 1.0f / (1.0f - 0.01f * 99.0f / 100.0f), 1e-4f);
    EXPECT_EQ(fLocal().fScreenToViewport(960.9f, 360.7f), centre);

    // Layout points, among them one left of the viewport: (x - 640) / 640 and y / 720 across.
    const s32 points[][2] = {{640, 0}, {1280, 720}, {700, 100}, {1000, 650}, {600, 360}};
    for (const auto& point : points)
    {
        const Math::tVec3f world = fLocal().fScreenToViewport(point[0], point[1]);
        const Math::tVec3f seen = right->fRenderCamera().fProject(world);
        EXPECT_NEAR(seen.x, static_cast<f32>(point[0] - 640) / 640.0f, 1e-4f) << point[0];
        EXPECT_NEAR(seen.y, static_cast<f32>(point[1]) / 720.0f, 1e-4f) << point[1];
        EXPECT_NEAR(seen.z, 0.01f, 1e-4f);
    }

    // Orthographic: the extents across the camera's axes, 0.01 in front of the eye.
    Gfx::tLens flat;
    flat.mKind = Gfx::tLens::cOrthographic;
    flat.mLeft = -100.0f;
    flat.mRight = 100.0f;
    flat.mBottom = -50.0f;
    flat.mTop = 50.0f;
    Gfx::tTripod tripod;
    tripod.mEye = Math::tVec3f(5.0f, 0.0f, 0.0f);
    tripod.mLookAt = Math::tVec3f(5.0f, 0.0f, 1.0f);
    right->fSetCamera(Gfx::tCamera(flat, tripod));
    const Math::tVec3f corner = fLocal().fScreenToViewport(640, 0);
    EXPECT_NEAR(corner.x, 5.0f + 100.0f, 1e-4f);
    EXPECT_NEAR(corner.y, 50.0f, 1e-4f);
    EXPECT_NEAR(corner.z, 0.01f, 1e-5f);
    const Math::tVec3f seen = right->fRenderCamera().fProject(corner);
    EXPECT_NEAR(seen.x, 0.0f, 1e-5f);
    EXPECT_NEAR(seen.y, 0.0f, 1e-5f);

    // An empty rectangle shows nothing.
    Math::tRect empty;
    empty.mRight = 1.0f;
    right->fSetRect(empty);
    EXPECT_EQ(fLocal().fScreenToViewport(10, 10), Math::tVec3f(0.0f, 0.0f, 0.0f));
    fLocal().fSetViewport(&mScreen, mScreen.fViewport(0));
}

TEST_F(tUserTest, ChordTogglesTheDebugMenuOncePerPress)
{
    tRefCounterPtr<tGamepad> pad = tGamepad::fCreateForUser(2);
    ASSERT_TRUE(fLocal().fBindGamepad(pad.fGetRawPtr()));
    const auto frame = [&](u32 buttons)
    {
        tGamepadState state;
        state.mButtons = buttons;
        pad->fPushState(state);
        tUser::fTickLocalUserDevMenus(0.016f);
    };
    frame(GAMEPAD_BUTTON_SELECT);
    EXPECT_FALSE(fLocal().fDevMenu().fIsOpen());
    frame(GAMEPAD_BUTTON_SELECT | GAMEPAD_BUTTON_START);
    ASSERT_TRUE(fLocal().fDevMenu().fIsOpen());
    EXPECT_EQ(fLocal().fDevMenu().fPosition(), Math::tVec2f(64.0f, 36.0f));
    EXPECT_FLOAT_EQ(fLocal().fDevMenu().fHeight(), 648.0f);
    // The menu reads at its own level: code at level 0 sees the null gamepad.
    EXPECT_EQ(&fLocal().fFilteredGamepad(0), &tGamepad::fNull());
    frame(GAMEPAD_BUTTON_SELECT | GAMEPAD_BUTTON_START);
    EXPECT_TRUE(fLocal().fDevMenu().fIsOpen());
    frame(GAMEPAD_BUTTON_SELECT);
    frame(GAMEPAD_BUTTON_SELECT | GAMEPAD_BUTTON_START);
    EXPECT_FALSE(fLocal().fDevMenu().fIsOpen());
    EXPECT_EQ(&fLocal().fFilteredGamepad(0), pad.fGetRawPtr());
    EXPECT_EQ(fLocal().fDevMenu().fTickCount(), 5u);
    {
        tScopedDevVar disabled("DevMenu_Enabled", "false");
        frame(GAMEPAD_BUTTON_SELECT);
        frame(GAMEPAD_BUTTON_SELECT | GAMEPAD_BUTTON_START);
        EXPECT_FALSE(fLocal().fDevMenu().fIsOpen());
    }
}

TEST_F(tUserTest, SteamSignInFollowsTheClient)
{
    Platform::Steam::Test::fSetPersonaName(Platform::Steam::fCurrentUser(), "Zo\xc3\xab \xe2\x98\x85");
    EXPECT_TRUE(tUser::fUpdateLocalUsers());
    EXPECT_EQ(fLocal().fSignInState(), SIGN_IN_OFFLINE);
    EXPECT_FALSE(fLocal().fSignedInOnline());
    EXPECT_FALSE(tUser::fUpdateLocalUsers());
    Platform::Steam::Test::fSetLoggedOn(true);
    Platform::Steam::Test::fSetPersonaName(Platform::Steam::fCurrentUser(), "Zo\xc3\xab \xe2\x98\x86");
    EXPECT_TRUE(tUser::fUpdateLocalUsers());
    EXPECT_EQ(fLocal().fSignInState(), SIGN_IN_ONLINE);
    EXPECT_EQ(fLocal().fSteamId(), Platform::Steam::fCurrentUser());
    EXPECT_EQ(fLocal().fInfo().mPlatformIndex, 1u);
    EXPECT_EQ(fLocal().fGamerTag().fView(), std::u16string_view(u"Zo\u00eb \u2606"));
    EXPECT_FALSE(tUser::fUpdateLocalUsers());
    EXPECT_TRUE(fLocal().fIsOnlineEnabled());
}

// A guest goes by the localised guest name with the persona name put in for {Name}.
TEST(tUserGuestName, ThePersonaNameGoesIntoTheGuestText)
{
    Testing::tEnglishSources sources;
    sources.mTexts = {{"Profile_Guest_Name", u"{Name} (Gast)"}};
    tLocMgr& loc = tLocMgr::fInstance();
    loc.fUnload();
    loc.fSetSources(&sources);
    loc.fLoadStringTables();
    EXPECT_EQ(tUser::fGuestName("Zo\xc3\xab").fView(), std::u16string_view(u"Zo\u00eb (Gast)"));
    loc.fUnload();
    loc.fSetSources(nullptr);
}

TEST_F(tUserTest, OverlayPagesAndProfileFallback)
{
    fLocal().fShowAchievementsUI();
    fLocal().fShowFriendsUI();
    fLocal().fShowInviteUI();
    fLocal().fShowCommunitySessionsUI();
    tUser::fShowPlayerProfile(nullptr, 42);
    const auto calls = Platform::Steam::Test::fOverlayCalls();
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0].mPage, "Achievements");
    EXPECT_EQ(calls[1].mPage, "Friends");
    EXPECT_EQ(calls[2].mPage, "LobbyInvite");
    EXPECT_EQ(calls[3].mPage, "Community");
    EXPECT_EQ(calls[4].mPage, "steamid");
    EXPECT_EQ(calls[4].mSteamId, 42u);

    int player = 0;
    void* seen = nullptr;
    tUser::fCallProfileFallback(&player);
    tUser::fSetProfileFallback([&seen](void* record) { seen = record; });
    {
        tScopedDevVar force("Internet_Available_DoForce", "true");
        tScopedDevVar value("Internet_Available_ForeValue", "false");
        tUser::fShowPlayerProfile(&player, 42);
    }
    tUser::fSetProfileFallback({});
    EXPECT_EQ(seen, &player);
    EXPECT_EQ(Platform::Steam::Test::fOverlayCalls().size(), 5u);
}

TEST_F(tUserTest, ContextsAndDataStore)
{
    u32 value = 99;
    EXPECT_FALSE(fLocal().fGetContext(2, value));
    EXPECT_EQ(value, 99u);
    fLocal().fSetContext(2, 5);
    EXPECT_TRUE(fLocal().fGetContext(2, value));
    EXPECT_EQ(value, 5u);

    tUser::fRegisterDataStore();
    tFuiDataStore& store = tFuiDataStore::fInstance();
    tDataStoreResult result;
    ASSERT_TRUE(store.fExecute("Users", "LocalUsersCount", {}, result));
    EXPECT_EQ(result.mInt, 1);
    ASSERT_TRUE(store.fExecute("Users", "LocalUser", {1}, result));
    EXPECT_EQ(result.mObject.mInstance, nullptr);
    ASSERT_TRUE(store.fExecute("Users", "LocalUser", {-1}, result));
    EXPECT_EQ(result.mObject.mInstance, nullptr);
    ASSERT_TRUE(store.fExecute("Users", "LocalUser", {0}, result));
    EXPECT_EQ(result.mObject.mInstance, &fLocal());
    const tDataStoreObject user = result.mObject;
    ASSERT_TRUE(tFuiDataStore::fExecute(user, "HasOnlineAvailability", {}, result));
    EXPECT_EQ(result.mInt, 1);
    ASSERT_TRUE(tFuiDataStore::fExecute(user, "Gamertag", {}, result));
    EXPECT_EQ(result.mKind, tDataStoreResult::cText);
}

// The profile is read on a background worker and handed over under the user's lock.
TEST_F(tUserTest, ProfileLoadsInTheBackground)
{
    tTempFolder folder;
    Platform::Steam::fSetRemoteStorageFolder(folder.mFolder);
    const std::vector<u8> profile = {1, 2, 3, 250};
    tCloudProfileStore store;
    ASSERT_TRUE(store.fWrite(profile.data(), static_cast<u32>(profile.size())));
    EXPECT_EQ(Platform::Steam::fGetFileSize(tCloudProfileStore::cFileName), 5);

    tUser::fSetProfileUser(&fLocal());
    EXPECT_EQ(fLocal().fProfileLockCount(), 1);
    EXPECT_EQ(tUser::fProfileLoadState(), 1);
    tUser::fUpdateLocalUsers();
    EXPECT_EQ(tUser::fProfileLoadState(), 2);
    ASSERT_TRUE(fEventually([&] { return fLocal().fProfileLoaded(); }));
    tUser::fUpdateLocalUsers();
    EXPECT_EQ(tUser::fProfileLoadState(), 3);
    std::vector<u8> copy;
    EXPECT_EQ(fLocal().fCopyProfileData(copy), 4u);
    EXPECT_EQ(copy, profile);

    // A flipped bit in the stored file: no bytes reach a reader and the task hears "failed".
    {
        std::fstream file(folder.mFolder + "/profile", std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(1);
        file.put(static_cast<char>(2 ^ 0x10));
    }
    std::atomic<int> heard{-1};
    tUser::fQueueProfileTask(&fLocal(), [&heard](bool valid) { heard = valid ? 1 : 0; });
    ASSERT_TRUE(fEventually(
        [&]
        {
            tUser::fUpdateLocalUsers();
            return heard.load() != -1;
        }));
    EXPECT_EQ(heard.load(), 0);
    EXPECT_EQ(fLocal().fCopyProfileData(copy), 0u);
    tRefCounterPtr<tUser> taken = tUser::fTakeProfileUser();
    EXPECT_EQ(taken.fGetRawPtr(), &fLocal());
    EXPECT_EQ(fLocal().fProfileLockCount(), 0);
    EXPECT_EQ(tUser::fProfileLoadState(), 0);
    Platform::Steam::fSetRemoteStorageFolder("");
}

// The load the profile user's binding starts tells each task given for that user once, also one
// given while the load is under way; a user replaced before its load ends tells no one. The read
// says what storage held: nothing, a valid file or a damaged one.
TEST_F(tUserTest, TheProfileUsersLoadTellsItsTasksHowTheReadEnded)
{
    tTempFolder folder;
    Platform::Steam::fSetRemoteStorageFolder(folder.mFolder);
    std::vector<std::string> heard;
    const auto task = [&heard](const char* name)
    {
        return [&heard, name](bool valid)
        { heard.push_back(std::string(name) + (valid ? " valid" : " invalid")); };
    };
    const auto load = [&]
    {
        tUser::fUpdateLocalUsers();
        ASSERT_TRUE(fEventually([&] { return fLocal().fProfileLoaded(); }));
        ASSERT_TRUE(fEventually(
            [&]
            {
                tUser::fUpdateLocalUsers();
                return tUser::fProfileLoadState() == 3 && !heard.empty();
            }));
    };

    // No file.
    tUser::fSetProfileUser(&fLocal(), task("first"));
    tUser::fSetProfileUser(&fLocal(), task("joined"));
    EXPECT_EQ(fLocal().fProfileLockCount(), 1);
    load();
    EXPECT_EQ(heard, (std::vector<std::string>{"first invalid", "joined invalid"}));
    EXPECT_EQ(fLocal().fProfileRead(), tCloudProfileStore::eRead::cNone);

    // A valid file, read again by a new request for the loaded user.
    const u8 bytes[] = {4, 5, 6};
    ASSERT_TRUE(tCloudProfileStore().fWrite(bytes, 3));
    heard.clear();
    tUser::fSetProfileUser(&fLocal(), task("again"));
    EXPECT_EQ(tUser::fProfileLoadState(), 1);
    load();
    EXPECT_EQ(heard, std::vector<std::string>{"again valid"});
    EXPECT_EQ(fLocal().fProfileRead(), tCloudProfileStore::eRead::cValid);
    std::vector<u8> copy;
    EXPECT_EQ(fLocal().fCopyProfileData(copy), 3u);

    // A damaged file (a flipped bit) is told apart from no file.
    {
        std::fstream file(folder.mFolder + "/profile", std::ios::in | std::ios::out | std::ios::binary);
        file.put(static_cast<char>(4 ^ 0x01));
    }
    heard.clear();
    tUser::fSetProfileUser(&fLocal(), task("damaged"));
    load();
    EXPECT_EQ(heard, std::vector<std::string>{"damaged invalid"});
    EXPECT_EQ(fLocal().fProfileRead(), tCloudProfileStore::eRead::cDamaged);
    EXPECT_EQ(fLocal().fCopyProfileData(copy), 0u);

    // A save's blob becomes the loaded data.
    fLocal().fSetStoredProfileData(bytes, 3);
    EXPECT_EQ(fLocal().fProfileRead(), tCloudProfileStore::eRead::cValid);
    EXPECT_EQ(fLocal().fCopyProfileData(copy), 3u);

    // Replaced before its load ends: the first user's task is dropped, the second's runs.
    heard.clear();
    tRefCounterPtr<tUser> other(new tUser(true));
    tUser::fSetProfileUser(&fLocal(), task("replaced"));
    tUser::fUpdateLocalUsers();
    tUser::fSetProfileUser(other.fGetRawPtr(), task("other"));
    EXPECT_EQ(fLocal().fProfileLockCount(), 0);
    tUser::fUpdateLocalUsers();
    ASSERT_TRUE(fEventually(
        [&]
        {
            tUser::fUpdateLocalUsers();
            return other->fProfileLoaded() && heard.size() == 1;
        }));
    // The replaced user's own read ended too, and told no one.
    ASSERT_TRUE(fEventually([&] { return fLocal().fProfileLoaded(); }));
    tUser::fUpdateLocalUsers();
    EXPECT_EQ(heard, std::vector<std::string>{"other invalid"});
    tUser::fClearProfileUser();
    Platform::Steam::fSetRemoteStorageFolder("");
}

TEST(tCloudProfileStoreFile, CheckByte)
{
    tTempFolder folder;
    Platform::Steam::fSetRemoteStorageFolder(folder.mFolder);
    tCloudProfileStore store;
    std::vector<u8> read = {9};
    EXPECT_FALSE(store.fRead(read));
    EXPECT_EQ(read, std::vector<u8>{9});
    // A one-byte file holds an empty profile.
    ASSERT_TRUE(store.fWrite(nullptr, 0));
    EXPECT_TRUE(store.fRead(read));
    EXPECT_TRUE(read.empty());
    const u8 bytes[] = {0x0F, 0xF0, 0x33};
    ASSERT_TRUE(store.fWrite(bytes, 3));
    EXPECT_EQ(Platform::Steam::fGetFileSize("profile"), 4);
    std::vector<u8> stored;
    ASSERT_TRUE(store.fRead(stored));
    EXPECT_EQ(stored, (std::vector<u8>{0x0F, 0xF0, 0x33}));
    // Any one flipped bit of the four stored bytes, the check byte's included, fails the read.
    for (u32 bit = 0; bit < 32; ++bit)
    {
        ASSERT_TRUE(store.fWrite(bytes, 3));
        {
            std::fstream file(folder.mFolder + "/profile", std::ios::in | std::ios::out | std::ios::binary);
            file.seekg(bit / 8);
            const char byte = static_cast<char>(file.get());
            file.seekp(bit / 8);
            file.put(static_cast<char>(byte ^ (1 << (bit % 8))));
        }
        EXPECT_FALSE(store.fRead(stored)) << "bit " << bit;
    }
    EXPECT_FALSE(Platform::Steam::fFileWrite("../profile", bytes, 3));
    EXPECT_FALSE(Platform::Steam::fFileExists("sub/profile"));
    Platform::Steam::fSetRemoteStorageFolder("");
}

std::set<std::string> fFileNames(const std::string& folder)
{
    std::set<std::string> names;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(folder))
    {
        names.insert(entry.path().filename().string());
    }
    return names;
}

std::string fFileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A write that stops half-way leaves the earlier file whole and nothing beside it; a file larger
// than any profile reads as damaged without being read into memory.
TEST(tCloudProfileStoreFile, AWriteStoppedHalfWayLeavesTheEarlierFile)
{
    tTempFolder folder;
    Platform::Steam::fSetRemoteStorageFolder(folder.mFolder);
    tCloudProfileStore store;
    std::vector<u8> read;
    EXPECT_EQ(store.fReadFile(read), tCloudProfileStore::eRead::cNone);
    const std::vector<u8> first(100, 0x5A);
    ASSERT_TRUE(store.fWrite(first.data(), 100));
    const std::string written = fFileBytes(folder.mFolder + "/profile");

    Platform::Steam::fInjectWriteFailures(1);
    const std::vector<u8> second(100, 0xA5);
    EXPECT_FALSE(store.fWrite(second.data(), 100));
    EXPECT_EQ(fFileBytes(folder.mFolder + "/profile"), written);
    EXPECT_EQ(fFileNames(folder.mFolder), std::set<std::string>{"profile"});
    ASSERT_EQ(store.fReadFile(read), tCloudProfileStore::eRead::cValid);
    EXPECT_EQ(read, first);
    // One injected failure stops one write.
    ASSERT_TRUE(store.fWrite(second.data(), 100));
    ASSERT_EQ(store.fReadFile(read), tCloudProfileStore::eRead::cValid);
    EXPECT_EQ(read, second);

    std::filesystem::resize_file(folder.mFolder + "/profile", tCloudProfileStore::cMaxFileBytes + 1u);
    EXPECT_EQ(store.fReadFile(read), tCloudProfileStore::eRead::cDamaged);
    EXPECT_TRUE(read.empty());
    Platform::Steam::fSetRemoteStorageFolder("");
}

// A refused file is copied byte for byte to the first free aside name, never over another kept
// copy; with every name taken, or nothing to copy, nothing is kept.
TEST(tCloudProfileStoreFile, ARefusedFileIsKeptAsideUnderAFreeName)
{
    tTempFolder folder;
    Platform::Steam::fSetRemoteStorageFolder(folder.mFolder);
    tCloudProfileStore store;
    std::string aside;
    EXPECT_FALSE(store.fKeepAside(aside));
    EXPECT_TRUE(aside.empty());

    std::vector<std::string> names;
    for (u32 copy = 1; copy <= tCloudProfileStore::cAsideNames; ++copy)
    {
        const std::vector<u8> bytes(copy, static_cast<u8>(copy));
        ASSERT_TRUE(store.fWrite(bytes.data(), copy));
        ASSERT_TRUE(store.fKeepAside(aside)) << copy;
        names.push_back(aside);
        EXPECT_EQ(fFileBytes(folder.mFolder + "/" + aside), fFileBytes(folder.mFolder + "/profile"));
    }
    EXPECT_EQ(names.front(), "profile.damaged");
    EXPECT_EQ(names[1], "profile.damaged.2");
    EXPECT_EQ(names.back(), "profile.damaged.9");
    EXPECT_EQ(fFileBytes(folder.mFolder + "/profile.damaged"), std::string(2, 1));

    const std::string kept = fFileBytes(folder.mFolder + "/profile.damaged.9");
    ASSERT_TRUE(store.fWrite(nullptr, 0));
    aside.clear();
    EXPECT_FALSE(store.fKeepAside(aside));
    EXPECT_TRUE(aside.empty());
    EXPECT_EQ(fFileBytes(folder.mFolder + "/profile.damaged.9"), kept);
    EXPECT_EQ(fFileNames(folder.mFolder).size(), 1u + tCloudProfileStore::cAsideNames);
    Platform::Steam::fSetRemoteStorageFolder("");
}
} // namespace
} // namespace Ekr
