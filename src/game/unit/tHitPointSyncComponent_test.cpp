/*
 * Checks that the network fields of a damage record survive a trip between two machines and find
 * the right links again. Hits are turned into records, written to a binary stream, read back, and
 * rebuilt into hits by tHitPointSyncComponent's two static functions. One fake services object
 * plays both machines in turn: its callbacks look at a shared player list, which is swapped
 * between sending and receiving. The order therefore matters, since records have to be filled
 * before the swap and rebuilt after it.
 */
#include "game/unit/tHitPointSyncComponent.hpp"

#include "game/flags/GameFlags.hpp"
#include "game/player/tPlayer.hpp"
#include "game/unit/tFakeUnitServices_test.hpp"

#include "engine/base/files/tBinaryStream.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/user/tUser.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace Gav
{
namespace
{
using Ekr::tBinaryStream;
using Ekr::u8;

// A hit with no attacker, team or weapon set, so a case sets just the links it is about. Only x
// and the damage type vary; y and z are fixed.
tHitRecord fAttackerHitAt(Ekr::f32 x, Ekr::s32 damageType = 0)
{
    tHitRecord hit;
    hit.mPosition = {x, 2.0f, 3.0f};
    hit.mDamageType = damageType;
    return hit;
}

// Two machines' players: the attacker plays at index 1 and slot 5 here, at index 0 there; each
// machine has its own hero object for it. The hit's team travels with it, so that a kill the
// record makes on the other machine pays the team it paid here.
TEST(NetDamageRecords, AttackerSlotHeroFlagWeaponRowAndTeamTravelAndFindTheirLinksAgain)
{
    tFakeUnitServices units;
    // The entity passed in is owned by the test's own pointers, which keep the heroes alive until
    // the test ends.
    const auto fPlayerIn = [](Ekr::s32 slot, Ekr::tEntity* hero)
    {
        tPlayerPtr player(new tPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(Ekr::tUserInfo()))));
        player->mNetSlotIndex = slot;
        player->fSetHeroUnit(hero);
        return player;
    };
    const Ekr::tRefCounterPtr<Ekr::tEntity> hero(new Ekr::tEntity());
    const Ekr::tRefCounterPtr<Ekr::tEntity> other(new Ekr::tEntity());
    const Ekr::tRefCounterPtr<Ekr::tEntity> heroThere(new Ekr::tEntity());
    // The slot 5 player sits at index 1 behind a slot 2 player, so index and slot differ and a
    // mix-up of the two would fail the checks.
    std::vector<tPlayerPtr> players = {fPlayerIn(2, nullptr), fPlayerIn(5, hero.fGetRawPtr())};
    // The callbacks capture the list by reference, so assigning a new list later changes what
    // every one of them answers.
    units.mPlayerCount = [&players]() { return static_cast<Ekr::u32>(players.size()); };
    units.mPlayerAt = [&players](Ekr::s32 i)
    { return i >= 0 && static_cast<std::size_t>(i) < players.size() ? players[static_cast<std::size_t>(i)].fGetRawPtr() : nullptr; };
    units.mPlayerBySlot = [&players](Ekr::s32 slot) -> tPlayer*
    {
        for (const tPlayerPtr& player : players)
        {
            if (player->fNetSlotIndex() == slot)
            {
                return player.fGetRawPtr();
            }
        }
        return nullptr;
    };

    tWeaponDescPtr weapon = tWeaponDesc::fCreate();
    weapon->mRowIndex = 7;
    tHitRecord byHero = fAttackerHitAt(1.0f, 2);
    byHero.mSource.mAttackerPlayer = 1;
    byHero.mSource.mTeam = TEAM_0;
    byHero.mSource.mAttacker.fReset(hero.fGetRawPtr());
    byHero.mWeapon = weapon;
    // Copied from the hero's hit, so it keeps player index 1 and is still credited to slot 5. Only
    // the attacking entity differs, which must clear the hero flag.
    tHitRecord byOther = byHero;
    byOther.mSource.mAttacker.fReset(other.fGetRawPtr());
    byOther.mWeapon = nullptr;
    byOther.mSource.mTeam = TEAM_1;
    tHitRecord byNobody = fAttackerHitAt(1.0f);
    tHitRecord byNeutral = fAttackerHitAt(1.0f);
    // Unlike the hit above, this one names its team as neutral. The two travel differently, as 2
    // and 0xff, yet both come back as TEAM_NONE.
    byNeutral.mSource.mTeam = TEAM_NONE;

    struct tCase
    {
        const char* mName;
        const tHitRecord* mHit;
        u8 mSlot;
        u8 mHero;
        Ekr::u16 mWeapon;
        u8 mTeam;
    };
    const tCase cases[] = {
        {"the hero with a weapon", &byHero, 5, 1, 7, 0},
        {"another unit of the player, no weapon", &byOther, 5, 0, 0xffff, 1},
        {"no player and no team", &byNobody, 0xff, 0, 0xffff, 0xff},
        {"a neutral hit", &byNeutral, 0xff, 0, 0xffff, 2},
    };
    std::vector<tNetDamageRecord> sent;
    for (const tCase& c : cases)
    {
        // fFrom supplies the team, while slot, hero flag and weapon row come from fFillNetFields;
        // both calls are needed before the record is complete.
        tNetDamageRecord record = tNetDamageRecord::fFrom(*c.mHit);
        tHitPointSyncComponent::fFillNetFields(record, *c.mHit);
        EXPECT_EQ(record.mAttackerSlot, c.mSlot) << c.mName;
        EXPECT_EQ(record.mAttackerIsHero, c.mHero) << c.mName;
        EXPECT_EQ(record.mWeaponIndex, c.mWeapon) << c.mName;
        EXPECT_EQ(record.mAttackerTeam, c.mTeam) << c.mName;
        sent.push_back(record);
    }

    // The other machine: slot 5 is its player 0, with its own hero; it has no weapons table.
    players = {fPlayerIn(5, heroThere.fGetRawPtr())};
    tBinaryStream out;
    tArchiveWriter writer(out);
    ASSERT_TRUE(fWriteCountedArray(writer, sent));
    tBinaryStream in(out.fBuffer().fBegin(), out.fBuffer().fCount());
    tArchiveReader reader(in);
    std::vector<tNetDamageRecord> read;
    ASSERT_TRUE(fReadCountedArray(reader, read));
    // Stops the test here on a short read, because the records are indexed directly below.
    ASSERT_EQ(read.size(), 4u);
    const tHitRecord fromHero = tHitPointSyncComponent::fRebuildHit(read[0]);
    // The sender had this player at index 1. Slot 5 is what travelled, and it resolves to index 0
    // in the new list.
    EXPECT_EQ(fromHero.mSource.mAttackerPlayer, 0);
    EXPECT_EQ(fromHero.mSource.mAttacker.fGet(), heroThere.fGetRawPtr());
    EXPECT_EQ(fromHero.mSource.mRemote, 1);
    EXPECT_EQ(fromHero.mSource.mTeam, TEAM_0);
    const tHitRecord fromOther = tHitPointSyncComponent::fRebuildHit(read[1]);
    EXPECT_EQ(fromOther.mSource.mAttackerPlayer, 0);
    // A unit that is not the hero has no identity in the record, so the player is still credited
    // but the attacker link stays empty.
    EXPECT_EQ(fromOther.mSource.mAttacker.fGet(), nullptr);
    EXPECT_EQ(fromOther.mSource.mTeam, TEAM_1);
    const tHitRecord fromNobody = tHitPointSyncComponent::fRebuildHit(read[2]);
    EXPECT_EQ(fromNobody.mSource.mAttackerPlayer, -1);
    // A record naming no team hits every team, as does a neutral one.
    EXPECT_EQ(fromNobody.mSource.mTeam, TEAM_NONE);
    EXPECT_EQ(tHitPointSyncComponent::fRebuildHit(read[3]).mSource.mTeam, TEAM_NONE);
    // A slot no player holds here, or a row past the weapons table, leaves that link empty.
    tNetDamageRecord stranger = read[0];
    stranger.mAttackerSlot = 9;
    // One below 0xffff, the value for no weapon, so the row is really looked up instead of being
    // skipped.
    stranger.mWeaponIndex = 0xfffe;
    // Neither a known team nor the 0xff marker; it must fall back to TEAM_NONE and not be cast
    // straight into the hit.
    stranger.mAttackerTeam = 3;
    EXPECT_FALSE(tHitPointSyncComponent::fRebuildHit(stranger).mWeapon) << "a row this machine does not have";
    EXPECT_EQ(tHitPointSyncComponent::fRebuildHit(stranger).mSource.mAttackerPlayer, -1);
    EXPECT_EQ(tHitPointSyncComponent::fRebuildHit(stranger).mSource.mAttacker.fGet(), nullptr);
    EXPECT_EQ(tHitPointSyncComponent::fRebuildHit(stranger).mSource.mTeam, TEAM_NONE)
        << "a team the game lacks";
}
} // namespace
} // namespace Gav
