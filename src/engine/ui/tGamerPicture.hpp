#pragma once

// Gamer pictures: the portraits of players' online profiles. A picture is found in two steps,
// the player's picture key read from the profile service (a profile request, batched per local
// user), then the image of that key loaded into a texture by the picture cache, which counts
// the users of each key. Flash movies name pictures through the picture table ("gamerpic_"
// followed by a key); the gamer-picture canvas holds a request of its own.
//
// This platform has no profile service and no picture source: profile reads never answer and
// the cache never loads, so requests stay pending, no picture becomes available, canvases stay
// empty and movies get the error texture. What is kept here is what the callers use, so that a
// platform source can drive the states later. Main thread only.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/scene/render/tTextureReference.hpp"

#include <array>
#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Ekr
{
// A typed profile value naming a picture's image: type -1 none, 0 s32, 1 s64, 2 f32, 3 f64,
// 4 wide text (two bytes a unit), 5 binary; its data bytes.
struct tGamerPictureKey
{
    s32 mType = -1;
    std::vector<u8> mData;

    bool operator==(const tGamerPictureKey& other) const noexcept
    {
        return mType == other.mType && mData == other.mData;
    }
};

// The side of a picture: square, 32 texels when small, else 64.
inline f32 fGamerPictureSize(s32 small) noexcept
{
    return small != 0 ? 32.0f : 64.0f;
}

// A picture as one user holds it: while it holds a key it holds one use of the cache entry of
// (small flag, key).
class tGamerPicture
{
public:
    tGamerPicture() noexcept = default;
    tGamerPicture(const tGamerPicture& other);
    tGamerPicture& operator=(const tGamerPicture& other);
    ~tGamerPicture() { fClear(); }

    void fSet(const tGamerPictureKey& key, s32 small);
    void fClear();
    // Fails without a key or while the image is not loaded.
    bool fGetTexture(Gfx::tTextureReference& texture, f32& size) const;
    bool fIsLoaded() const;

    s32 fSmall() const noexcept { return mSmall; }
    const tGamerPictureKey& fKey() const noexcept { return mKey; }

private:
    s32 mSmall = 0;
    tGamerPictureKey mKey;
};

// One image of the cache: state 0 requested, 1 loading, 2 loaded.
class tGamerPictureCacheEntry : public tRefCounter
{
public:
    s32 mState = 0;
    s32 mUseCount = 0;
    Gfx::tTextureReference mTexture;
    std::vector<u8> mKeyData;
};

class tGamerPictureCache
{
public:
    static tGamerPictureCache& fInstance();

    void fAddUse(const tGamerPicture& picture);
    void fRemoveUse(const tGamerPicture& picture);
    bool fGetTexture(const tGamerPicture& picture, Gfx::tTextureReference& texture) const;
    bool fIsLoaded(const tGamerPicture& picture) const;
    // Drops unused entries, at most 32 a call; entries still wanted go to the platform's steps,
    // which do nothing here. Nothing calls it on this platform.
    void fUpdate();

    const tGamerPictureCacheEntry* fFind(const tGamerPicture& picture) const;
    u32 fCount() const noexcept { return static_cast<u32>(mEntries.size()); }

private:
    struct tKey
    {
        s32 mSmall;
        tGamerPictureKey mKey;
        bool operator==(const tKey& other) const noexcept
        {
            return (mSmall != 0) == (other.mSmall != 0) && mKey == other.mKey;
        }
    };
    struct tKeyHash
    {
        std::size_t operator()(const tKey& key) const noexcept;
    };
    static tKey fKeyOf(const tGamerPicture& picture) { return {picture.fSmall(), picture.fKey()}; }

    std::unordered_map<tKey, tRefCounterPtr<tGamerPictureCacheEntry>, tKeyHash> mEntries{8};
};

// A batch of up to 15 player ids whose profiles are read together: state 0 idle, 1 queued,
// 2 started, 3 reading, 4 done, 5 failed.
class tProfileRequestBatch : public tRefCounter
{
public:
    static constexpr u32 cMaxIds = 15;
    s32 mState = 0;
    std::vector<u64> mIds;
};

// The profile of one player, carried by a batch.
class tProfileRequest : public tRefCounter
{
public:
    u64 mPlayerId = 0;
    tRefCounterPtr<tProfileRequestBatch> mBatch;
};

class tProfileRequestManager
{
public:
    static constexpr u32 cUserCount = 4;

    struct tRow
    {
        bool mChanged = false;
        std::vector<tRefCounterPtr<tProfileRequest>> mRequests;
        std::vector<tRefCounterPtr<tProfileRequestBatch>> mBatches;
    };

    static tProfileRequestManager& fInstance();

    // The row's request of the player, else a new one in the row's last open batch (state 0 or
    // 1 with room), else in a new batch. A user index outside 0 to 3 gives nothing.
    void fGetOrCreate(u32 user, u64 playerId, tRefCounterPtr<tProfileRequest>& out);
    // The platform's read of a profile setting of the request's player; never answers here.
    bool fReadPictureKey(const tProfileRequest& request, tGamerPictureKey& key) const;
    void fMarkUserChanged(u32 user);
    void fClearUser(u32 user);
    const tRow& fRow(u32 user) const { return mRows[user]; }

private:
    std::array<tRow, cUserCount> mRows;
};

// The request of one gamer-picture canvas.
class tGamerPictureRequest
{
public:
    void fRequest(u32 user, u64 playerId, s32 small);
    // Takes the picture's key once the profile read answers it.
    void fPoll();
    void fCancel();

    bool fHasRequest() const noexcept { return static_cast<bool>(mRequest); }
    const tGamerPicture& fPicture() const noexcept { return mPicture; }
    s32 fSmall() const noexcept { return mSmall; }

private:
    s32 mSmall = 0;
    tGamerPicture mPicture;
    tRefCounterPtr<tProfileRequest> mRequest;
};

// One named picture of the table: from a request, or from a texture given to it.
struct tGamerPictureEntry
{
    tStringPtr mName;
    tGamerPictureRequest mRequest;
    Gfx::tTextureReference mTexture;
    u64 mPlayerId = 0;
    s32 mSmall = 0;

    bool fGetTexture(Gfx::tTextureReference& texture, f32& size) const;
    bool fIsReady() const;
};

// The pictures Flash movies name: "gamerpic_", "1" for a small picture or "0" for a large one,
// and the count of entries when the entry was made.
class tGamerPictureTable
{
public:
    tGamerPictureTable() = default;
    tGamerPictureTable(const tGamerPictureTable&) = delete;
    tGamerPictureTable& operator=(const tGamerPictureTable&) = delete;

    static tGamerPictureTable& fInstance();

    const tGamerPictureEntry* fFind(const tStringPtr& name) const;
    void fAddRequest(tStringPtr& name, u32 user, u64 playerId, s32 small);
    void fAddTexture(tStringPtr& name, u64 playerId, const Gfx::tTextureReference& texture, s32 small);
    u32 fCount() const noexcept { return static_cast<u32>(mEntries.size()); }

private:
    tGamerPictureEntry* fFindPlayer(u64 playerId, s32 small);
    tGamerPictureEntry& fAppend(u64 playerId, s32 small);

    // Entries never move: names and requests are handed out by address.
    std::vector<std::unique_ptr<tGamerPictureEntry>> mEntries;
};
} // namespace Ekr
