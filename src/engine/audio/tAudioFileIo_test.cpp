/*
 * Runs the audio file I/O against real files in a temporary folder, then the package header parser
 * alone on damaged bytes. The fixture starts the sound engine's memory and streaming and
 * initialises the I/O, so a test body begins with a working device but no base path. Tests write
 * loose files or packages, point the location at the folder, open through the I/O and compare the
 * text read back. The parser tests need no engine: they patch or scramble a header built by the
 * package writer and check what is accepted.
 */
#include "engine/audio/tAudioFileIo.hpp"

#include "engine/audio/tSoundBank.hpp"
#include "engine/base/text/StringUtil.hpp"
#include "platform/sound/SoundTestSupport_test.hpp"
#include "support/TempFolder.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace Ekr
{
namespace
{
namespace Sound = Platform::Sound;
namespace Probe = Platform::Sound::Test;

std::u16string fWide(const std::string& text)
{
    return StringUtil::fUtf8ToWide(text);
}

std::vector<u8> fBytes(std::string_view text)
{
    return std::vector<u8>(text.begin(), text.end());
}

// Reads from offset 0, which for a packaged file is that file's own start and not the package's.
// The string is cut to the bytes delivered, so a short read shows up as a text mismatch.
std::string fReadAll(tAudioFilePackageIO& io, Sound::tFileDescriptor& file)
{
    std::string bytes(std::size_t(file.mFileSize), '\0');
    u32 done = 0;
    EXPECT_EQ(io.fRead(file, bytes.data(), u32(bytes.size()), 0, done), cAudioIoSuccess);
    bytes.resize(done);
    return bytes;
}

class AudioFileIo : public ::testing::Test
{
protected:
    // The order matters: the default device settings and fInit come after memory and stream
    // creation. If fInit fails, the assertion skips the test body, but TearDown still runs.
    void SetUp() override
    {
        Probe::fReset();
        Sound::fMemoryInit(30, {});
        Sound::tStreamSettings stream;
        Sound::fStreamCreate(stream);
        Sound::tDeviceSettings device;
        Sound::fStreamGetDefaultDeviceSettings(device);
        ASSERT_EQ(mIo.fInit(device, false), cAudioIoSuccess);
        // The trailing slash is needed because file names are appended directly to the base path.
        mBase = mTemp.fString() + "/";
    }
    void TearDown() override
    {
        mIo.fTerm();
        Probe::fReset();
    }

    s32 fOpenById(u32 id, const Sound::tFileSystemFlags& flags, Sound::tFileDescriptor& file)
    {
        bool synchronous = true;
        return mIo.fOpen(id, Sound::eOpenMode::cRead, &flags, synchronous, file);
    }
    s32 fOpenByName(const std::u16string& name, const Sound::tFileSystemFlags& flags,
                    Sound::tFileDescriptor& file)
    {
        bool synchronous = true;
        return mIo.fOpen(name, Sound::eOpenMode::cRead, &flags, synchronous, file);
    }

    // Declared before mIo so that it is destroyed after it: the folder outlives the I/O object
    // that opened files in it.
    TestSupport::tTempFolder mTemp{"gavrolt-audio"};
    std::string mBase;
    tAudioFilePackageIO mIo;
};

TEST_F(AudioFileIo, LooseFilesResolveBelowBaseBankAndLanguage)
{
    mTemp.fWrite("banks/123.bnk", "plain");
    mTemp.fWrite("banks/english(us)/123.bnk", "english");
    mTemp.fWrite("sources/7.wem", "media");
    ASSERT_EQ(mIo.fLocation().fSetBasePath(fWide(mBase)), cAudioIoSuccess);
    // The capital differs from the folder written above, so the opens below also require that
    // letter case does not matter here.
    mIo.fLocation().fSetBankPath(u"Banks/");
    mIo.fLocation().fSetAudioSrcPath(u"sources/");
    Sound::tFileDescriptor file;
    ASSERT_EQ(fOpenById(123, {0, 0, false}, file), cAudioIoSuccess);
    EXPECT_EQ(fReadAll(mIo, file), "plain");
    EXPECT_EQ(mIo.fClose(file), cAudioIoSuccess);
    // The same id with the language flag set. No language is chosen in this test, so it relies on
    // the engine starting with English(US) as its current language.
    ASSERT_EQ(fOpenById(123, {0, 0, true}, file), cAudioIoSuccess);
    EXPECT_EQ(fReadAll(mIo, file), "english");
    mIo.fClose(file);
    ASSERT_EQ(fOpenById(7, {0, 4, false}, file), cAudioIoSuccess);
    EXPECT_EQ(fReadAll(mIo, file), "media");
    mIo.fClose(file);
    EXPECT_EQ(fOpenById(8, {0, 4, false}, file), cAudioIoFileNotFound);
    // No path can be formed for this company value, hence 2 and not the 66 of a path without a
    // file.
    EXPECT_EQ(fOpenById(8, {2, 0, false}, file), cAudioIoFail) << "unknown company";
    EXPECT_EQ(fOpenByName(u"123.bnk", {0, 0, false}, file), cAudioIoSuccess);
    mIo.fClose(file);
    // Kept last, because a refused folder still becomes the base path and later opens would look
    // below it.
    EXPECT_EQ(mIo.fLocation().fSetBasePath(fWide(mBase + "missing/")), cAudioIoPathNotFound);
}

TEST_F(AudioFileIo, PathsOf259CharactersOpenAnd260Fail)
{
    // Base + name: the name fills the path up to the length under test.
    ASSERT_EQ(mIo.fLocation().fSetBasePath(fWide(mBase)), cAudioIoSuccess);
    // 259 characters plus the terminating zero are exactly cAudioMaxPath. A base of 40 characters
    // leaves a name of 219.
    const std::size_t room259 = 259 - mBase.size();
    // Keeps the name, even one character longer, within the 255 that common file systems allow, so
    // the path length alone decides. A base over 259 characters wraps the subtraction to a huge
    // value and is caught here too.
    ASSERT_LT(room259, 255u) << "the temporary folder's path is too short for this test";
    const std::string name(room259, 'n');
    mTemp.fWrite(name, "x");
    Sound::tFileDescriptor file;
    EXPECT_EQ(fOpenByName(fWide(name), {0, 5, false}, file), cAudioIoSuccess);
    mIo.fClose(file);
    EXPECT_EQ(fOpenByName(fWide(name + "n"), {0, 5, false}, file), cAudioIoFail);
    EXPECT_EQ(fOpenByName(std::u16string(260, u'n'), {0, 5, false}, file), cAudioIoFail);
    // 250 characters and the 11 of english(us) already pass the limit before the base path is
    // added.
    EXPECT_EQ(mIo.fLocation().fSetBankPath(std::u16string(250, u'b')), cAudioIoInvalidParameter);
}

TEST_F(AudioFileIo, PackagesServeTheirFilesFirstLoadedFirst)
{
    tAudioPackageSource first;
    first.mLanguages = {{u"english(us)", 1}};
    first.mBanks = {{123, 0, fBytes("first-123")}, {Sound::fIdFromString("mainbank"), 0, fBytes("main")}};
    first.mExternal = {{fAudioFileId64(u"9.wem"), 0, fBytes("external")}};
    tAudioPackageSource second;
    second.mLanguages = {{u"english(us)", 1}, {u"french(france)", 2}};
    second.mBanks = {{123, 0, fBytes("second-123")}, {124, 1, fBytes("localised")}};
    const std::vector<u8> a = fWriteAudioFilePackage(first);
    const std::vector<u8> b = fWriteAudioFilePackage(second);
    mTemp.fWrite("a.pck", std::string(a.begin(), a.end()));
    mTemp.fWrite("b.pck", std::string(b.begin(), b.end()));
    mIo.fLocation().fSetBasePath(fWide(mBase));
    u32 id = 0;
    ASSERT_EQ(mIo.fLoadFilePackage(u"a.pck", id), cAudioIoSuccess);
    EXPECT_EQ(id, Sound::fIdFromString("a.pck"));
    ASSERT_EQ(mIo.fLoadFilePackage(u"b.pck", id), cAudioIoSuccess);

    Sound::tFileDescriptor file;
    ASSERT_EQ(fOpenById(123, {0, 0, false}, file), cAudioIoSuccess);
    EXPECT_EQ(fReadAll(mIo, file), "first-123");
    EXPECT_EQ(mIo.fBlockSize(file), 16u);
    EXPECT_EQ(mIo.fClose(file), cAudioIoSuccess);
    // The first package lacks 124, so the search goes on to the second, where English has language
    // id 1.
    ASSERT_EQ(fOpenById(124, {0, 0, true}, file), cAudioIoSuccess);
    EXPECT_EQ(fReadAll(mIo, file), "localised");
    // A bank name is looked up by the id of its lower-case stem, without the extension.
    ASSERT_EQ(fOpenByName(u"MainBank.bnk", {0, 0, false}, file), cAudioIoSuccess);
    EXPECT_EQ(fReadAll(mIo, file), "main");
    // With company 1 the number 9 is not the key: the external table is searched by the 64-bit
    // hash of "9.wem".
    ASSERT_EQ(fOpenById(9, {1, 4, false}, file), cAudioIoSuccess);
    EXPECT_EQ(fReadAll(mIo, file), "external");

    // A language the two-language package lacks: 22, the package loaded all the same; the
    // one-language package takes any language.
    Sound::fSetCurrentLanguage(u"German");
    ASSERT_EQ(mIo.fLoadFilePackage(u"b.pck", id), cAudioIoInvalidLanguage);
    ASSERT_EQ(mIo.fLoadFilePackage(u"a.pck", id), cAudioIoSuccess);
    // Loading a name again adds another package instead of replacing the first: a, b, b, a.
    EXPECT_EQ(mIo.fPackageCount(), 4u);
    EXPECT_EQ(mIo.fUnloadFilePackage(Sound::fIdFromString("b.pck")), cAudioIoSuccess);
    EXPECT_EQ(mIo.fUnloadFilePackage(99), cAudioIoFail);
}

TEST(AudioFileIds, SixtyFourBitIdsAreFnv1OverLowerCase)
{
    // Values of an independent 64-bit FNV-1.
    EXPECT_EQ(fAudioFileId64(u""), 0xCBF29CE484222325ull);
    // Tells FNV-1 (multiply, then xor) from FNV-1a, and shows one round per character, not per
    // UTF-16 byte.
    EXPECT_EQ(fAudioFileId64(u"a"), 0xAF63BD4C8601B7BEull);
    EXPECT_EQ(fAudioFileId64(u"FooBar"), 0x340D8765A4DDA9C2ull);
}

TEST(AudioFilePackages, LyingAndFuzzedHeadersAreRefused)
{
    tAudioPackageSource source;
    source.mLanguages = {{u"english(us)", 1}, {u"german", 3}};
    source.mBanks = {{1, 0, fBytes("one")}, {2, 0, fBytes("two")}};
    source.mStreamed = {{5, 1, fBytes("five")}};
    source.mExternal = {{77, 0, fBytes("x")}};
    const std::vector<u8> good = fWriteAudioFilePackage(source);
    const u32 headerSize = u32(good[4] | good[5] << 8) + 8;
    const std::vector<u8> header(good.begin(), good.begin() + headerSize);
    tAudioFilePackage package;
    // The untouched header must pass, so that each refusal below is due to its single change.
    ASSERT_TRUE(package.fParse(header, good.size()));

    const auto patched = [&](std::size_t at, u32 value)
    {
        std::vector<u8> bytes = header;
        std::memcpy(bytes.data() + at, &value, 4);
        return bytes;
    };
    const u32 mapAt = 28;
    const u32 mapSize = u32(header[12] | header[13] << 8);
    const u32 banksAt = mapAt + mapSize;
    // Several values aim at 32-bit wraparound. A language count of 0x20000000 times 8 bytes, or
    // start block 0x10000000 times block size 16, is 2^32 and would become 0 in 32 bits. Name
    // offset mapSize - 1 leaves one byte, too few for a UTF-16 terminator. Within a bank entry the
    // id is at 0, block size at 4 and start block at 12, after the table's 4-byte count.
    const struct
    {
        const char* mWhat;
        std::vector<u8> mBytes;
        u64 mPackageSize;
    } cases[] = {
        {"version 0", patched(8, 0), good.size()},
        {"tables larger than the header", patched(16, 0xFFFFFF00u), good.size()},
        {"language count past its map", patched(mapAt, 0x20000000u), good.size()},
        {"name offset outside the map", patched(mapAt + 4, 0xFFFFFFF0u), good.size()},
        {"name running past its map", patched(mapAt + 4, mapSize - 1), good.size()},
        {"bank count past its table", patched(banksAt, 3), good.size()},
        {"file past the package", patched(banksAt + 4 + 12, 0x10000000u), good.size()},
        {"huge block size", patched(banksAt + 4 + 4, 0xFFFFFFFFu), good.size()},
        {"ids out of order", patched(banksAt + 4, 9), good.size()},
        {"package shorter than its files", header, header.size()},
    };
    for (const auto& entry : cases)
    {
        tAudioFilePackage lying;
        EXPECT_FALSE(lying.fParse(entry.mBytes, entry.mPackageSize)) << entry.mWhat;
    }

    // Every entry a taken header gives lies inside the package, with a block size that is not 0.
    const auto inside = [&](const tAudioFilePackage::tEntry* entry)
    {
        // Null passes, since a flip may have changed the id sought. The 64-bit sum cannot
        // overflow, even with three maximal 32-bit values.
        return entry == nullptr ||
               (entry->mBlockSize != 0 &&
                u64(entry->mStartBlock) * entry->mBlockSize + entry->mFileSize <= good.size());
    };
    // The fixed seed repeats the same 2000 headers in each run, so a reported round can be
    // reproduced.
    std::mt19937 random(106);
    u32 taken = 0;
    for (int round = 0; round < 2000; ++round)
    {
        std::vector<u8> bytes = header;
        for (int flips = 1 + int(random() % 4); flips > 0; --flips)
        {
            bytes[random() % bytes.size()] = u8(random());
        }
        tAudioFilePackage fuzzed;
        if (fuzzed.fParse(bytes, good.size()))
        {
            ++taken;
            // The result is ignored: a flip may have altered the name, and the lookups must hold
            // with or without a language.
            fuzzed.fSetLanguage(u"german");
            for (const bool languageSpecific : {true, false})
            {
                EXPECT_TRUE(inside(fuzzed.fFindBank(1, languageSpecific))) << round;
                EXPECT_TRUE(inside(fuzzed.fFindBank(2, languageSpecific))) << round;
                EXPECT_TRUE(inside(fuzzed.fFindStreamed(5, languageSpecific))) << round;
                EXPECT_TRUE(inside(fuzzed.fFindExternal(77, languageSpecific))) << round;
            }
        }
    }
    // Flips in names, ids and unused words leave some headers sound; flips in sizes and counts not.
    EXPECT_GT(taken, 0u);
    // Together the two bounds show that the loop exercised both acceptance and refusal.
    EXPECT_LT(taken, 2000u);
}
} // namespace
} // namespace Ekr
