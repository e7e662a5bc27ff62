// Gamer pictures on a platform without a picture source: the table's names, profile requests
// batched per local user, and pictures that never become available.

#include "engine/ui/tGamerPicture.hpp"

#include <gtest/gtest.h>

#include <set>

namespace Ekr
{
namespace
{
TEST(GamerPictureTable, OneEntryPerPlayerAndSizeNamedByCountAndSize)
{
    tGamerPictureTable table;
    tStringPtr large;
    table.fAddRequest(large, 0, 0x1100000000000001ull, 0);
    EXPECT_EQ(large.fView(), "gamerpic_00");
    tStringPtr again;
    table.fAddRequest(again, 0, 0x1100000000000001ull, 0);
    EXPECT_EQ(again, large);
    EXPECT_EQ(table.fCount(), 1u);
    tStringPtr small;
    table.fAddRequest(small, 0, 0x1100000000000001ull, 1);
    // The first digit is the size flag and the second the number of entries made before: a small
    // picture after one entry gives 11, and the large one added third below gives 02.
    EXPECT_EQ(small.fView(), "gamerpic_11");
    EXPECT_EQ(table.fCount(), 2u);

    // Nothing ever answers the profile read: the entry has no picture, now or after polling.
    const tGamerPictureEntry* const entry = table.fFind(small);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->mSmall, 1);
    Gfx::tTextureReference texture;
    f32 size = 0.0f;
    EXPECT_FALSE(entry->fGetTexture(texture, size));
    EXPECT_FALSE(entry->fIsReady());
    // The entry numbered 1 is small and so named 11; the same number with the large flag names
    // nothing.
    EXPECT_EQ(table.fFind(tStringPtr("gamerpic_01")), nullptr);

    // An entry made from an empty texture has nothing to show either.
    tStringPtr given;
    table.fAddTexture(given, 7, Gfx::tTextureReference(), 0);
    EXPECT_EQ(given.fView(), "gamerpic_02");
    EXPECT_FALSE(table.fFind(given)->fIsReady());
}

TEST(GamerPicture, APictureWithoutAKeyHasNoTextureAndKeysCountTheirUses)
{
    tGamerPicture picture;
    Gfx::tTextureReference texture;
    f32 size = 0.0f;
    EXPECT_FALSE(picture.fGetTexture(texture, size));

    tGamerPictureKey key;
    key.mType = 1;
    key.mData = {1, 2, 3, 4, 5, 6, 7, 8};
    picture.fSet(key, 1);
    tGamerPictureCache& cache = tGamerPictureCache::fInstance();
    const tGamerPictureCacheEntry* const entry = cache.fFind(picture);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->mUseCount, 1);
    // Setting an equal key must leave the count alone, or the single fClear below could not bring
    // it back to 0.
    picture.fSet(key, 1);
    EXPECT_EQ(entry->mUseCount, 1) << "the same key again takes no second use";
    {
        // The copy counts as a user of its own and gives its use back when the block ends.
        const tGamerPicture copy(picture);
        EXPECT_EQ(entry->mUseCount, 2);
    }
    EXPECT_EQ(entry->mUseCount, 1);
    EXPECT_FALSE(picture.fGetTexture(texture, size)) << "requested, never loaded";
    EXPECT_FALSE(picture.fIsLoaded());

    // The large picture of the same key is another entry.
    tGamerPicture large;
    large.fSet(key, 0);
    EXPECT_NE(cache.fFind(large), entry);
    picture.fClear();
    large.fClear();
    // At 0 uses the entry is still in the cache and can be read; after fUpdate the pointer must
    // not be used again. The cache is shared by the process, so the count of 0 also needs every
    // other user to have let go.
    EXPECT_EQ(entry->mUseCount, 0);
    cache.fUpdate();
    EXPECT_EQ(cache.fCount(), 0u) << "unused entries go at the update";
}

TEST(ProfileRequestManager, OneRequestPerPlayerAndFifteenPlayersABatch)
{
    tProfileRequestManager& manager = tProfileRequestManager::fInstance();
    constexpr u32 cUser = 3;
    // The manager is shared by the process, so the batches already in this row are the baseline
    // and the test checks only the growth.
    const std::size_t batches = manager.fRow(cUser).mBatches.size();
    tRefCounterPtr<tProfileRequest> first;
    tRefCounterPtr<tProfileRequest> again;
    manager.fGetOrCreate(cUser, 1000, first);
    manager.fGetOrCreate(cUser, 1000, again);
    EXPECT_EQ(first, again);
    std::vector<tRefCounterPtr<tProfileRequest>> requests;
    // Fifteen more ids, 1001 to 1015. Element i holds id 1001 + i, so element 13 is player 1014
    // and element 14 is player 1015.
    for (u64 id = 1001; id < 1016; ++id)
    {
        requests.emplace_back();
        manager.fGetOrCreate(cUser, id, requests.back());
    }
    // Ids 1000 to 1014 fill one batch; 1015, the 16th, starts the next.
    EXPECT_EQ(requests[13]->mBatch, first->mBatch);
    EXPECT_NE(requests[14]->mBatch, first->mBatch);
    EXPECT_EQ(first->mBatch->mIds.size(), 15u);
    EXPECT_EQ(first->mBatch->mState, 1);
    EXPECT_EQ(manager.fRow(cUser).mBatches.size(), batches + 2);

    // Clearing the user takes the first batch from state 1 to 0, while the requests held here keep
    // their batches reachable. After the user is marked changed, the second batch is in state 1.
    manager.fClearUser(cUser);
    EXPECT_EQ(first->mBatch->mState, 0);
    manager.fMarkUserChanged(cUser);
    EXPECT_EQ(requests[14]->mBatch->mState, 1);
    tRefCounterPtr<tProfileRequest> none;
    // Local users run from 0 to 3, so 4 is one past the end and the pointer stays empty.
    manager.fGetOrCreate(4, 1000, none);
    EXPECT_FALSE(none) << "there are four local users";
}

TEST(GamerPictureRequest, ARequestNeverReceivesAKeyHere)
{
    tGamerPictureRequest request;
    request.fRequest(1, 77, 1);
    EXPECT_TRUE(request.fHasRequest());
    request.fPoll();
    // Polling leaves the key type at -1, the mark of a picture without a key.
    EXPECT_EQ(request.fPicture().fKey().mType, -1);
    request.fCancel();
    EXPECT_FALSE(request.fHasRequest());
}
} // namespace
} // namespace Ekr
