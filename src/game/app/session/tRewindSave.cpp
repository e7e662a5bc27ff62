/*
 * Turns a rewind record into bytes and back. The writer and reader wrap one stream each, and the
 * paired functions for players, level and wave lists must visit the same fields in the same order,
 * because the bytes carry no field names or tags. Errors are not returned step by step: the
 * stream's failed flag stops the loops and is tested at the end. Level objects are made through a
 * table of factories shared under a lock, so their classes have to be registered before a record
 * that holds them is read.
 */
#include "game/app/session/tRewindSave.hpp"

#include "engine/base/files/tPlatformInfo.hpp"

#include <mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Gav
{
using namespace Ekr;

namespace
{
std::mutex gFactoryLock;

// Callers hold gFactoryLock while they use the map. As a function-local static it is built on
// first use, so a registration made during static initialisation finds it ready.
std::unordered_map<Rtti::tClassId, tRewindObject::tFactory>& fFactories()
{
    static std::unordered_map<Rtti::tClassId, tRewindObject::tFactory> factories;
    return factories;
}

// The fewest bytes one element of each kind takes in the stream; a count is checked against
// count times this before anything is resized.
constexpr u32 cTextMinBytes = 4;
// A minimum must not exceed the smallest element the writer can produce, or a valid record would
// be refused. Texts count as their length word alone, and an object as its id alone, since a null
// object is just a zero id. A player comes to 68 bytes, so a claim of 100 players needs 6800 bytes
// left.
constexpr u32 cPairMinBytes = 8;
constexpr u32 cStatMinBytes = cTextMinBytes + 4;
constexpr u32 cObjectMinBytes = 4;
constexpr u32 cWaveListMinBytes = cTextMinBytes + 4 + 4 + cTextMinBytes + 4;
// Money, tickets, view, time saved, four counts and the barrage index.
constexpr u32 cPlayerMinBytes = 4 + 4 + 36 + 4 + 4 * 4 + 4;

// Numbers go out in the host's byte order; swapping is left to the reader.
class tWriter
{
public:
    explicit tWriter(tBinaryStream& stream) : mStream(stream) {}

    void fByte(u8 value) { mStream.fWrite(&value, 1); }
    void fU32(u32 value) { mStream.fWrite(&value, 4); }
    void fS32(s32 value) { mStream.fWrite(&value, 4); }
    void fF32(f32 value) { mStream.fWrite(&value, 4); }
    void fVec3(const Math::tVec3f& v)
    {
        fF32(v.x);
        fF32(v.y);
        fF32(v.z);
    }
    void fText(std::string_view text)
    {
        fU32(static_cast<u32>(text.size()));
        mStream.fWrite(text.data(), static_cast<u32>(text.size()));
    }
    void fText(const tStringPtr& text) { fText(text.fView()); }
    void fPath(const tFilePathPtr& path) { fText(path.fView()); }
    void fLocText(const tLocalizedString& text)
    {
        // The count is in 16-bit units, not bytes: "Dev" writes 3 and then 6 bytes.
        fU32(text.fLength());
        mStream.fWrite(text.fCStr(), text.fLength() * 2);
    }
    template <typename T>
    void fWords(const T* words, u32 count)
    {
        static_assert(sizeof(T) == 4);
        mStream.fWrite(words, count * 4);
    }
    template <typename T, typename F>
    void fArray(const tGrowableArray<T>& items, F each)
    {
        fU32(items.fCount());
        for (u32 i = 0; i < items.fCount() && !mStream.fFailed(); ++i)
        {
            each(items[i]);
        }
    }
    void fObject(const tRefCounterPtr<tRewindObject>& object)
    {
        // A null object is the id 0 and nothing more. Otherwise the flag byte and the object's own
        // fields follow the id, without a length.
        fU32(object ? object->fClassId() : 0);
        if (object && !mStream.fFailed())
        {
            fByte(object->mFlag);
            object->fSerialize(mStream);
        }
    }

private:
    tBinaryStream& mStream;
};

// Reads what tWriter wrote, swapping numbers for the stream's platform. Words, texts and counted
// arrays leave their target as it was when the stream fails before their value or count is
// complete, so defaults survive a short stream.
class tReader
{
public:
    explicit tReader(tBinaryStream& stream) : mStream(stream) {}

    bool fOk() const { return !mStream.fFailed(); }

    void fByte(u8& value) { mStream.fRead(&value, 1); }
    template <typename T>
    void fWord(T& value)
    {
        static_assert(sizeof(T) == 4);
        // Reading into a local keeps a failed read from disturbing the caller's value.
        T read;
        mStream.fRead(&read, 4);
        if (fOk())
        {
            fEndianSwapForPlatform(&read, 4, mStream.mPlatform, 1);
            value = read;
        }
    }
    void fVec3(Math::tVec3f& v)
    {
        fWord(v.x);
        fWord(v.y);
        fWord(v.z);
    }
    // Reads a count and checks that `count` elements of at least `minBytes` each can follow.
    bool fCount(u32& count, u32 minBytes)
    {
        count = 0;
        fWord(count);
        // The product is taken in 64 bits: 0x40000001 elements of 8 bytes would wrap to 8 in 32
        // bits and pass the check.
        if (fOk() && u64(count) * minBytes > mStream.fBytesLeft())
        {
            mStream.fSetFailed();
        }
        return fOk();
    }
    bool fRawText(std::string& text)
    {
        u32 length = 0;
        if (!fCount(length, 1))
        {
            return false;
        }
        // fCount has already shown that this many bytes remain, so they can be copied straight
        // from the cursor; the skip then moves past them.
        text.assign(reinterpret_cast<const char*>(mStream.fCursor()), length);
        mStream.fSkip(length);
        return fOk();
    }
    void fText(tStringPtr& text)
    {
        std::string read;
        if (fRawText(read))
        {
            text = tStringPtr(read);
        }
    }
    void fPath(tFilePathPtr& path)
    {
        std::string read;
        if (fRawText(read))
        {
            path = read.empty() ? tFilePathPtr() : tFilePathPtr(read, cPlatformPcDx11);
        }
    }
    void fLocText(tLocalizedString& text)
    {
        u32 length = 0;
        if (!fCount(length, 2))
        {
            return;
        }
        // The count was checked at two bytes a unit, so this allocation is bounded by the bytes
        // left.
        std::vector<lchar> units(length);
        mStream.fRead(units.data(), length * 2);
        // A zero length leaves the text as it was instead of clearing it.
        if (fOk() && length > 0)
        {
            fEndianSwapForPlatform(units.data(), 2, mStream.mPlatform, length);
            text.fSet(units.data(), static_cast<s32>(length));
        }
    }
    template <typename T>
    void fWords(T* words, u32 count)
    {
        static_assert(sizeof(T) == 4);
        // These arrays carry no count of their own here, so both sides must pass the same one.
        // Checking first also keeps the swap below from running over old values when the bytes are
        // not there.
        if (!mStream.fCanRead(count * 4))
        {
            return;
        }
        mStream.fRead(words, count * 4);
        fEndianSwapForPlatform(words, 4, mStream.mPlatform, count);
    }
    template <typename T, typename F>
    void fArray(tGrowableArray<T>& items, u32 minBytes, F each)
    {
        u32 count = 0;
        if (!fCount(count, minBytes))
        {
            return;
        }
        // The array takes its full size before its elements are read. After a failure the later
        // elements are still there with default values, so the count alone does not show how many
        // were read.
        items.fSetCount(count);
        for (u32 i = 0; i < count && fOk(); ++i)
        {
            each(items[i]);
        }
    }
    void fObject(tRefCounterPtr<tRewindObject>& object)
    {
        Rtti::tClassId id = 0;
        fWord(id);
        if (!fOk())
        {
            return;
        }
        if (id == 0)
        {
            object = nullptr;
            return;
        }
        tRefCounterPtr<tRewindObject> made = tRewindObject::fCreate(id);
        if (!made)
        {
            // The stream holds no length for an object, so the fields of an unknown class cannot
            // be skipped and nothing after them could be located.
            mStream.fSetFailed();
            return;
        }
        // The object is stored before its fields are read, so a failure inside them leaves a
        // partly filled object in the list. The stream's flag has to be tested before the objects
        // are used.
        object = made;
        fByte(object->mFlag);
        if (fOk())
        {
            object->fSerialize(mStream);
        }
    }

private:
    tBinaryStream& mStream;
};

// The statistics come before the three lists, unlike the order of the struct's members.
// fReadPlayer has to follow any change made here, and cPlayerMinBytes has to match the smallest
// result.
void fWritePlayer(tWriter& w, const tRewindPlayerState& p)
{
    w.fU32(p.mMoney);
    w.fU32(p.mTickets);
    for (const Math::tVec3f& v : p.mView)
    {
        w.fVec3(v);
    }
    w.fF32(p.mTimeSaved);
    w.fU32(static_cast<u32>(p.mStats.size()));
    // The map iterates in name order, so equal statistics give equal bytes.
    for (const auto& [name, value] : p.mStats)
    {
        w.fText(name);
        w.fF32(value);
    }
    w.fArray(p.mFloatCountPairs,
             [&](const tRewindFloatCount& e)
             {
                 w.fF32(e.mValue);
                 w.fU32(e.mCount);
             });
    w.fArray(p.mCountFloatPairs,
             [&](const tRewindCountFloat& e)
             {
                 w.fU32(e.mCount);
                 w.fF32(e.mValue);
             });
    w.fU32(p.mCounts.fCount());
    w.fWords(p.mCounts.fBegin(), p.mCounts.fCount());
    w.fS32(p.mBarrageValue);
}

void fReadPlayer(tReader& r, tRewindPlayerState& p)
{
    r.fWord(p.mMoney);
    r.fWord(p.mTickets);
    for (Math::tVec3f& v : p.mView)
    {
        r.fVec3(v);
    }
    r.fWord(p.mTimeSaved);
    u32 stats = 0;
    if (r.fCount(stats, cStatMinBytes))
    {
        for (u32 i = 0; i < stats && r.fOk(); ++i)
        {
            std::string name;
            f32 value = 0.0f;
            r.fRawText(name);
            r.fWord(value);
            // An entry is added once both its name and value have arrived. If a name occurs twice,
            // the later value replaces the earlier one.
            if (r.fOk())
            {
                p.mStats[name] = value;
            }
        }
    }
    r.fArray(p.mFloatCountPairs, cPairMinBytes,
             [&](tRewindFloatCount& e)
             {
                 r.fWord(e.mValue);
                 r.fWord(e.mCount);
             });
    r.fArray(p.mCountFloatPairs, cPairMinBytes,
             [&](tRewindCountFloat& e)
             {
                 r.fWord(e.mCount);
                 r.fWord(e.mValue);
             });
    u32 counts = 0;
    if (r.fCount(counts, 4))
    {
        p.mCounts.fSetCount(counts, 0);
        r.fWords(p.mCounts.fBegin(), counts);
    }
    r.fWord(p.mBarrageValue);
}

// Members of the load information that are not written here, such as mCountry, are not part of the
// record, and reading leaves them alone. The fixed tables go out without a count, so changing
// cRankCount, cDifficultyCount or cResultCount changes the byte layout.
void fWriteLevel(tWriter& w, const tRewindLevelState& l)
{
    w.fByte(l.mGameMode.mState);
    w.fByte(l.mGameMode.mFlags);
    w.fS32(l.mMapType);
    w.fS32(l.mLevelIndex);
    w.fS32(l.mHighestRewindableWaveIndex);
    w.fS32(l.mChallengeMode);
    w.fU32(l.mChallengeFlags);
    w.fS32(l.mMoney);
    w.fS32(l.mTickets);
    w.fS32(l.mDifficulty);
    w.fPath(l.mMapPath);
    w.fPath(l.mLoadScript);
    w.fPath(l.mEnvironmentPath);
    w.fPath(l.mWaveList);
    w.fText(l.mDescriptionLocId);
    w.fPath(l.mPreviewImage);
    w.fPath(l.mPreviewBackground);
    w.fPath(l.mLoadingBackground);
    w.fPath(l.mLoadingStoryBackground);
    w.fLocText(l.mMapDisplayName);
    w.fText(l.mAudioId);
    w.fS32(l.mDlcNumber);
    w.fU32(l.mReserved);
    w.fU32(l.mDirectStart);
    w.fText(l.mRankDesc);
    w.fWords(l.mRankThresholds, tLevelLoadInfo::cRankCount);
    w.fWords(l.mTicketsPerDifficulty, tLevelLoadInfo::cDifficultyCount);
    w.fWords(l.mMoneyPerDifficulty, tLevelLoadInfo::cDifficultyCount);
    // The rank description is in the layout twice, and the reader expects both copies.
    w.fText(l.mRankDesc);
    w.fWords(l.mFirstRewards, tLevelLoadInfo::cResultCount);
    w.fWords(l.mLastRewards, tLevelLoadInfo::cResultCount);
    w.fArray(l.mExtraNames, [&](const tStringPtr& s) { w.fText(s); });
    w.fF32(l.mTime);
    w.fF32(l.mOvertime);
    w.fF32(l.mReadyTime);
    w.fArray(l.mTags, [&](const tStringPtr& s) { w.fText(s); });
    w.fU32(l.mLevelValue);
    w.fF32(l.mLevelFloat);
    w.fArray(l.mObjectsA, [&](const tRefCounterPtr<tRewindObject>& o) { w.fObject(o); });
    w.fArray(l.mObjectsB, [&](const tRefCounterPtr<tRewindObject>& o) { w.fObject(o); });
}

void fReadLevel(tReader& r, tRewindLevelState& l)
{
    r.fByte(l.mGameMode.mState);
    r.fByte(l.mGameMode.mFlags);
    r.fWord(l.mMapType);
    r.fWord(l.mLevelIndex);
    r.fWord(l.mHighestRewindableWaveIndex);
    r.fWord(l.mChallengeMode);
    r.fWord(l.mChallengeFlags);
    r.fWord(l.mMoney);
    r.fWord(l.mTickets);
    r.fWord(l.mDifficulty);
    r.fPath(l.mMapPath);
    r.fPath(l.mLoadScript);
    r.fPath(l.mEnvironmentPath);
    r.fPath(l.mWaveList);
    r.fText(l.mDescriptionLocId);
    r.fPath(l.mPreviewImage);
    r.fPath(l.mPreviewBackground);
    r.fPath(l.mLoadingBackground);
    r.fPath(l.mLoadingStoryBackground);
    r.fLocText(l.mMapDisplayName);
    r.fText(l.mAudioId);
    r.fWord(l.mDlcNumber);
    r.fWord(l.mReserved);
    r.fWord(l.mDirectStart);
    r.fText(l.mRankDesc);
    r.fWords(l.mRankThresholds, tLevelLoadInfo::cRankCount);
    r.fWords(l.mTicketsPerDifficulty, tLevelLoadInfo::cDifficultyCount);
    r.fWords(l.mMoneyPerDifficulty, tLevelLoadInfo::cDifficultyCount);
    // The second copy overwrites the first.
    r.fText(l.mRankDesc);
    r.fWords(l.mFirstRewards, tLevelLoadInfo::cResultCount);
    r.fWords(l.mLastRewards, tLevelLoadInfo::cResultCount);
    r.fArray(l.mExtraNames, cTextMinBytes, [&](tStringPtr& s) { r.fText(s); });
    r.fWord(l.mTime);
    r.fWord(l.mOvertime);
    r.fWord(l.mReadyTime);
    r.fArray(l.mTags, cTextMinBytes, [&](tStringPtr& s) { r.fText(s); });
    r.fWord(l.mLevelValue);
    r.fWord(l.mLevelFloat);
    r.fArray(l.mObjectsA, cObjectMinBytes, [&](tRefCounterPtr<tRewindObject>& o) { r.fObject(o); });
    r.fArray(l.mObjectsB, cObjectMinBytes, [&](tRefCounterPtr<tRewindObject>& o) { r.fObject(o); });
}

// The smallest form is 20 bytes, two empty texts and three words, which is cWaveListMinBytes.
// mUIWaveListId is not stored and keeps its default in a newly read list.
void fWriteWaveList(tWriter& w, const tRewindWaveListState& s)
{
    w.fText(s.mName);
    w.fS32(s.mTotalWaveIndex);
    w.fU32(s.mActive);
    w.fText(s.mTag);
    w.fU32(s.mLooping);
}

void fReadWaveList(tReader& r, tRewindWaveListState& s)
{
    r.fText(s.mName);
    r.fWord(s.mTotalWaveIndex);
    r.fWord(s.mActive);
    r.fText(s.mTag);
    r.fWord(s.mLooping);
}
} // namespace

void tRewindObject::fRegisterClass(Rtti::tClassId id, tFactory factory)
{
    std::lock_guard lock(gFactoryLock);
    if (factory == nullptr)
    {
        fFactories().erase(id);
    }
    else
    {
        fFactories()[id] = factory;
    }
}

tRefCounterPtr<tRewindObject> tRewindObject::fCreate(Rtti::tClassId id)
{
    // The factory is copied out under the lock and called after it is released. A constructor that
    // registers or creates another class would otherwise lock the same non-recursive mutex again.
    tFactory factory = nullptr;
    {
        std::lock_guard lock(gFactoryLock);
        const auto found = fFactories().find(id);
        if (found != fFactories().end())
        {
            factory = found->second;
        }
    }
    return factory != nullptr ? tRefCounterPtr<tRewindObject>(factory()) : tRefCounterPtr<tRewindObject>();
}

bool fWriteRewindSave(tBinaryStream& stream, const tRewindSaveData& data, u8 headerByte)
{
    // Platform and header byte are set first because the header is written from the stream. The
    // header byte is separate from the record's own version word.
    stream.mPlatform = cPlatformPcDx11;
    stream.mVersion = headerByte;
    fWriteArchiveHeader(stream);
    if (stream.fFailed())
    {
        return false;
    }
    tWriter w(stream);
    // After the two header bytes the version is at offset 2, the wave index at 6, the player count
    // at 10 and the first player at 14.
    w.fU32(data.mVersion);
    w.fS32(data.mWaveIndex);
    w.fArray(data.mPlayers, [&](const tRewindPlayerState& p) { fWritePlayer(w, p); });
    fWriteLevel(w, data.mLevel);
    w.fArray(data.mWaveListsA, [&](const tRewindWaveListState& s) { fWriteWaveList(w, s); });
    w.fArray(data.mWaveListsB, [&](const tRewindWaveListState& s) { fWriteWaveList(w, s); });
    return !stream.fFailed();
}

void fReadRewindSave(tBinaryStream& stream, tRewindSave& save)
{
    // The header has to come first, since every later word is swapped according to the stream's
    // platform.
    if (!fReadArchiveHeader(stream))
    {
        return;
    }
    tRewindSaveData& data = save.mData;
    tReader r(stream);
    r.fWord(data.mVersion);
    // The version that was read stays in the save. A caller needs it as well as the failed flag to
    // tell a skipped record from a complete one.
    if (!r.fOk() || data.mVersion != tRewindSaveData::cVersion)
    {
        return;
    }
    r.fWord(data.mWaveIndex);
    r.fArray(data.mPlayers, cPlayerMinBytes, [&](tRewindPlayerState& p) { fReadPlayer(r, p); });
    if (r.fOk())
    {
        fReadLevel(r, data.mLevel);
    }
    // These need no test of their own: on a failed stream fCount returns false and the arrays keep
    // their size.
    r.fArray(data.mWaveListsA, cWaveListMinBytes, [&](tRewindWaveListState& s) { fReadWaveList(r, s); });
    r.fArray(data.mWaveListsB, cWaveListMinBytes, [&](tRewindWaveListState& s) { fReadWaveList(r, s); });
}
} // namespace Gav
