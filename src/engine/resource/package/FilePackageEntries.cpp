/*
 * Finds, lists and checks the entries of a package's header block. A path is hashed and searched
 * by bisection over the stored hashes, then compared by name, with a linear search as fallback
 * when the hashes prove unsorted. Listing walks the table in order and filters by folder and
 * extension. The header check tests sizes, offsets and names, and belongs before any entry's range
 * is used for reading.
 */
#include "engine/resource/package/FilePackageEntries.hpp"

#include "engine/base/containers/MurmurHash2.hpp"
#include "engine/base/text/StringUtil.hpp"

#include <cstring>

namespace Ekr
{
namespace
{
// With equal lengths, a prefix match is a match of the whole text.
bool fEqualNoCase(std::string_view a, std::string_view b) noexcept
{
    return a.size() == b.size() && StringUtil::fStartsWithNoCase(a, b);
}

bool fIsSeparator(char c) noexcept
{
    return c == '\\' || c == '/';
}

u32 fHashOf(const lip::tFileHeader& entry) noexcept
{
    return entry.mFileNameStableHashValue;
}
} // namespace

// The modulus changes a single value: a hash of 0xFFFFFFFF becomes 0. Stored hashes must be made
// the same way or the search misses them.
u32 fStableNameHash(std::string_view text) noexcept
{
    return fMurmurHash2Mod(text.data(), static_cast<u32>(text.size()), 0xFFFFFFFFu);
}

std::string_view fEntryName(const lip::tFileHeader& entry) noexcept
{
    const char* text = entry.mFileName.fBegin();
    if (text == nullptr || entry.mFileName.fCount() == 0)
    {
        return {};
    }
    // The search for the zero is bounded by the stored count; a name without one takes the full
    // count.
    const void* end = std::memchr(text, 0, entry.mFileName.fCount());
    const std::size_t size = end != nullptr ? static_cast<std::size_t>(static_cast<const char*>(end) - text)
                                            : entry.mFileName.fCount();
    return {text, size};
}

s32 fFindEntryLinear(const lip::tFilePackageFile& package, const tFilePathPtr& path) noexcept
{
    const std::string_view name = path.fView();
    for (u32 i = 0; i < package.mFileHeaders.fCount(); ++i)
    {
        if (fEntryName(package.mFileHeaders[i]) == name)
        {
            return static_cast<s32>(i);
        }
    }
    return -1;
}

s32 fFindEntry(const lip::tFilePackageFile& package, const tFilePathPtr& path) noexcept
{
    const auto& entries = package.mFileHeaders;
    const u32 count = entries.fCount();
    // Without this return, `count - 1` below would wrap around to the largest `u32`.
    if (count == 0)
    {
        return -1;
    }
    const std::string_view name = path.fView();
    const u32 h = fStableNameHash(name);
    u32 lo = 0;
    u32 hi = count - 1;
    while (lo <= hi)
    {
        // A window whose first hash exceeds its last cannot be sorted, so bisection is given up
        // for the full scan.
        if (fHashOf(entries[lo]) > fHashOf(entries[hi]))
        {
            return fFindEntryLinear(package, path);
        }
        u32 mid = lo + (hi - lo) / 2;
        const u32 at = fHashOf(entries[mid]);
        if (h < at)
        {
            // `mid - 1` would wrap at 0, and nothing lies below the first entry.
            if (mid == 0)
            {
                return -1;
            }
            hi = mid - 1;
            continue;
        }
        if (h > at)
        {
            lo = mid + 1;
            continue;
        }
        // Bisection may land inside a run of equal hashes. For 10, 20, 20, 20, 30 and a hash of 20
        // it lands on index 2, steps back to 1, and the loop below compares names at 1, 2 and 3.
        while (mid > 0 && fHashOf(entries[mid - 1]) == h)
        {
            --mid;
        }
        for (u32 i = mid; i < count && fHashOf(entries[i]) == h; ++i)
        {
            if (fEntryName(entries[i]) == name)
            {
                return static_cast<s32>(i);
            }
        }
        return -1;
    }
    return -1;
}

void fForEachEntry(const lip::tFilePackageFile& package, bool recursive,
                   const std::function<void(const tFilePathPtr&)>& visit, const tFilePathPtr& folder,
                   const char* const* extensions, u32 extensionCount)
{
    const std::string_view folderText = folder.fView();
    for (const lip::tFileHeader& entry : package.mFileHeaders)
    {
        const std::string_view name = fEntryName(entry);
        // An empty folder text is found in every name, so it excludes nothing here.
        if (name.find(folderText) == std::string_view::npos)
        {
            continue;
        }
        if (extensionCount != 0)
        {
            const std::size_t dot = name.rfind('.');
            const std::string_view extension =
                dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
            bool matched = false;
            for (u32 i = 0; i < extensionCount && !matched; ++i)
            {
                // A null extension counts as empty, and an empty one matches only a name that ends
                // in a dot.
                std::string_view wanted = extensions[i] != nullptr ? extensions[i] : "";
                if (!wanted.empty() && wanted.front() == '.')
                {
                    wanted.remove_prefix(1);
                }
                matched = dot != std::string_view::npos && fEqualNoCase(extension, wanted);
            }
            if (!matched)
            {
                continue;
            }
        }
        if (!recursive)
        {
            const std::size_t separator = name.find_last_of("\\/");
            // For "a/b/c.txt" this is "a/b", which must equal the folder exactly, so the folder is
            // given without a trailing separator. A name without a separator matches only the
            // empty folder.
            const std::string_view directory =
                separator == std::string_view::npos ? std::string_view() : name.substr(0, separator);
            if (directory != folderText)
            {
                continue;
            }
        }
        // The name is passed on unnormalised, so that it still equals the stored one when it is
        // looked up.
        visit(tFilePathPtr(tFilePathPtr::cNoNormalize, name));
    }
}

bool fIsContainedPath(std::string_view path) noexcept
{
    if (path.empty() || fIsSeparator(path.front()) || path.find(':') != std::string_view::npos)
    {
        return false;
    }
    // Nearly every name has no ".." at all, and then no part of it is one.
    if (path.find("..") == std::string_view::npos)
    {
        return true;
    }
    // Checks the parts between separators one by one: "a/../b" is refused at its second part,
    // while "a..b" passes because its only part is not "..".
    std::size_t start = 0;
    while (start <= path.size())
    {
        std::size_t end = start;
        while (end < path.size() && !fIsSeparator(path[end]))
        {
            ++end;
        }
        if (path.substr(start, end - start) == "..")
        {
            return false;
        }
        start = end + 1;
    }
    return true;
}

bool fIsUsablePackageHeader(const lip::tFilePackageFile& package, u64 headerSize, u64 fileSize) noexcept
{
    // The table size must cover the fixed header and equal the bytes actually loaded, which in
    // turn must fit in the file.
    if (package.mHeaderTableSize < sizeof(lip::tFilePackageFile) || package.mHeaderTableSize != headerSize ||
        headerSize > fileSize)
    {
        return false;
    }
    for (const lip::tFileHeader& entry : package.mFileHeaders)
    {
        const bool compressed = (entry.mFlags & cPackageEntryCompressed) != 0;
        // The offset is tested first so that the subtraction cannot go below zero; adding offset
        // and size instead could wrap. In a file of 1000 bytes, offset 900 leaves room for at most
        // 100. One bad entry, or one without a name, refuses the whole package.
        if (entry.mRawFileOffset > fileSize || entry.mNumRawFileBytes > fileSize - entry.mRawFileOffset ||
            entry.mNumRawFileBytesUncompressed >= 0x100000000ull ||
            (!compressed && entry.mNumRawFileBytes != entry.mNumRawFileBytesUncompressed) ||
            !fIsContainedPath(fEntryName(entry)))
        {
            return false;
        }
    }
    return true;
}
} // namespace Ekr
