#pragma once

// A path to a variable of a movie, such as "dataStorePtr.intResult" under the movie's root, that
// native code writes numbers, texts and user data into. Element i names one component under
// element i - 1 (element 0 under the movie's root); the last one is the variable. Elements refer
// to their parents by address, so a path is built once with room for all its components and
// never copied or moved afterwards. An empty path names nothing. Main thread only.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "platform/flash/FlashPlayer.hpp"

#include <string_view>

namespace Ekr
{
class tLocalizedString;

class tFuiValuePath
{
public:
    tFuiValuePath() noexcept = default;
    tFuiValuePath(const tFuiValuePath&) = delete;
    tFuiValuePath& operator=(const tFuiValuePath&) = delete;

    bool fEmpty() const noexcept { return mElements.fCount() == 0; }
    u32 fCount() const noexcept { return mElements.fCount(); }
    const Platform::Flash::tValuePath& fElement(u32 index) const noexcept { return mElements[index]; }
    // The variable's element; the path must not be empty.
    Platform::Flash::tValuePath& fLast() noexcept { return mElements.fBack(); }
    const Platform::Flash::tValuePath& fLast() const noexcept { return mElements[mElements.fCount() - 1]; }

    // Builds the path of the components of `text` (split at each "."): false when the text has
    // none (the path then stays as it was) or a component does not resolve under the root (the
    // path then names nothing, never a variable higher up).
    bool fBuild(const Platform::Flash::tValuePath* root, std::string_view text);
    void fClear() noexcept { mElements.fSetCount(0); }
    // Holds one element, a copy of another path's last one (it shares that path's parents).
    void fSetToCopyOf(const Platform::Flash::tValuePath& element);

    // Writers of the variable: the player's answer, true on success; false for an empty path.
    bool fSetS32(s32 value) const;
    bool fSetU32(u32 value) const;
    // The float widened to a 64-bit number.
    bool fSetF64(f32 value) const;
    bool fSetString(std::string_view text) const;
    bool fSetWString(std::u16string_view text) const;
    bool fSetLocalizedString(const tLocalizedString& text) const;
    // Items 0, 1, ... into the array at the path, stopping at the first write the player refuses;
    // the answer of the last write (true for an empty list).
    bool fSetStringArray(const tGrowableArray<tStringPtr>& items) const;
    bool fSetU32Array(const tGrowableArray<u32>& items) const;
    bool fSetUserData(void* data) const;
    // Null when the player answers anything but success.
    void* fGetUserData() const;

private:
    tGrowableArray<Platform::Flash::tValuePath> mElements;
};
} // namespace Ekr
