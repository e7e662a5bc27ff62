/*
 * Reduces a data tree to one 64-bit hash per kind of file and puts the difference between two such
 * digests into words. The walk first sorts paths into a list per kind, then each list is ordered
 * and its files are chained into one hash. The result therefore depends on relative paths and
 * contents, not on where the tree lies or in which order the file system lists it.
 */
#include "game/multiplayer/tDataDigest.hpp"

#include "engine/base/files/FileSystem.hpp"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

namespace Gav
{
// The index is the kind's number, shared with cNames and mKinds, and mKinds travels in this order,
// so a reordering makes machines compare unlike kinds. The extensions must be lower case, because
// fEndsWith folds only the path's letters.
const char* const tDataDigest::cExtensions[cKindCount] = {".tabb", ".nutb", ".ekrb", ".sacb"};
const char* const tDataDigest::cNames[cKindCount] = {"tables", "scripts", "levels", "content packages"};

namespace
{
constexpr Ekr::u64 cFnvBasis = 0xcbf29ce484222325ull;
constexpr Ekr::u64 cFnvPrime = 0x100000001b3ull;

// Carries the hash in and out, so successive calls give the same result as one call over the
// joined bytes.
void fHash(Ekr::u64& hash, const Ekr::u8* bytes, std::size_t count) noexcept
{
    for (std::size_t i = 0; i < count; ++i)
    {
        hash = (hash ^ bytes[i]) * cFnvPrime;
    }
}

bool fEndsWith(std::string_view text, std::string_view end) noexcept
{
    // The size test must come first, since the backward comparison would otherwise run past the
    // start of a shorter text. "A.TABB" matches ".tabb".
    return text.size() >= end.size() &&
           std::equal(end.rbegin(), end.rend(), text.rbegin(),
                      [](char a, char b)
                      { return a == (b >= 'A' && b <= 'Z' ? static_cast<char>(b - 'A' + 'a') : b); });
}
} // namespace

tDataDigest tDataDigest::fOfTree(const Ekr::tFilePathPtr& root)
{
    tDataDigest digest;
    digest.mPresent = true;
    std::vector<std::pair<std::string, Ekr::tFilePathPtr>> files[cKindCount];
    const std::string_view prefix = root.fView();
    Ekr::FileSystem::fForEachFile(root, true, true, nullptr,
                                  [&](const Ekr::tFilePathPtr& path)
                                  {
                                      const std::string_view full = path.fView();
                                      for (Ekr::u32 kind = 0; kind < cKindCount; ++kind)
                                      {
                                          if (fEndsWith(full, cExtensions[kind]))
                                          {
                                              std::string_view relative = full;
                                              // Root "C:/game" and file "C:/game/data/a.tabb" give
                                              // "data/a.tabb". Dropping leading separators makes a
                                              // root with a trailing slash give the same name.
                                              if (relative.starts_with(prefix))
                                              {
                                                  relative.remove_prefix(prefix.size());
                                              }
                                              while (!relative.empty() &&
                                                     (relative.front() == '\\' || relative.front() == '/'))
                                              {
                                                  relative.remove_prefix(1);
                                              }
                                              files[kind].emplace_back(std::string(relative), path);
                                          }
                                      }
                                  });
    for (Ekr::u32 kind = 0; kind < cKindCount; ++kind)
    {
        std::sort(files[kind].begin(), files[kind].end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        // A kind without files keeps this starting value, so two trees that both lack it agree.
        Ekr::u64 hash = cFnvBasis;
        for (const auto& [relative, path] : files[kind])
        {
            Ekr::tByteArray bytes;
            const bool read = Ekr::FileSystem::fReadFile(bytes, path);
            // The extra byte is the std::string's terminating zero, which ends the path in the
            // hash; a string_view would not guarantee one.
            fHash(hash, reinterpret_cast<const Ekr::u8*>(relative.data()), relative.size() + 1);
            Ekr::u8 size[8] = {};
            // An unreadable file counts as all ones, which sets it apart from an empty file's 0.
            const Ekr::u64 count = read ? bytes.fCount() : ~0ull;
            // Lowest byte first whatever the machine's byte order: 300 becomes 44, 1, then six
            // zeros.
            for (Ekr::u32 i = 0; i < 8; ++i)
            {
                size[i] = static_cast<Ekr::u8>(count >> (8 * i));
            }
            fHash(hash, size, sizeof(size));
            if (read)
            {
                fHash(hash, bytes.fBegin(), bytes.fCount());
            }
        }
        digest.mKinds[kind] = hash;
    }
    return digest;
}

std::string tDataDigest::fDiffering(const tDataDigest& mine, const tDataDigest& theirs)
{
    std::string differing;
    if (!mine.mPresent || !theirs.mPresent)
    {
        return differing;
    }
    std::vector<const char*> kinds;
    for (Ekr::u32 kind = 0; kind < cKindCount; ++kind)
    {
        if (mine.mKinds[kind] != theirs.mKinds[kind])
        {
            kinds.push_back(cNames[kind]);
        }
    }
    for (std::size_t i = 0; i < kinds.size(); ++i)
    {
        // Three kinds read "tables, scripts and levels": only the last gets " and ".
        differing += i == 0 ? "" : (i + 1 == kinds.size() ? " and " : ", ");
        differing += kinds[i];
    }
    return differing;
}
} // namespace Gav
