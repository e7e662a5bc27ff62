/*
 * Counts the users of each picture image, groups profile requests into batches per local user, and
 * gives pictures names that movies can look up. A request obtains a player's key through
 * tProfileRequestManager, and fPoll hands that key to a tGamerPicture, which then holds one use in
 * tGamerPictureCache. A texture comes out once the cache entry is in state 2, or at once for table
 * entries that were given one. The cache, the manager and the table are single shared instances
 * without locks.
 */
#include "engine/ui/tGamerPicture.hpp"

#include "engine/base/containers/MurmurHash2.hpp"
#include "engine/base/core/tNeverDestroyed.hpp"

#include <string>

namespace Ekr
{
// tGamerPicture -----------------------------------------------------------------------------------
tGamerPicture::tGamerPicture(const tGamerPicture& other) : mSmall(other.mSmall), mKey(other.mKey)
{
    // The copy needs a use of its own, because its destructor gives one back through fClear. Size
    // and key must be set by now, as fAddUse reads them from this object.
    if (mKey.mType != -1)
    {
        tGamerPictureCache::fInstance().fAddUse(*this);
    }
}

tGamerPicture& tGamerPicture::operator=(const tGamerPicture& other)
{
    // Without this test a self-assignment would clear the key before copying it.
    if (this != &other)
    {
        fClear();
        mSmall = other.mSmall;
        mKey = other.mKey;
        if (mKey.mType != -1)
        {
            tGamerPictureCache::fInstance().fAddUse(*this);
        }
    }
    return *this;
}

void tGamerPicture::fSet(const tGamerPictureKey& key, s32 small)
{
    if (key == mKey && small == mSmall)
    {
        return;
    }
    // Gives back the use of the old key while mKey and mSmall still name it. The old entry stays
    // in the cache even at 0 uses, until fUpdate drops it.
    fClear();
    mKey = key;
    mSmall = small;
    if (mKey.mType != -1)
    {
        tGamerPictureCache::fInstance().fAddUse(*this);
    }
}

void tGamerPicture::fClear()
{
    if (mKey.mType == -1)
    {
        return;
    }
    // Must come before the key is reset, since the cache finds the entry by it. Type -1 then marks
    // that no use is held, so a second fClear does nothing.
    tGamerPictureCache::fInstance().fRemoveUse(*this);
    mKey.mType = -1;
    mKey.mData.clear();
}

bool tGamerPicture::fGetTexture(Gfx::tTextureReference& texture, f32& size) const
{
    if (mKey.mType == -1 || !tGamerPictureCache::fInstance().fGetTexture(*this, texture))
    {
        return false;
    }
    size = fGamerPictureSize(mSmall);
    return true;
}

bool tGamerPicture::fIsLoaded() const
{
    return mKey.mType != -1 && tGamerPictureCache::fInstance().fIsLoaded(*this);
}

// tGamerPictureCache ------------------------------------------------------------------------------
std::size_t tGamerPictureCache::tKeyHash::operator()(const tKey& key) const noexcept
{
    const u32 hash =
        fMurmurHash2Mod(key.mKey.mData.data(), static_cast<u32>(key.mKey.mData.size()), 0xFFFFFFFFu);
    // Must agree with tKey's equality, which treats small as a flag: 1 and 2 hash alike, while 0
    // flips the lowest bit. The key's type is left out of the hash, so equal bytes of different
    // types collide and equality tells them apart.
    return key.mSmall == 0 ? hash ^ 1u : hash;
}

tGamerPictureCache& tGamerPictureCache::fInstance()
{
    static tNeverDestroyed<tGamerPictureCache> cache;
    return cache.fGet();
}

void tGamerPictureCache::fAddUse(const tGamerPicture& picture)
{
    // Indexing the map adds a null pointer for a new key, which is filled in below. An entry that
    // had dropped to 0 uses but is still in the map is taken up again with its state and texture.
    tRefCounterPtr<tGamerPictureCacheEntry>& entry = mEntries[fKeyOf(picture)];
    if (!entry)
    {
        entry = new tGamerPictureCacheEntry;
        entry->mKeyData = picture.fKey().mData;
    }
    ++entry->mUseCount;
}

void tGamerPictureCache::fRemoveUse(const tGamerPicture& picture)
{
    const auto found = mEntries.find(fKeyOf(picture));
    if (found != mEntries.end())
    {
        --found->second->mUseCount;
    }
}

const tGamerPictureCacheEntry* tGamerPictureCache::fFind(const tGamerPicture& picture) const
{
    const auto found = mEntries.find(fKeyOf(picture));
    return found != mEntries.end() ? found->second.fGetRawPtr() : nullptr;
}

bool tGamerPictureCache::fGetTexture(const tGamerPicture& picture, Gfx::tTextureReference& texture) const
{
    const tGamerPictureCacheEntry* const entry = fFind(picture);
    if (entry == nullptr || entry->mState != 2)
    {
        return false;
    }
    texture = entry->mTexture;
    return true;
}

bool tGamerPictureCache::fIsLoaded(const tGamerPicture& picture) const
{
    const tGamerPictureCacheEntry* const entry = fFind(picture);
    return entry != nullptr && entry->mState == 2;
}

void tGamerPictureCache::fUpdate()
{
    constexpr u32 cMaxRemoved = 32;
    std::vector<tKey> removed;
    // Keys are copied first and erased afterwards, as erasing inside this loop would invalidate
    // its iterator. Entries in state 1 stay even when unused. With 40 removable entries, one call
    // drops 32 and the next the other 8.
    for (const auto& [key, entry] : mEntries)
    {
        // The platform's load and start steps would advance loading and wanted entries here.
        if (entry->mUseCount == 0 && (entry->mState == 2 || entry->mState == 0) &&
            removed.size() < cMaxRemoved)
        {
            removed.push_back(key);
        }
    }
    for (const tKey& key : removed)
    {
        // A loaded entry would pass through the platform's unload step first.
        mEntries.erase(key);
    }
}

// tProfileRequestManager --------------------------------------------------------------------------
tProfileRequestManager& tProfileRequestManager::fInstance()
{
    static tNeverDestroyed<tProfileRequestManager> manager;
    return manager.fGet();
}

void tProfileRequestManager::fGetOrCreate(u32 user, u64 playerId, tRefCounterPtr<tProfileRequest>& out)
{
    // Released first, so that a refused user index leaves the caller with null and not with its
    // former request.
    out.fRelease();
    if (user >= cUserCount)
    {
        return;
    }
    tRow& row = mRows[user];
    for (const tRefCounterPtr<tProfileRequest>& request : row.mRequests)
    {
        if (request->mPlayerId == playerId)
        {
            out = request;
            return;
        }
    }
    out = new tProfileRequest;
    out->mPlayerId = playerId;
    tProfileRequestBatch* batch = !row.mBatches.empty() ? row.mBatches.back().fGetRawPtr() : nullptr;
    // A batch past state 1 takes no more ids. For 16 new players in an empty row, the first 15
    // share one batch and the last opens a second.
    if (batch == nullptr || batch->mState > 1 || batch->mIds.size() >= tProfileRequestBatch::cMaxIds)
    {
        batch = new tProfileRequestBatch;
        row.mBatches.emplace_back(batch);
    }
    batch->mState = 1;
    batch->mIds.push_back(playerId);
    out->mBatch = batch;
    // The row keeps its own reference, so the request outlives fCancel and a later call for the
    // same player finds it again.
    row.mRequests.push_back(out);
}

bool tProfileRequestManager::fReadPictureKey(const tProfileRequest&, tGamerPictureKey&) const
{
    return false;
}

void tProfileRequestManager::fMarkUserChanged(u32 user)
{
    if (user < cUserCount)
    {
        mRows[user].mChanged = true;
        // Queues the batches again whatever state they were in. A last batch that had started can
        // thus take new ids again if it holds fewer than 15.
        for (const tRefCounterPtr<tProfileRequestBatch>& batch : mRows[user].mBatches)
        {
            batch->mState = 1;
        }
    }
}

void tProfileRequestManager::fClearUser(u32 user)
{
    if (user < cUserCount)
    {
        mRows[user].mChanged = false;
        // Only the states go back to idle; the requests and ids stay, so fMarkUserChanged can
        // queue them again.
        for (const tRefCounterPtr<tProfileRequestBatch>& batch : mRows[user].mBatches)
        {
            batch->mState = 0;
        }
    }
}

// tGamerPictureRequest ----------------------------------------------------------------------------
void tGamerPictureRequest::fRequest(u32 user, u64 playerId, s32 small)
{
    mSmall = small;
    tProfileRequestManager::fInstance().fGetOrCreate(user, playerId, mRequest);
    // fPoll takes a key only while the picture has none, so the former player's key has to go.
    mPicture.fClear();
}

void tGamerPictureRequest::fPoll()
{
    // Once a key is held it is not read again until fRequest or fCancel clears it.
    if (!mRequest || mPicture.fKey().mType != -1)
    {
        return;
    }
    tGamerPictureKey key;
    if (tProfileRequestManager::fInstance().fReadPictureKey(*mRequest, key))
    {
        mPicture.fSet(key, mSmall);
    }
}

void tGamerPictureRequest::fCancel()
{
    mPicture.fClear();
    mRequest.fRelease();
}

// tGamerPictureEntry and tGamerPictureTable -------------------------------------------------------
bool tGamerPictureEntry::fGetTexture(Gfx::tTextureReference& texture, f32& size) const
{
    // A request takes precedence: while its picture is not loaded the answer is false, and
    // mTexture is not looked at.
    if (mRequest.fHasRequest())
    {
        return mRequest.fPicture().fGetTexture(texture, size);
    }
    if (mTexture.fIsNull())
    {
        return false;
    }
    texture = mTexture;
    size = fGamerPictureSize(mSmall);
    return true;
}

bool tGamerPictureEntry::fIsReady() const
{
    if (mRequest.fHasRequest())
    {
        return mRequest.fPicture().fIsLoaded();
    }
    Gfx::tTextureReference texture;
    f32 size = 0.0f;
    return fGetTexture(texture, size);
}

tGamerPictureTable& tGamerPictureTable::fInstance()
{
    static tNeverDestroyed<tGamerPictureTable> table;
    return table.fGet();
}

const tGamerPictureEntry* tGamerPictureTable::fFind(const tStringPtr& name) const
{
    for (const std::unique_ptr<tGamerPictureEntry>& entry : mEntries)
    {
        if (entry->mName == name)
        {
            return entry.get();
        }
    }
    return nullptr;
}

tGamerPictureEntry* tGamerPictureTable::fFindPlayer(u64 playerId, s32 small)
{
    for (const std::unique_ptr<tGamerPictureEntry>& entry : mEntries)
    {
        // Sizes are compared as flags, so small values 1 and 2 share an entry, while one player
        // can have both a small and a large one.
        if (entry->mPlayerId == playerId && (entry->mSmall != 0) == (small != 0))
        {
            return entry.get();
        }
    }
    return nullptr;
}

tGamerPictureEntry& tGamerPictureTable::fAppend(u64 playerId, s32 small)
{
    auto entry = std::make_unique<tGamerPictureEntry>();
    // The count is read before the entry is added: a small first picture becomes "gamerpic_10" and
    // a large second one "gamerpic_01". Names stay unique because the table never removes entries.
    entry->mName =
        tStringPtr("gamerpic_" + std::string(small != 0 ? "1" : "0") + std::to_string(mEntries.size()));
    entry->mPlayerId = playerId;
    entry->mSmall = small;
    mEntries.push_back(std::move(entry));
    return *mEntries.back();
}

void tGamerPictureTable::fAddRequest(tStringPtr& name, u32 user, u64 playerId, s32 small)
{
    // An entry of the same player and size is reused whichever user asks, and also when it was
    // made from a texture; no new request is made then.
    tGamerPictureEntry* entry = fFindPlayer(playerId, small);
    if (entry == nullptr)
    {
        entry = &fAppend(playerId, small);
        entry->mRequest.fRequest(user, playerId, small);
    }
    name = entry->mName;
}

void tGamerPictureTable::fAddTexture(tStringPtr& name, u64 playerId, const Gfx::tTextureReference& texture,
                                     s32 small)
{
    tGamerPictureEntry* entry = fFindPlayer(playerId, small);
    if (entry == nullptr)
    {
        entry = &fAppend(playerId, small);
        // Only a new entry takes the texture; an existing one keeps its request or its first
        // texture, and the caller just gets its name.
        entry->mTexture = texture;
    }
    name = entry->mName;
}
} // namespace Ekr
