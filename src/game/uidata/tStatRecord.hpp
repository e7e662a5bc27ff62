#pragma once

// A hero's long-term record of one statistic: when it last changed, the mark the session
// statistics set and the mark before it (for the screens that show what is new), the total and
// the best of every value recorded. The current mark is not stored; a stored date is its 64-bit
// seconds since 1970, broken down as UTC again when read.

#include "engine/base/localisation/tDateTime.hpp"
#include "game/uidata/ProfileArchive.hpp"

namespace Gav
{
struct tStatRecord
{
    // 2999-12-31 23:59:59 UTC: before any value was recorded.
    static constexpr Ekr::s64 cNeverSeconds = 32503679999;

    Ekr::Time::tDateTime mLastUpdate = Ekr::Time::tDateTime::fFromSeconds(cNeverSeconds, true);
    Ekr::Time::tDateTime mMark = Ekr::Time::tDateTime::fFromSeconds(0, true);
    Ekr::Time::tDateTime mPreviousMark = Ekr::Time::tDateTime::fFromSeconds(0, true);
    Ekr::f32 mTotal = 0.0f;
    Ekr::f32 mBest = 0.0f;

    // The total grows by the value, the best becomes the larger of the two, the update time now.
    void fAdd(Ekr::f32 value) { fAddUnstored(value, 0.0f); }
    // The same for a value of which `stored` was added before: the total grows by the rest.
    void fAddUnstored(Ekr::f32 value, Ekr::f32 stored);

    template <typename tArchive>
    void fArchive(tArchive& archive)
    {
        fArchiveDate(archive, mLastUpdate);
        fArchiveDate(archive, mPreviousMark);
        archive.fF32(mTotal);
        archive.fF32(mBest);
    }

private:
    template <typename tArchive>
    static void fArchiveDate(tArchive& archive, Ekr::Time::tDateTime& date)
    {
        Ekr::s64 seconds = date.fSeconds();
        archive.fS64(seconds);
        if constexpr (tArchive::cReading)
        {
            if (archive.fOk())
            {
                date = Ekr::Time::tDateTime::fFromSeconds(seconds, true);
            }
        }
    }
};
} // namespace Gav
