/*
 * Turns a user profile into a sealed, framed blob and back. Saving calls fSealedProfile and then
 * fFrameProfileBlob; loading is the single call fLoadProfileBlob. Both directions go through the
 * profile's own fArchive, given a writer or a reader. A load tests frame, seal, version and the
 * abandon switch before it touches the profile, so only a failure in the final read can leave it
 * partly filled.
 */
#include "game/profile/ProfileStorage.hpp"

#include "engine/base/files/tPlatformInfo.hpp"

#include <cstring>

namespace Gav
{
Ekr::tDevVarBool gProfileForceAbandon("Player_Profile_ForceAbandon", false);

namespace
{
Ekr::u32 fLittleWord(const Ekr::u8* bytes) noexcept
{
    // Each byte is widened to unsigned before its shift; as a plain int, a top byte of 0x80 or
    // more would not fit after moving up 24 bits. The bytes 11, 0, 0, 0 give 11 on any host byte
    // order.
    return static_cast<Ekr::u32>(bytes[0]) | static_cast<Ekr::u32>(bytes[1]) << 8 |
           static_cast<Ekr::u32>(bytes[2]) << 16 | static_cast<Ekr::u32>(bytes[3]) << 24;
}

void fAppendLittleWord(Ekr::tByteArray& bytes, Ekr::u32 word)
{
    for (Ekr::u32 shift = 0; shift < 32; shift += 8)
    {
        bytes.fPushBack(static_cast<Ekr::u8>(word >> shift));
    }
}
} // namespace

bool fWriteProfileArchive(Ekr::tBinaryStream& stream, tUserProfile& profile, Ekr::u8 version)
{
    // The header is written from these two fields, so they have to be set first.
    stream.mPlatform = Ekr::cCurrentPlatform;
    stream.mVersion = version;
    Ekr::fWriteArchiveHeader(stream);
    tArchiveWriter writer(stream);
    profile.fArchive(writer);
    return !stream.fFailed();
}

void fReadProfileArchive(Ekr::tBinaryStream& stream, tUserProfile& profile)
{
    if (Ekr::fReadArchiveHeader(stream))
    {
        tArchiveReader reader(stream);
        profile.fArchive(reader);
    }
}

Ekr::s32 fPeekProfileVersion(const Ekr::tBinaryStream& stream)
{
    // A second stream over the same unread bytes takes the reading, so the caller's cursor stays
    // put.
    Ekr::tBinaryStream header(stream.fCursor(), stream.fBytesLeft());
    return Ekr::fReadArchiveHeader(header) ? header.mVersion : -1;
}

bool fSealedProfile(tUserProfile& profile, Ekr::tByteArray& sealed)
{
    Ekr::tBinaryStream stream;
    const bool written = fWriteProfileArchive(stream, profile, cProfileArchiveVersion);
    // Sealing and the swap also happen after a failed write, so only the return value tells
    // whether the bytes are usable.
    stream.fSeal();
    sealed.fSwap(stream.fBuffer());
    return written;
}

void fFrameProfileBlob(const Ekr::u8* sealed, Ekr::u32 length, Ekr::tByteArray& blob)
{
    blob.fSetCount(0);
    blob.fReserve(length + 8);
    fAppendLittleWord(blob, length);
    fAppendLittleWord(blob, cProfileBlobWord);
    if (length > 0)
    {
        blob.fInsert(blob.fCount(), sealed, sealed + length);
    }
}

bool fLoadProfileBlob(const Ekr::u8* blob, Ekr::u32 size, tUserProfile& profile, const char** refusal)
{
    const auto refuse = [refusal](const char* why)
    {
        if (refusal != nullptr)
        {
            *refusal = why;
        }
        return false;
    };
    if (size < 8)
    {
        return refuse("is too short to be a profile");
    }
    const Ekr::u32 length = fLittleWord(blob);
    // The size is at least 8 here, so the subtraction cannot wrap. A blob of 20 bytes allows
    // lengths 1 to 12; a shorter length leaves trailing bytes that are ignored.
    if (length == 0 || length > size - 8 || fLittleWord(blob + 4) != cProfileBlobWord)
    {
        return refuse("is not framed as a profile");
    }
    Ekr::tBinaryStream stream;
    if (!stream.fUnsealInput(blob + 8, length))
    {
        return refuse("is sealed wrongly");
    }
    // An unreadable header peeks as -1, which is below the version and so is refused here too.
    if (fPeekProfileVersion(stream) < cProfileArchiveVersion)
    {
        return refuse("is of an older version");
    }
    if (gProfileForceAbandon)
    {
        return refuse("is abandoned (Player_Profile_ForceAbandon)");
    }
    fReadProfileArchive(stream, profile);
    return !stream.fFailed() || refuse("is cut short or malformed");
}
} // namespace Gav
