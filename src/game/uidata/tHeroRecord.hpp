#pragma once

// What the user profile keeps of one hero: its configuration, its long-term statistics, the
// items unlocked per item category, its results per level and its flags (bit 0: the hero is
// unlocked). An item is unlocked when its entry exists and bit 0 of the entry's flags (locked)
// is clear.

#include "engine/base/core/tRefCounter.hpp"
#include "game/uidata/ProfileArchive.hpp"
#include "game/uidata/tHeroConfigInfo.hpp"
#include "game/uidata/tStatRecord.hpp"
#include "game/uidata/tTableProgress.hpp"

namespace Ekr::lip
{
struct tDataTableFile;
}

namespace Gav
{
struct tUnlockedItem
{
    static constexpr Ekr::u32 cLocked = 1u << 0;

    Ekr::tStringPtr mName;
    Ekr::u32 mFlags = 0;
};

struct tUnlockCategory
{
    Ekr::tStringPtr mName;
    tTextMap<tUnlockedItem> mItems;
};

class tHeroRecord : public Ekr::tRefCounter
{
public:
    static constexpr Ekr::u32 cHeroUnlocked = 1u << 0;

    // Over the given configuration, or a new one.
    explicit tHeroRecord(tHeroConfigInfoPtr config = {});

    tHeroConfigInfo& fConfig() const noexcept { return *mConfig; }
    tTableProgress& fLevelProgress() noexcept { return mLevelProgress; }

    // Statistics ------------------------------------------------------------------------------
    // A session value of which `stored` was added before adds the rest.
    void fAddStat(const Ekr::tStringPtr& key, Ekr::f32 value, Ekr::f32 stored = 0.0f)
    {
        mStats[key].fAddUnstored(value, stored);
    }
    // Null for a statistic never recorded.
    const tStatRecord* fStat(const Ekr::tStringPtr& key) const;
    Ekr::f32 fStatTotal(const Ekr::tStringPtr& key) const;
    tTextMap<tStatRecord>& fStats() noexcept { return mStats; }

    // Items -----------------------------------------------------------------------------------
    bool fIsItemUnlocked(const Ekr::tStringPtr& category, const Ekr::tStringPtr& item) const;
    // False for an item already unlocked.
    bool fCanUnlockItem(const Ekr::tStringPtr& category, const Ekr::tStringPtr& item) const
    {
        return !fIsItemUnlocked(category, item);
    }
    void fUnlockItem(const Ekr::tStringPtr& category, const Ekr::tStringPtr& item);
    tTextMap<tUnlockCategory>& fUnlocks() noexcept { return mUnlocks; }

    // The hero's items are the rows of the eleven item tables of its data file ("p0" to "vu");
    // without the file (null) there are none. The rows not locked; every row unlocked (false
    // without any row); some but not every row unlocked.
    Ekr::u32 fUnlockedItemCount(const Ekr::lip::tDataTableFile* file) const;
    bool fIsFullyUnlocked(const Ekr::lip::tDataTableFile* file) const;
    bool fIsPartiallyUnlocked(const Ekr::lip::tDataTableFile* file) const;

    Ekr::u32 mFlags = 0;

    template <typename tArchive>
    void fArchive(tArchive& archive)
    {
        // The configuration is always present when written; read, a flag 0 keeps the current one.
        Ekr::u32 present = 1;
        archive.fU32(present);
        if (archive.fOk() && present != 0)
        {
            mConfig->fArchive(archive);
        }
        fArchiveMap(archive, mStats,
                    [&](const Ekr::tStringPtr&, tStatRecord& stat) { stat.fArchive(archive); });
        fArchiveMap(archive, mUnlocks,
                    [&](const Ekr::tStringPtr&, tUnlockCategory& category)
                    {
                        archive.fText(category.mName);
                        fArchiveMap(archive, category.mItems,
                                    [&](const Ekr::tStringPtr&, tUnlockedItem& item)
                                    {
                                        archive.fText(item.mName);
                                        if (archive.fVersion() > 10)
                                        {
                                            archive.fU32(item.mFlags);
                                        }
                                    });
                    });
        mLevelProgress.fArchive(archive);
        archive.fU32(mFlags);
    }

private:
    // The item rows of the file and how many of them are unlocked.
    void fCountItems(const Ekr::lip::tDataTableFile* file, Ekr::u32& rows, Ekr::u32& unlocked) const;

    tHeroConfigInfoPtr mConfig;
    tTextMap<tStatRecord> mStats;
    tTextMap<tUnlockCategory> mUnlocks;
    tTableProgress mLevelProgress;
};
using tHeroRecordPtr = Ekr::tRefCounterPtr<tHeroRecord>;
} // namespace Gav
