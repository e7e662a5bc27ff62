/*
 * Checks a player on its own, without a loaded level: its sound listener, teams, view, user
 * binding, level hooks, bot, name and distance statistics. Much depends on whether a user is
 * bound: the user brings the listener and the view, and rules out both a seat viewport and a bot.
 * Level hooks are called by hand in the order start, spawned, ready, enter gameplay, tick, leave
 * gameplay, end, or as a part of that chain. The listener tests also need a started audio system,
 * and read what reached the sound engine through its test probe.
 */
#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerBot.hpp"

#include "game/flags/GameFlags.hpp"
#include "game/player/stats/SessionStatIds.hpp"
#include "game/player/tPlayerHost.hpp"

#include "engine/audio/tAudioSystem.hpp"
#include "platform/sound/SoundEngine.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace Gav
{
namespace
{
namespace Probe = Platform::Sound::Test;

// An audio zone that applies nothing when it is current again.
class tQuietZone : public Ekr::tAudioZone
{
public:
    void fReenter(Ekr::tAudioListener&) override {}
};

// Gives each test a freshly reset sound engine with a started audio system on top, and resets the
// engine again afterwards, so that no calls or listeners carry over into the next test.
class PlayerListener : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Probe::fReset();
        mAudio = new Ekr::tAudioSystem;
        ASSERT_TRUE(mAudio->fStartup(Ekr::tAudioSettings()));
    }
    void TearDown() override
    {
        // Both the global instance and the fixture's own pointer are released before the sound
        // engine is reset.
        Ekr::tAudioSystem::fInstance().fRelease();
        mAudio.fRelease();
        Probe::fReset();
    }

    Ekr::tAudioSystemPtr mAudio;
};

TEST_F(PlayerListener, APlayersEarJoinsTheListenersWhileItHasAUserAndFollowsItsCamera)
{
    const tPlayerPtr nobody(new tPlayer);
    EXPECT_EQ(mAudio->fListenerCount(), 0u) << "no user, no listener";
    {
        // The player is given the only lasting reference to this user, and the end of the block
        // destroys the player, which must take its listener along.
        const tPlayerPtr local(new tPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(false))));
        EXPECT_EQ(mAudio->fListenerCount(), 1u);
        Ekr::Gfx::tTripod tripod;
        tripod.mEye = Ekr::Math::tVec3f(1.0f, 2.0f, 3.0f);
        tripod.mLookAt = Ekr::Math::tVec3f(5.0f, 2.0f, 3.0f);
        local->fCamera().fSet(Ekr::Gfx::tLens(), tripod);
        // The tick carries the camera's placement to the sound engine; setting the camera is not
        // yet checked to do so.
        local->fOnTick(1.0f / 60.0f);
        // Looking along +x with +y up, from (1, 2, 3); the sound engine's x runs the other way.
        Platform::Sound::tListenerPosition heard;
        ASSERT_TRUE(Probe::fListenerPosition(0, heard));
        // Front, top and position in turn. From (1, 2, 3) to (5, 2, 3) the direction is (4, 0, 0),
        // of unit length (1, 0, 0); with x mirrored the front becomes (-1, 0, 0) and the position
        // (-1, 2, 3), while the top stays (0, 1, 0).
        const float expected[9] = {-1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, -1.0f, 2.0f, 3.0f};
        const float got[9] = {heard.mFront.mX,    heard.mFront.mY,    heard.mFront.mZ,
                              heard.mTop.mX,      heard.mTop.mY,      heard.mTop.mZ,
                              heard.mPosition.mX, heard.mPosition.mY, heard.mPosition.mZ};
        for (int i = 0; i < 9; ++i)
        {
            EXPECT_NEAR(got[i], expected[i], 1e-6f) << i;
        }

        // A new level starts outside every audio zone.
        local->fAudioListener().fPushAudioZone(new tQuietZone);
        local->fResetForLevel();
        EXPECT_EQ(local->fAudioListener().fZones().fCount(), 0u);
    }
    EXPECT_EQ(mAudio->fListenerCount(), 0u) << "gone with its player";

    // The player's own sound source is heard by its user's listener only while the user has a
    // viewport.
    const Ekr::tRefCounterPtr<Ekr::Gfx::tViewport> viewport(new Ekr::Gfx::tViewport(0, nullptr));
    const Ekr::tRefCounterPtr<Ekr::tUser> user(new Ekr::tUser(false));
    // Created while the user still has no viewport, so the player has a sound source that nobody
    // hears.
    const tPlayerPtr withoutViewport(new tPlayer(user));
    ASSERT_NE(withoutViewport->fAudioSource(), nullptr);
    EXPECT_EQ(Probe::fActiveListeners(withoutViewport->fAudioSource()->fGameObjectId()), 0u);
    user->fSetViewport(nullptr, viewport.fGetRawPtr());
    // The level's start follows the change of viewport, and the count is read only after both.
    withoutViewport->fOnLevelStart();
    EXPECT_EQ(Probe::fActiveListeners(withoutViewport->fAudioSource()->fGameObjectId()), 1u);

    // Forgets the position calls made by the local player's tick above, so that the count below
    // covers just the tick of the player without a user.
    Probe::fClearCalls();
    nobody->fOnTick(1.0f / 60.0f);
    EXPECT_EQ(Probe::fCallCount(Probe::eCall::cSetListenerPosition), 0u) << "only local players listen";
}

TEST(Player, EnemyTeams)
{
    // Pairs of a team and its expected enemy. Teams 0 and 1 oppose each other; other numbers, such
    // as 7 or -1, give 2, and so does 2 itself.
    const Ekr::s32 cases[][2] = {{0, 1}, {1, 0}, {2, 2}, {7, 2}, {-1, 2}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(tPlayer::fEnemyTeam(c[0]), c[1]) << c[0];
    }
    const tPlayerPtr player(new tPlayer);
    player->fSetTeam(1);
    EXPECT_EQ(player->fEnemyTeamOf(), 0);
    EXPECT_TRUE(player->fIsEnemyTeam(0));
    EXPECT_FALSE(player->fIsEnemyTeam(1));
}

// Team 2 is neither of the two opposing sides, so the enemy of a new player is 2 as well. Both ids
// start at -1, while the local user index is 0 even without a user.
TEST(Player, ANewPlayerWithoutAUserHasDefaultsAndNoView)
{
    const tPlayerPtr player(new tPlayer);
    EXPECT_EQ(player->fMoney(), 0);
    EXPECT_EQ(player->fTeam(), 2);
    EXPECT_EQ(player->fEnemyTeamOf(), 2);
    EXPECT_EQ(player->fPlayerId(), -1);
    EXPECT_EQ(player->fNetSlotIndex(), -1);
    EXPECT_EQ(player->fStats().fPlayer(), player.fGetRawPtr());
    EXPECT_FALSE(player->fIsLocalUser());
    // Empty means no view at all; a player whose user merely lacks a viewport reports "viewport0"
    // instead.
    EXPECT_EQ(player->fHudLayerName(), "");
    EXPECT_EQ(player->fLocalUserIndex(), 0);
    for (const Ekr::Math::tRect& rect : {player->fComputeViewportRect(), player->fComputeViewportSafeRect()})
    {
        EXPECT_EQ(rect.mTop, 0.0f);
        EXPECT_EQ(rect.mLeft, 0.0f);
        EXPECT_EQ(rect.mBottom, 0.0f);
        EXPECT_EQ(rect.mRight, 0.0f);
    }
    const tPlayerViewInfo view = player->fViewInfo(nullptr);
    EXPECT_EQ(view.mCamera, nullptr);
    EXPECT_EQ(view.mUser, nullptr);
    EXPECT_EQ(view.mFocus.x, 0.0f);
    EXPECT_EQ(view.mFocus.y, 0.0f);
    EXPECT_EQ(view.mFocus.z, 0.0f);
    EXPECT_EQ(view.mIsCurrentUnit, 0u);
    std::ostringstream text;
    player->fDebugPrint(text);
    EXPECT_EQ(text.str(), " Team: 2 Country: GERMAN_EMPIRE") << "a player without a hero";
}

// The viewport a seat is given (the bot's, in a run nobody plays) is the view of a player
// without a user, in the virtual 1280 x 720 screen; a player with a user keeps its user's view.
TEST(Player, ASeatsViewportIsTheViewOfAPlayerWithoutAUserOnly)
{
    const Ekr::tRefCounterPtr<Ekr::Gfx::tViewport> viewport(new Ekr::Gfx::tViewport(1, nullptr));
    Ekr::Math::tRect half;
    // The rectangle is in fractions of the screen. Its right half runs from 0.5 * 1280 = 640 to 1
    // * 1280 = 1280 across and from 0 to 1 * 720 = 720 down; mTop keeps its default of 0.
    half.mLeft = 0.5f;
    half.mRight = 1.0f;
    half.mBottom = 1.0f;
    viewport->fSetRect(half);
    const tPlayerPtr seat(new tPlayer);
    seat->fSetSeatViewport(nullptr, viewport.fGetRawPtr());
    EXPECT_EQ(seat->fSeatViewport(), viewport.fGetRawPtr());
    EXPECT_TRUE(seat->fHasLocalView());
    EXPECT_EQ(seat->fHudLayerName(), "viewport1");
    const Ekr::Math::tRect rect = seat->fComputeViewportRect();
    EXPECT_EQ(rect.mLeft, 640.0f);
    EXPECT_EQ(rect.mRight, 1280.0f);
    EXPECT_EQ(rect.mTop, 0.0f);
    EXPECT_EQ(rect.mBottom, 720.0f);
    EXPECT_EQ(seat->fComputeScissorRect().mRight, 0.0f) << "no screen to measure in pixels";
    // A null viewport takes the seat's view away again, and the layer name goes back to empty.
    seat->fSetSeatViewport(nullptr, nullptr);
    EXPECT_FALSE(seat->fHasLocalView());
    EXPECT_EQ(seat->fHudLayerName(), "");

    const Ekr::tRefCounterPtr<Ekr::tUser> user(new Ekr::tUser(false));
    const tPlayerPtr player(new tPlayer(user));
    // With a user bound the seat viewport is not taken: the getter stays null and the view
    // rectangle stays empty, although the same viewport worked for the seat above.
    player->fSetSeatViewport(nullptr, viewport.fGetRawPtr());
    EXPECT_EQ(player->fSeatViewport(), nullptr);
    EXPECT_EQ(player->fHudLayerName(), "viewport0") << "its user's, which has none";
    EXPECT_EQ(player->fComputeViewportRect().mRight, 0.0f);
}

// Setting the user that is already bound is no shortcut. The player goes through the whole
// unbinding and binding, so the count ends at 1 again, but the money, the statistics and the
// control data's connections are reset on the way.
TEST(Player, BindingTheSameUserAgainUnbindsAndRebinds)
{
    const Ekr::tRefCounterPtr<Ekr::tUser> user(new Ekr::tUser(false));
    const tPlayerPtr player(new tPlayer(user));
    EXPECT_EQ(user->fBoundPlayerCount(), 1);
    EXPECT_EQ(player->fHudLayerName(), "viewport0");
    // A sum other than 0, so that the reset shows.
    player->fAddInGameMoney(40);
    // Holding the old statistics keeps their memory in use, so the new object cannot land on the
    // same address and the comparison below stays meaningful.
    const tGameSessionStatsPtr before(&player->fStats());
    // The control data's six delegates leave whatever they listened to, and its notification
    // words are cleared (no online service exists yet to connect them again).
    tPlayerControlData& control = player->fControlData();
    Ekr::tCallbackEvent<Ekr::tUser*> service;
    // Every delegate is connected to one event first; without that the counts of 0 below would
    // prove nothing.
    service.fConnect(&control.mStorageStateDelegate);
    for (tPlayerControlData::tUserListener& delegate : control.mServiceDelegates)
    {
        service.fConnect(&delegate);
    }
    control.mNotificationWords[0] = control.mNotificationWords[1] = 1;
    player->fSetUser(user.fGetRawPtr());
    EXPECT_EQ(control.mStorageStateDelegate.mEvents.fCount(), 0u);
    for (const tPlayerControlData::tUserListener& delegate : control.mServiceDelegates)
    {
        EXPECT_EQ(delegate.mEvents.fCount(), 0u);
    }
    EXPECT_EQ(control.mNotificationWords[0] + control.mNotificationWords[1], 0u);
    EXPECT_EQ(user->fBoundPlayerCount(), 1) << "unbound, then bound again";
    EXPECT_EQ(player->fUserPtr(), user.fGetRawPtr());
    EXPECT_EQ(player->fMoney(), 0) << "reset for a level";
    EXPECT_NE(&player->fStats(), before.fGetRawPtr());

    player->fSetUser(nullptr);
    EXPECT_EQ(user->fBoundPlayerCount(), 0);
    EXPECT_EQ(player->fUserPtr(), nullptr);
    {
        // The block ends the player while the user lives on, which shows that the destructor gives
        // the binding back.
        const tPlayerPtr bound(new tPlayer(user));
        EXPECT_EQ(user->fBoundPlayerCount(), 1);
    }
    EXPECT_EQ(user->fBoundPlayerCount(), 0) << "a player that goes unbinds";
}

// Records every change with its value, in order.
class tStatLog : public Ekr::tStatTable::tListener
{
public:
    void fOnStatChanged(const Ekr::tStatTable::tChange& change) override { mChanges.push_back(change); }
    // Copies of the changes, kept so that both their number and their order can be checked after
    // the call.
    std::vector<Ekr::tStatTable::tChange> mChanges;
};

TEST(Player, LevelHooksRunInTheirOrderAndTheSpawnZeroesTheLossCounts)
{
    const tPlayerPtr player(new tPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(false))));
    player->fAddInGameMoney(10);
    player->fOnLevelStart();
    EXPECT_EQ(player->fMoney(), 0);
    EXPECT_FALSE(player->fInGameplay());

    tStatLog log;
    // Added after fOnLevelStart, so that the log holds only what the spawn changes.
    player->fStats().fAddListener(&log);
    // Keeps this statistics object alive past fOnLevelEnd, both for the address comparison and for
    // removing the listener at the end.
    const tGameSessionStatsPtr spawned(&player->fStats());
    player->fOnLevelSpawned();
    const Ekr::tStringPtr expected[] = {SessionStatIds::fTurretsLost(), SessionStatIds::fWaveUnitsLost(),
                                        SessionStatIds::fTurretsDestroyed(),
                                        SessionStatIds::fWaveUnitsDestroyed()};
    // Fatal on a mismatch, since the loop below indexes four entries. The spawn must make these
    // four changes and no others.
    ASSERT_EQ(log.mChanges.size(), 4u);
    for (Ekr::u32 i = 0; i < 4; ++i)
    {
        EXPECT_EQ(log.mChanges[i].mKey, expected[i]);
        // A plain set to 0 rather than an addition: it also creates the entry, so fHasStat is true
        // although the value is 0.
        EXPECT_EQ(log.mChanges[i].mKind, Ekr::tStatTable::cUpdateSet);
        EXPECT_EQ(log.mChanges[i].mNew, 0.0f);
        EXPECT_TRUE(player->fStats().fHasStat(expected[i]));
    }
    player->fOnLevelReady();
    player->fOnEnterGameplay();
    EXPECT_TRUE(player->fInGameplay());
    player->fTick(1.0f / 60.0f);
    player->fOnLeaveGameplay();
    player->fOnLevelEnd();
    EXPECT_FALSE(player->fInGameplay());
    EXPECT_NE(&player->fStats(), spawned.fGetRawPtr()) << "the level's end replaces the statistics";
    // Taken off the object it was added to, not the player's new statistics, before the log goes
    // out of scope.
    spawned->fRemoveListener(&log);
}

// A player that wants a bot gets one at the spawn only without a user; the bot ticks with the
// player in gameplay, adds nothing to its debug print and goes at the level's end or when a user binds.
TEST(Player, OnlyAPlayerWithoutAUserGetsTheBotItWants)
{
    const tPlayerPtr remote(new tPlayer);
    // The level's spawn forgets the last level's hero; a hero without a bot is only kept.
    const Ekr::tRefCounterPtr<Ekr::tEntity> hero(new Ekr::tEntity);
    // Set before the spawn, so that the null check after it shows the spawn clearing the hero.
    remote->fSetHeroUnit(hero.fGetRawPtr());
    EXPECT_EQ(remote->fHeroUnit(), hero.fGetRawPtr());
    remote->fOnLevelSpawned();
    EXPECT_EQ(remote->fHeroUnit(), nullptr);
    EXPECT_EQ(remote->fPlayerBot(), nullptr) << "not wanted";
    // The wish alone creates nothing; the bot appears at the next spawn.
    remote->fSetWantsBot(true);
    remote->fOnLevelSpawned();
    ASSERT_NE(remote->fPlayerBot(), nullptr);
    EXPECT_EQ(&remote->fPlayerBot()->fPlayer(), remote.fGetRawPtr());
    // The player ticks but does not pass the tick on, so the bot's count stays 0 until gameplay is
    // entered.
    remote->fTick(0.1f);
    EXPECT_EQ(remote->fPlayerBot()->fTicks(), 0u) << "the bot plays only in gameplay";
    remote->fOnEnterGameplay();
    remote->fTick(0.1f);
    EXPECT_EQ(remote->fPlayerBot()->fTicks(), 1u);
    remote->fOnLeaveGameplay();
    std::ostringstream text;
    remote->fDebugPrint(text);
    EXPECT_EQ(text.str(), " Team: 2 Country: GERMAN_EMPIRE");
    remote->fOnLevelEnd();
    EXPECT_EQ(remote->fPlayerBot(), nullptr);

    // The wish outlives the level's end, so a new spawn creates a bot without fSetWantsBot being
    // called again.
    remote->fOnLevelSpawned();
    ASSERT_NE(remote->fPlayerBot(), nullptr);
    const Ekr::tRefCounterPtr<Ekr::tUser> user(new Ekr::tUser(false));
    remote->fSetUser(user.fGetRawPtr());
    EXPECT_EQ(remote->fPlayerBot(), nullptr) << "a user or a bot, never both";
    // The bot is still wanted here, but the bound user keeps the spawn from creating one.
    remote->fOnLevelSpawned();
    EXPECT_EQ(remote->fPlayerBot(), nullptr);
}

// The display name follows a signed-in user and stays when the user is not signed in.
TEST(Player, TheDisplayNameComesFromASignedInUser)
{
    Ekr::tUserInfo info;
    info.mIsLocal = 1;
    // An offline sign-in is enough for the name to be taken.
    info.mSignInState = Ekr::SIGN_IN_OFFLINE;
    info.mName = Ekr::tLocalizedString::fFromCString("Alma");
    const Ekr::tRefCounterPtr<Ekr::tUser> alma(new Ekr::tUser(info));
    // The same info is changed and used again for a second user, which has a name but is not
    // signed in.
    info.mSignInState = Ekr::SIGN_IN_NONE;
    info.mName = Ekr::tLocalizedString::fFromCString("Nobody");
    const Ekr::tRefCounterPtr<Ekr::tUser> out(new Ekr::tUser(info));

    const tPlayerPtr player(new tPlayer(alma));
    EXPECT_EQ(player->fName(), Ekr::tStringPtr("Alma"));
    player->fSetUser(out.fGetRawPtr());
    // The new user's "Nobody" is ignored and the earlier name is kept, not cleared.
    EXPECT_EQ(player->fName(), Ekr::tStringPtr("Alma")) << "not signed in";
}

// The distance is the length of the velocity times the elapsed time. The length of (3, 0, 4) is 5,
// so the vehicle adds 5 * 2 = 10 and the hero 5 * 0.5 = 2.5, each to its own statistic.
TEST(Player, OnlyHeroesAndVehiclesCountTheirDistance)
{
    const tPlayerPtr player(new tPlayer);
    const Ekr::Math::tVec3f velocity(3.0f, 0.0f, 4.0f);
    // The turret and the infantry come first, while both statistics are still 0, so that anything
    // they added would show.
    player->fCountDistanceTraveled(UNIT_TYPE_TURRET, velocity, 2.0f);
    player->fCountDistanceTraveled(UNIT_TYPE_INFANTRY, velocity, 2.0f);
    EXPECT_EQ(player->fStats().fStat(SessionStatIds::fDistanceTraveledHero()), 0.0f);
    EXPECT_EQ(player->fStats().fStat(SessionStatIds::fDistanceTraveledVehicle()), 0.0f);
    player->fCountDistanceTraveled(UNIT_TYPE_VEHICLE, velocity, 2.0f);
    player->fCountDistanceTraveled(UNIT_TYPE_HERO, velocity, 0.5f);
    EXPECT_EQ(player->fStats().fStat(SessionStatIds::fDistanceTraveledVehicle()), 10.0f);
    EXPECT_EQ(player->fStats().fStat(SessionStatIds::fDistanceTraveledHero()), 2.5f);
}
} // namespace
} // namespace Gav
