#pragma once

// What decides a match in a machine's data tree, as two machines compare it before they play
// one: a digest of each kind of file that the match's play reads (tables, scripts, levels and
// content packages), over each file's path below the game root and its bytes. Two machines
// whose digests of a kind differ would play different matches. It travels after the fields of
// the join request and of the join refusal, behind a marker, so that a machine that reads only
// those fields never sees it and one whose message ends before it sent none.

#include "engine/base/core/Types.hpp"
#include "engine/base/files/tFilePathPtr.hpp"

#include <string>

namespace Gav
{
struct tDataDigest
{
    static constexpr Ekr::u32 cKindCount = 4;
    // "DATA", little-endian: what comes first on the wire.
    static constexpr Ekr::u32 cMarker = 0x41544144;
    static constexpr Ekr::u32 cWireBytes = 4 + cKindCount * 8;
    // The kinds' file extensions and their names in what the machines say.
    static const char* const cExtensions[cKindCount];
    static const char* const cNames[cKindCount];

    // The digest of the files below the root, in the order of their paths (FNV-1a, 64 bits,
    // over each file's path relative to the root, a 0 byte, its size and its bytes).
    static tDataDigest fOfTree(const Ekr::tFilePathPtr& root);
    // The kinds that differ, as "tables" or "tables and levels"; empty when none does or
    // either side sent none.
    static std::string fDiffering(const tDataDigest& mine, const tDataDigest& theirs);

    bool fPresent() const noexcept { return mPresent; }

    // Written always; read only where the bytes left hold it whole and begin with the marker.
    template <typename tArchive>
    void fArchive(tArchive& archive)
    {
        if constexpr (tArchive::cReading)
        {
            if (!archive.fOk() || archive.fStream().fBytesLeft() < cWireBytes)
            {
                return;
            }
            Ekr::u32 marker = 0;
            archive.fU32(marker);
            if (marker != cMarker)
            {
                return;
            }
            for (Ekr::u64& kind : mKinds)
            {
                archive.fU64(kind);
            }
            mPresent = archive.fOk();
        }
        else
        {
            if (!mPresent)
            {
                return;
            }
            Ekr::u32 marker = cMarker;
            archive.fU32(marker);
            for (Ekr::u64& kind : mKinds)
            {
                archive.fU64(kind);
            }
        }
    }

    Ekr::u64 mKinds[cKindCount] = {};
    bool mPresent = false;
};
} // namespace Gav
