#pragma once

// The engine's handle of a file path: one interned entry per distinct path text, with its own
// table and lock (a path and a name of the same text are different entries). A path is
// normalised once, when its handle is made: double quotes dropped, A to Z lower-cased, runs
// of slashes and backslashes turned into one separator of the platform, and separators at
// the start and the end dropped. ".." stays as it is written: the file layer refuses a path
// that climbs out of its root. The null path reads as "".

#include "engine/base/core/Types.hpp"
#include "engine/base/alloc/tHeapAllocator.hpp"
#include "engine/base/text/tInternHandle.hpp"
#include "engine/base/files/tPlatformInfo.hpp"

#include <string>
#include <string_view>

namespace Ekr
{
tInternTable& fPathInternTable() noexcept;

class tFilePathPtr : public tInternHandle<&fPathInternTable>
{
public:
    using tBase = tInternHandle<&fPathInternTable>;
    struct tNoNormalize
    {
    };
    static constexpr tNoNormalize cNoNormalize{};

    tFilePathPtr() noexcept = default;
    tFilePathPtr(const tBase& handle) noexcept : tBase(handle) {}
    tFilePathPtr(tBase&& handle) noexcept : tBase(std::move(handle)) {}

    // Normalised for the platform. The C-string forms expect a text; a null one reads as "".
    explicit tFilePathPtr(const char* text, u32 platform = cCurrentPlatform) noexcept;
    explicit tFilePathPtr(std::string_view text, u32 platform = cCurrentPlatform) noexcept;
    explicit tFilePathPtr(const std::string& text, u32 platform = cCurrentPlatform) noexcept
        : tFilePathPtr(std::string_view(text), platform)
    {
    }
    // The other path's text normalised again for the platform.
    tFilePathPtr(const tFilePathPtr& other, u32 platform) noexcept;
    // UTF-16 texts are converted to UTF-8 first.
    explicit tFilePathPtr(const char16_t* text, u32 platform = cCurrentPlatform) noexcept;
    explicit tFilePathPtr(std::u16string_view text, u32 platform = cCurrentPlatform) noexcept;
    explicit tFilePathPtr(const std::u16string& text, u32 platform = cCurrentPlatform) noexcept
        : tFilePathPtr(std::u16string_view(text), platform)
    {
    }

    // The text interned as it stands, for texts that are normalised already.
    tFilePathPtr(tNoNormalize, std::string_view text) noexcept;
    tFilePathPtr(tNoNormalize, const char* text) noexcept : tFilePathPtr(cNoNormalize, std::string_view(text))
    {
    }
    tFilePathPtr(tNoNormalize, std::u16string_view text) noexcept;

    tFilePathPtr(const tFilePathPtr&) noexcept = default;
    tFilePathPtr(tFilePathPtr&&) noexcept = default;
    tFilePathPtr& operator=(const tFilePathPtr&) noexcept = default;
    tFilePathPtr& operator=(tFilePathPtr&&) noexcept = default;

    // "/" as it stands: the parent of a path whose only separator is its first character.
    static const tFilePathPtr cRootPath;

    // Writes the normalised text into a buffer of `capacity` bytes (terminated when it fits)
    // and returns its length, which may exceed the buffer.
    static u32 fNormalize(char* buffer, u32 capacity, std::string_view text, u32 platform) noexcept;
    static std::string fNormalize(std::string_view text, u32 platform = cCurrentPlatform);

    // The handle becomes the entry of the text, normalised or as it stands.
    static void fIntern(tFilePathPtr& handle, std::string_view text, u32 platform) noexcept;
    static void fInternAsIs(tFilePathPtr& handle, std::string_view text) noexcept;
    // The id of the text normalised for the running platform, with one reference the caller
    // owns (what a handle made from the text would hold); null when no memory was left.
    static u32 fInternId(std::string_view text) noexcept;

    // The parts joined by one separator where needed (null and empty parts are left out); the
    // parts are not normalised again.
    static tFilePathPtr fConstructPath(const tFilePathPtr& a, const tFilePathPtr& b,
                                       u32 platform = cCurrentPlatform) noexcept;
    static tFilePathPtr fConstructPath(const tFilePathPtr& a, const tFilePathPtr& b, const tFilePathPtr& c,
                                       u32 platform = cCurrentPlatform) noexcept;
    static tFilePathPtr fConstructPath(const tFilePathPtr* parts, u32 count,
                                       u32 platform = cCurrentPlatform) noexcept;
    // The text followed by the suffix as it stands (no separator, no normalising).
    static tFilePathPtr fAppend(const tFilePathPtr& path, const char* suffix) noexcept;
    // The part of the path after the base and its separator, normalised; the null path when
    // the path does not begin with the base.
    static tFilePathPtr fMakeRelative(const tFilePathPtr& path, const tFilePathPtr& base,
                                      u32 platform = cCurrentPlatform) noexcept;

    // The path `levels` folders up; null when there is none. A trailing separator does not
    // count as a level.
    tFilePathPtr fParentDirectory(u32 platform = cCurrentPlatform) const noexcept
    {
        return fParentDirectory(1, platform);
    }
    tFilePathPtr fParentDirectory(u32 levels, u32 platform) const noexcept;
    // The text of `fParentDirectory`, without interning it; empty when there is none.
    std::string_view fParentDirectoryText(u32 levels = 1, u32 platform = cCurrentPlatform) const noexcept;

    // Re-interns the text normalised for the PC; a null handle stays null.
    void fNormalizeForPc() noexcept;
};
static_assert(sizeof(tFilePathPtr) == 4, "handles are stored in four-byte fields");
} // namespace Ekr
