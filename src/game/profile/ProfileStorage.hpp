#pragma once

// The user profile on its way to storage and back. Saving writes the profile archive (always the
// newest version), seals it and frames it as the profile blob:
//
//     u32 length L of the sealed archive (never 0) | u32 format word 11 | L sealed bytes
//
// which the user's storage writes to its "profile" file with a check byte of its own. Loading
// runs the chain backwards and refuses the profile at the first check that fails.

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/files/FileSystem.hpp"
#include "engine/base/files/tBinaryStream.hpp"
#include "game/profile/tUserProfile.hpp"

namespace Gav
{
// The archive's version this program writes, and the oldest that a load accepts.
inline constexpr Ekr::u8 cProfileArchiveVersion = 24;
// The word between the sealed archive's length and its bytes in the profile blob.
inline constexpr Ekr::u32 cProfileBlobWord = 11;

// When set, a stored profile is ignored and the player starts from a new one.
extern Ekr::tDevVarBool gProfileForceAbandon;

// The archive header (platform 9 and the version), then the profile; true when nothing failed.
bool fWriteProfileArchive(Ekr::tBinaryStream& stream, tUserProfile& profile, Ekr::u8 version);
// The header, then the profile while the stream has not failed; the caller tests `fFailed`.
void fReadProfileArchive(Ekr::tBinaryStream& stream, tUserProfile& profile);
// The version in the header of the archive at the stream's cursor, leaving the stream where it
// was; -1 when no header can be read.
Ekr::s32 fPeekProfileVersion(const Ekr::tBinaryStream& stream);

// The profile written at the newest version and sealed; false when writing failed.
bool fSealedProfile(tUserProfile& profile, Ekr::tByteArray& sealed);
// The profile blob of sealed bytes.
void fFrameProfileBlob(const Ekr::u8* sealed, Ekr::u32 length, Ekr::tByteArray& blob);
// Fills `profile` (a new one) from a profile blob; false when the blob is refused: under 8
// bytes, a length of 0 or beyond the bytes that follow, a format word other than 11, a failed
// seal, an archive older than the newest version, the abandon switch set, or a failing read.
// `refusal`, when given, then receives why, as words that follow "the stored profile".
bool fLoadProfileBlob(const Ekr::u8* blob, Ekr::u32 size, tUserProfile& profile,
                      const char** refusal = nullptr);
} // namespace Gav
