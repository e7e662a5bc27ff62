#pragma once

// The record a rewind point keeps, and its byte form. A rewind point is written at the start of
// a wave: the players' money, tickets, cameras, lists and statistics, the current level's load
// information with two values of the level logic and two lists of level objects, and the state
// of the level's wave lists. Reading it back loads the level at that wave and applies the rest.
//
// The byte form: a two-byte header (platform, header byte), then the record's fields in order,
// numbers in the writer's byte order (swapped on read for a platform of the other order), texts
// and arrays as a 32-bit count followed by their contents. Every read checks what is left: a
// count that cannot fit in the bytes left fails the stream before anything is resized, and a
// level object of a class nobody registered fails it without making anything.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/files/tBinaryStream.hpp"
#include "engine/math/tVector.hpp"
#include "engine/rtti/tClassId.hpp"
#include "engine/script/ScriptStack.hpp"
#include "engine/script/tScriptObject.hpp"
#include "game/level/data/tLevelLoadInfo.hpp"
#include "game/level/tQuickSaveRecord.hpp"

#include <map>
#include <string>

namespace Ekr
{
class tScriptVm;
}

namespace Gav
{
// A level object a rewind point carries: made by class id through its registered factory, read
// and written through a byte stream by its own fields.
class tRewindObject : public Ekr::tThreadSafeRefCounter
{
public:
    using tFactory = tRewindObject* (*)();

    virtual ~tRewindObject() = default;
    virtual Ekr::Rtti::tClassId fClassId() const noexcept = 0;
    // Reads or writes the class's own fields, by the stream's direction.
    virtual void fSerialize(Ekr::tBinaryStream& stream) = 0;
    // Puts the object's state back into the running level.
    virtual void fApply() {}

    // The factory the reader uses for a class id; registering again replaces it, a null
    // factory removes it.
    static void fRegisterClass(Ekr::Rtti::tClassId id, tFactory factory);
    // A new object of the class, or null when the id has no factory.
    static Ekr::tRefCounterPtr<tRewindObject> fCreate(Ekr::Rtti::tClassId id);

    Ekr::u8 mFlag = 0;
};

struct tRewindFloatCount
{
    Ekr::f32 mValue = 0.0f;
    Ekr::u32 mCount = 0;
};

struct tRewindCountFloat
{
    Ekr::u32 mCount = 0;
    Ekr::f32 mValue = 1.0f;
};

struct tRewindPlayerState
{
    Ekr::u32 mMoney = 0;
    Ekr::u32 mTickets = 0;
    // The camera frame of the player's viewport: eye, look-at point, up.
    Ekr::Math::tVec3f mView[3] = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f}};
    Ekr::f32 mTimeSaved = 0.0f;
    Ekr::tGrowableArray<tRewindFloatCount> mFloatCountPairs;
    Ekr::tGrowableArray<tRewindCountFloat> mCountFloatPairs;
    Ekr::tGrowableArray<Ekr::u32> mCounts;
    // Session statistics by name.
    std::map<std::string, Ekr::f32> mStats;
    // The current barrage's index in the player's barrage list; -1 without a barrage controller.
    Ekr::s32 mBarrageValue = -1;
};

struct tRewindLevelState : tLevelLoadInfo
{
    Ekr::u32 mLevelValue = 0;
    Ekr::f32 mLevelFloat = 0.0f;
    Ekr::tGrowableArray<Ekr::tRefCounterPtr<tRewindObject>> mObjectsA;
    Ekr::tGrowableArray<Ekr::tRefCounterPtr<tRewindObject>> mObjectsB;
};

struct tRewindSaveData
{
    static constexpr Ekr::u32 cVersion = 5;

    Ekr::u32 mVersion = cVersion;
    Ekr::s32 mWaveIndex = 0;
    Ekr::tGrowableArray<tRewindPlayerState> mPlayers;
    tRewindLevelState mLevel;
    Ekr::tGrowableArray<tRewindWaveListState> mWaveListsA;
    Ekr::tGrowableArray<tRewindWaveListState> mWaveListsB;
};

class tRewindSave : public Ekr::tThreadSafeRefCounter
{
public:
    virtual ~tRewindSave() = default;
    tRewindSaveData mData;
};

using tRewindSavePtr = Ekr::tRefCounterPtr<tRewindSave>;

// What the rewind menu shows of a rewind point before it is loaded.
struct tSaveGameRewindPreviewTurret
{
    Ekr::tStringPtr mUnitId;
    // On the ground plane.
    Ekr::Math::tVec2f mPosition{0.0f, 0.0f};
    Ekr::tStringPtr mCountry;
};

class tSaveGameRewindPreview : public Ekr::tRefCounter
{
public:
    // The script classes "SaveGameRewindPreviewTurret" and "SaveGameRewindPreview", in that order.
    static void fExportScriptInterface(Ekr::tScriptVm& vm);
    // Script's instance is cut off when the preview goes (a newer point replaces it).
    ~tSaveGameRewindPreview() override { Ekr::fDetachScriptInstance(mScriptInstance); }
    // The one script instance of the preview, made on first use in the VM.
    const Ekr::tScriptObject& fScriptInstance(HSQUIRRELVM vm)
    {
        if (mScriptInstance.fIsNull() || !mScriptInstance.fIsLive() || mScriptInstance.fVm() != vm)
        {
            mScriptInstance = Ekr::fMakeScriptInstance<tSaveGameRewindPreview>(vm, this);
        }
        return mScriptInstance;
    }
    Ekr::s32 mMoney = 0;
    // -1 when the game has one player.
    Ekr::s32 mMoneyPlayer2 = -1;
    Ekr::s32 mTickets = 0;
    Ekr::tGrowableArray<tSaveGameRewindPreviewTurret> mTurrets;

    // The turret record at the index; null outside 0 to TurretCount - 1.
    tSaveGameRewindPreviewTurret* fTurret(Ekr::s32 index) noexcept
    {
        return index >= 0 && static_cast<Ekr::u32>(index) < mTurrets.fCount()
                   ? &mTurrets[static_cast<Ekr::u32>(index)]
                   : nullptr;
    }

private:
    Ekr::tScriptObject mScriptInstance;
};
using tSaveGameRewindPreviewPtr = Ekr::tRefCounterPtr<tSaveGameRewindPreview>;

// Writes the header (platform 9, then `headerByte`) and the record; true while the stream has
// not failed.
bool fWriteRewindSave(Ekr::tBinaryStream& stream, const tRewindSaveData& data, Ekr::u8 headerByte = 0);
// Reads the header and the record into the save; the caller tests the stream's failed flag. A
// version other than 5 stops after the version word, without failing: the rest stays default.
void fReadRewindSave(Ekr::tBinaryStream& stream, tRewindSave& save);
} // namespace Gav
