/*
 * Reads, checks, prints and compares dotted versions. fParse collects up to four numbers with
 * fReadInt and hands them to the checking constructor, which stores them through fSet or leaves
 * all four at -1; fToString then skips what is negative.
 */
#include "engine/base/text/tVersionNumber.hpp"

#include <cctype>
#include <cstdlib>
#include <limits>

namespace Ekr
{
namespace
{
// One "%d" of the C library's formatted input: blanks, an optional sign, digits. A number
// that does not fit 32 bits is not read.
bool fReadInt(const char*& cursor, s32& value)
{
    const char* start = cursor;
    while (std::isspace(static_cast<unsigned char>(*start)))
    {
        ++start;
    }
    char* end = nullptr;
    const long long number = std::strtoll(start, &end, 10);
    // strtoll clamps a number too large for long long, so 99999999999999999999 still fails the
    // range check; on failure neither value nor cursor changes.
    if (end == start ||
        (*start != '-' && *start != '+' && !std::isdigit(static_cast<unsigned char>(*start))) ||
        number < std::numeric_limits<s32>::min() || number > std::numeric_limits<s32>::max())
    {
        return false;
    }
    value = static_cast<s32>(number);
    cursor = end;
    return true;
}
} // namespace

tVersionNumber::tVersionNumber(s32 major, s32 minor, s32 build, s32 revision) noexcept
{
    if (major >= 0 && minor >= 0 && build >= -1 && revision >= -1)
    {
        fSet(major, minor, build, revision);
    }
}

// Each byte lies in 0 to 255, so the checks always pass and a packed 0 is the valid 0.0.0.0.
tVersionNumber::tVersionNumber(u32 packed) noexcept
    : tVersionNumber(static_cast<s32>(packed >> 24), static_cast<s32>((packed >> 16) & 0xFF),
                     static_cast<s32>((packed >> 8) & 0xFF), static_cast<s32>(packed & 0xFF))
{
}

void tVersionNumber::fSet(s32 major, s32 minor, s32 build, s32 revision) noexcept
{
    mMajor = major;
    mMinor = minor;
    mBuild = build;
    mRevision = revision;
}

bool tVersionNumber::fParse(const char* text, tVersionNumber& result)
{
    result = tVersionNumber();
    if (text == nullptr)
    {
        return false;
    }
    // Components not read stay at -1, the mark of an absent one.
    s32 fields[4] = {-1, -1, -1, -1};
    u32 read = 0;
    const char* cursor = text;
    while (read < 4 && fReadInt(cursor, fields[read]))
    {
        ++read;
        // Reading ends at the first character that is not a full stop, and what follows is
        // ignored: 1.2beta gives 1.2.
        if (*cursor != '.')
        {
            break;
        }
        ++cursor;
    }
    if (read < 2 || fields[0] < 0 || fields[1] < 0)
    {
        return false;
    }
    result = tVersionNumber(fields[0], fields[1], fields[2], fields[3]);
    return true;
}

std::string tVersionNumber::fToString() const
{
    std::string text;
    if (mMajor >= 0)
    {
        text = std::to_string(mMajor);
    }
    for (const s32 component : {mMinor, mBuild, mRevision})
    {
        if (component >= 0)
        {
            text += '.';
            text += std::to_string(component);
        }
    }
    return text;
}

bool tVersionNumber::fIsAtLeast(const tVersionNumber& a, const tVersionNumber& b) noexcept
{
    // An absent component counts as -1, so 1.2 is not at least 1.2.0.
    return a.mMajor >= b.mMajor && a.mMinor >= b.mMinor && a.mBuild >= b.mBuild && a.mRevision >= b.mRevision;
}

bool tVersionNumber::fIsAtMost(const tVersionNumber& a, const tVersionNumber& b) noexcept
{
    return a.mMajor <= b.mMajor && a.mMinor <= b.mMinor && a.mBuild <= b.mBuild && a.mRevision <= b.mRevision;
}
} // namespace Ekr
