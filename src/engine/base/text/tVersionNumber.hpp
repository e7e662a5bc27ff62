#pragma once

// A dotted version of two to four numbers (major.minor[.build[.revision]]), as the online code
// exchanges it: the client version sent with content queries, the content version kept in the
// profile. An absent component is -1; the invalid version has all four at -1.

#include "engine/base/core/Types.hpp"

#include <string>

namespace Ekr
{
class tVersionNumber
{
public:
    // The invalid version.
    tVersionNumber() noexcept = default;
    // The invalid version unless major and minor are >= 0 and build and revision >= -1.
    tVersionNumber(s32 major, s32 minor, s32 build = -1, s32 revision = -1) noexcept;
    // The four bytes from the highest to the lowest: 0x01020304 is 1.2.3.4.
    explicit tVersionNumber(u32 packed) noexcept;

    // Stores the four values as they are.
    void fSet(s32 major, s32 minor, s32 build, s32 revision) noexcept;

    // Reads "1.4", "2.0.13" or "1.2.3.4" (blanks and a sign allowed before each number). False,
    // with the invalid version, unless at least major and minor were read and neither is
    // negative.
    static bool fParse(const char* text, tVersionNumber& result);

    // The components that are >= 0, joined by full stops; empty for the invalid version.
    std::string fToString() const;

    bool fIsValid() const noexcept { return mMajor >= 0 && mMinor >= 0; }
    bool operator==(const tVersionNumber& other) const noexcept = default;

    // Component by component, not in dictionary order: neither 1.5 >= 2.0 nor 2.0 >= 1.5.
    static bool fIsAtLeast(const tVersionNumber& a, const tVersionNumber& b) noexcept;
    static bool fIsAtMost(const tVersionNumber& a, const tVersionNumber& b) noexcept;

    s32 mMajor = -1;
    s32 mMinor = -1;
    s32 mBuild = -1;
    s32 mRevision = -1;
};
} // namespace Ekr
