#pragma once

// The interned strings and paths an image holds: one reference per string or path field of
// the image, taken when the loader interns the field and released together when the image is
// unloaded or its load fails. The fields themselves hold only the ids.

#include "engine/base/core/Types.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/text/tStringPtr.hpp"

namespace Ekr
{
class tPinList
{
public:
    tPinList() noexcept = default;
    ~tPinList() { fReleaseAll(); }
    tPinList(const tPinList&) = delete;
    tPinList& operator=(const tPinList&) = delete;

    // Takes over the handle's reference and gives the id to store in the field; false (the
    // reference released) when the list cannot grow.
    bool fPin(tStringPtr&& handle, u32& id) noexcept;
    bool fPin(tFilePathPtr&& handle, u32& id) noexcept;

    void fReleaseAll() noexcept;
    // Takes over every pin of `other`, which ends empty; false (nothing moved) when this list
    // cannot grow.
    bool fTakeOver(tPinList& other) noexcept;
    u32 fCount() const noexcept { return mStrings.fCount() + mPaths.fCount(); }

private:
    tGrowableArray<u32> mStrings;
    tGrowableArray<u32> mPaths;
};
} // namespace Ekr
