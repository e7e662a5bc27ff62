/*
 * Checks the profile blob in both directions against bytes the tests put together themselves. The
 * helpers seal an archive at a chosen version and frame it with a chosen length and word, so a
 * test can break one link and keep the others whole. The sample profile supplies values that a new
 * profile would not show after a load.
 */
#include "game/profile/ProfileStorage.hpp"

#include "engine/base/files/ProfileSeal.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace Gav
{
namespace
{
using Ekr::u32;
using Ekr::u8;

// A standard vector lets the test framework compare and print the bytes.
std::vector<u8> fVector(const Ekr::tByteArray& array)
{
    return std::vector<u8>(array.fBegin(), array.fBegin() + array.fCount());
}

// The sealed archive of a profile written at `version`.
std::vector<u8> fSealedAt(tUserProfile& profile, u8 version)
{
    Ekr::tBinaryStream stream;
    EXPECT_TRUE(fWriteProfileArchive(stream, profile, version));
    Ekr::tByteArray sealed;
    // Sealed by the free function and not by the stream's fSeal, so comparing with fSealedProfile
    // sets two routes against each other.
    Ekr::fSealProfile(stream.fBuffer(), sealed);
    return fVector(sealed);
}

// Writes the frame without fFrameProfileBlob and takes length and word as told, even when they do
// not fit the payload.
std::vector<u8> fBlob(u32 length, u32 word, const std::vector<u8>& payload)
{
    std::vector<u8> blob;
    for (const u32 value : {length, word})
    {
        for (u32 shift = 0; shift < 32; shift += 8)
        {
            blob.push_back(static_cast<u8>(value >> shift));
        }
    }
    blob.insert(blob.end(), payload.begin(), payload.end());
    return blob;
}

bool fLoads(const std::vector<u8>& blob, tUserProfile& profile)
{
    return fLoadProfileBlob(blob.data(), static_cast<u32>(blob.size()), profile);
}

tUserProfilePtr fSample()
{
    tUserProfilePtr profile(new tUserProfile);
    profile->fAddTokens(250);
    profile->fSetGameVar(Ekr::tStringPtr("Seen"), 4);
    return profile;
}
} // namespace

TEST(ProfileStorage, SavedBytesAreTheFramedSealOfTheNewestArchive)
{
    tUserProfilePtr profile = fSample();
    Ekr::tByteArray sealed;
    ASSERT_TRUE(fSealedProfile(*profile, sealed));
    // Equal bytes here also require that sealing the same profile twice gives the same result.
    EXPECT_EQ(fVector(sealed), fSealedAt(*profile, 24));

    Ekr::tByteArray blob;
    fFrameProfileBlob(sealed.fBegin(), sealed.fCount(), blob);
    EXPECT_EQ(fVector(blob), fBlob(sealed.fCount(), 11, fVector(sealed)));

    tUserProfile loaded;
    ASSERT_TRUE(fLoads(fVector(blob), loaded));
    EXPECT_EQ(loaded.fTokens(), 250u);
    EXPECT_EQ(loaded.fGameVar(Ekr::tStringPtr("Seen")), 4);
}

// Every blob below is refused; the ones refused for their framing carry a sound seal, so only
// the framing can refuse them.
TEST(ProfileStorage, TheLoadRefusesEveryBrokenLink)
{
    tUserProfilePtr profile = fSample();
    const std::vector<u8> sealed = fSealedAt(*profile, 24);
    const u32 length = static_cast<u32>(sealed.size());
    std::vector<u8> damaged = sealed;
    // One flipped bit in the first sealed byte is enough; length and word stay right, so the seal
    // has to catch it.
    damaged[0] ^= 0x40;
    std::vector<u8> tooShort = fBlob(length, 11, sealed);
    // Seven bytes is one less than the two words of the frame need.
    tooShort.resize(7);
    tUserProfile unfinished;
    Ekr::tBinaryStream cut;
    fWriteProfileArchive(cut, *profile, 24);
    // The last byte goes before sealing, so frame, seal and version all hold and only reading the
    // profile can fail.
    cut.fBuffer().fSetCount(cut.fBuffer().fCount() - 1);
    cut.fSeal();
    const std::vector<u8> truncatedArchive(cut.fBuffer().fBegin(),
                                           cut.fBuffer().fBegin() + cut.fBuffer().fCount());

    struct tCase
    {
        const char* what;
        std::vector<u8> blob;
    };
    const std::vector<tCase> cases = {
        {"no bytes", {}},
        {"under 8 bytes", tooShort},
        {"length 0", fBlob(0, 11, sealed)},
        {"length beyond the bytes", fBlob(length + 1, 11, sealed)},
        {"word 10", fBlob(length, 10, sealed)},
        {"word 12", fBlob(length, 12, sealed)},
        {"damaged seal", fBlob(length, 11, damaged)},
        {"version 23", fBlob(length, 11, fSealedAt(*profile, 23))},
        {"archive cut short", fBlob(static_cast<u32>(truncatedArchive.size()), 11, truncatedArchive)},
    };
    for (const tCase& c : cases)
    {
        // A new profile for each case keeps a partial read from reaching the next one.
        tUserProfile loaded;
        EXPECT_FALSE(fLoads(c.blob, loaded)) << c.what;
    }

    // Bytes after the sealed archive are not part of it.
    std::vector<u8> trailing = fBlob(length, 11, sealed);
    // The length still counts only the sealed bytes, so it is now one less than the bytes that
    // follow the frame.
    trailing.push_back(0x99);
    tUserProfile loaded;
    EXPECT_TRUE(fLoads(trailing, loaded));

    // The abandon switch ignores a sound profile.
    gProfileForceAbandon.mValue = 1;
    tUserProfile abandoned;
    EXPECT_FALSE(fLoads(fBlob(length, 11, sealed), abandoned));
    // The switch is global, so it is put back for the tests that run later in the same process.
    gProfileForceAbandon.mValue = 0;
    // The sample's 250 tokens would show here if the archive had been read.
    EXPECT_EQ(abandoned.fTokens(), 0u);
}

TEST(ProfileStorage, PeekingTheVersionLeavesTheStream)
{
    // Platform 9, version 24 and one byte beyond the header; all 3 must still be unread after the
    // peek.
    const std::vector<u8> bytes = {9, 24, 7};
    Ekr::tBinaryStream stream(bytes.data(), 3);
    EXPECT_EQ(fPeekProfileVersion(stream), 24);
    EXPECT_EQ(stream.fBytesLeft(), 3u);
    // The first byte is not platform 9, so the header is rejected although a version follows it.
    const std::vector<u8> none = {14, 24};
    Ekr::tBinaryStream bad(none.data(), 2);
    EXPECT_EQ(fPeekProfileVersion(bad), -1);
}
} // namespace Gav
