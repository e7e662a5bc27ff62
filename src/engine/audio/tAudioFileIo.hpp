#pragma once

// The program's file I/O for the sound engine: names and ids resolve to loose files below a
// base path (with the bank or audio-source path and the language folder) or to files inside
// file packages loaded into memory as lookup tables; reads and writes are blocking calls of
// the platform file layer.
//
// A package ("AKPK", little-endian, offsets from the file start):
//   0 magic, 4 header size (bytes of header after these 8), 8 version (at least 1),
//   12 language map size, 16 bank table size, 20 streamed-file table size,
//   24 external-file table size, 28 the four tables in that order.
//   Language map: u32 count, then {u32 name offset from the map's start, u32 language id};
//   names are zero-terminated UTF-16, lower case, ascending.
//   Bank and streamed-file tables: u32 count, then {u32 id, u32 block size, u32 file size,
//   u32 start block, u32 language id}, ascending by id, then language.
//   External-file table: the same with a u64 id (24 bytes an entry).
//   A file's data starts at start block x block size.
// Packages come from outside: every count is checked against its table's size, every name
// lies with its terminator inside the map, every file lies inside the package, and each table
// must be in order; a package that fails any check is refused with result 2.

#include "engine/base/core/Types.hpp"
#include "platform/sound/SoundEngine.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace Ekr
{
// Result codes of the file I/O (the sound engine's values).
constexpr s32 cAudioIoSuccess = 1;
constexpr s32 cAudioIoFail = 2;
constexpr s32 cAudioIoInvalidLanguage = 22;
constexpr s32 cAudioIoInvalidParameter = 31;
constexpr s32 cAudioIoPathNotFound = 36;
constexpr s32 cAudioIoFileNotFound = 66;
// Paths hold at most this many characters with their terminating zero.
constexpr u32 cAudioMaxPath = 260;

// The 64-bit FNV-1 hash of a name lower-cased (A to Z), the id of an external file.
u64 fAudioFileId64(std::u16string_view name) noexcept;

// What a package holds, for the tools and tests that write packages.
struct tAudioPackageSource
{
    struct tFile
    {
        u64 mId = 0;
        u32 mLanguageId = 0;
        std::vector<u8> mBytes;
    };
    // Lower-case names and their ids (not 0).
    std::vector<std::pair<std::u16string, u32>> mLanguages;
    std::vector<tFile> mBanks;
    std::vector<tFile> mStreamed;
    std::vector<tFile> mExternal;
    u32 mBlockSize = 16;
};
// The package's bytes: tables sorted as readers need them, each file on a block boundary.
std::vector<u8> fWriteAudioFilePackage(const tAudioPackageSource& source);

class tAudioFileLocation
{
public:
    // 31 when the path with the longer of the other two and the language would be too long;
    // 36 when it names no existing folder (it is kept all the same).
    s32 fSetBasePath(std::u16string_view path);
    s32 fSetBankPath(std::u16string_view path);
    s32 fSetAudioSrcPath(std::u16string_view path);

    const std::u16string& fBasePath() const noexcept { return mBasePath; }

    // The full path of a file name or id for these flags; 31 or 2 when it cannot be made.
    s32 fFullPath(std::u16string_view name, Platform::Sound::eOpenMode mode,
                  const Platform::Sound::tFileSystemFlags* flags, std::u16string& path) const;
    s32 fFullPath(u32 fileId, const Platform::Sound::tFileSystemFlags* flags, std::u16string& path) const;

private:
    bool fFits(std::u16string_view path, const std::u16string& other1, const std::u16string& other2) const;

    std::u16string mBasePath;
    std::u16string mBankPath;
    std::u16string mAudioSrcPath;
};

// One loaded package: its header's tables and its open file.
class tAudioFilePackage
{
public:
    struct tEntry
    {
        u64 mId = 0;
        u32 mBlockSize = 0;
        u32 mFileSize = 0;
        u32 mStartBlock = 0;
        u32 mLanguageId = 0;
    };

    ~tAudioFilePackage();

    // Checks and takes the tables of a header (the first header size + 8 bytes of a package of
    // `packageSize` bytes); false when the header is not sound.
    bool fParse(const std::vector<u8>& header, u64 packageSize);
    // 1, or 22 when the map has two or more languages and none is this one (the language then
    // stays 0).
    s32 fSetLanguage(std::u16string_view language);
    // The entry of an id in the bank (codec 0), streamed-file or external table, or null.
    const tEntry* fFindBank(u32 id, bool languageSpecific) const noexcept;
    const tEntry* fFindStreamed(u32 id, bool languageSpecific) const noexcept;
    const tEntry* fFindExternal(u64 id, bool languageSpecific) const noexcept;

    u32 mId = 0;
    u32 mLanguageId = 0;
    Platform::Sound::tFileDescriptor mFile;

private:
    const tEntry* fFind(const std::vector<tEntry>& table, u64 id, bool languageSpecific) const noexcept;

    std::vector<std::pair<std::u16string, u32>> mLanguages;
    std::vector<tEntry> mBanks;
    std::vector<tEntry> mStreamed;
    std::vector<tEntry> mExternal;
};

// The low-level I/O the sound engine reads through: loose files and packages. One instance
// serves the program (`fInstance`); the audio system initialises and terminates it.
class tAudioFilePackageIO : public Platform::Sound::tLowLevelIo
{
public:
    static tAudioFilePackageIO& fInstance();
    ~tAudioFilePackageIO() override;

    // 2 unless the device settings name the blocking scheduler (1) or the device cannot be made.
    s32 fInit(const Platform::Sound::tDeviceSettings& settings, bool asyncOpen);
    void fTerm();

    tAudioFileLocation& fLocation() noexcept { return mLocation; }

    // Loads a package named relative to the base path; its id is the hash of the name.
    s32 fLoadFilePackage(std::u16string_view name, u32& packageId);
    s32 fUnloadFilePackage(u32 packageId);
    s32 fUnloadAllFilePackages();
    u32 fPackageCount() const noexcept { return static_cast<u32>(mPackages.size()); }

    s32 fOpen(const std::u16string& fileName, Platform::Sound::eOpenMode mode,
              const Platform::Sound::tFileSystemFlags* flags, bool& synchronous,
              Platform::Sound::tFileDescriptor& file) override;
    s32 fOpen(u32 fileId, Platform::Sound::eOpenMode mode, const Platform::Sound::tFileSystemFlags* flags,
              bool& synchronous, Platform::Sound::tFileDescriptor& file) override;
    s32 fRead(Platform::Sound::tFileDescriptor& file, void* buffer, u32 bytes, u64 offset,
              u32& done) override;
    s32 fWrite(Platform::Sound::tFileDescriptor& file, const void* data, u32 bytes, u64 offset,
               u32& done) override;
    s32 fClose(Platform::Sound::tFileDescriptor& file) override;
    u32 fBlockSize(Platform::Sound::tFileDescriptor& file) override;

private:
    static void fOnLanguageChanged(void* cookie);
    s32 fOpenLoose(const std::u16string& path, Platform::Sound::eOpenMode mode,
                   Platform::Sound::tFileDescriptor& file);
    void fFillFromPackage(const tAudioFilePackage& package, const tAudioFilePackage::tEntry& entry,
                          Platform::Sound::tFileDescriptor& file) const;

    tAudioFileLocation mLocation;
    Platform::Sound::tDeviceId mDeviceId = Platform::Sound::cInvalidDevice;
    bool mAsyncOpen = false;
    bool mObservingLanguage = false;
    // In load order: the first package holding an id wins.
    std::vector<tAudioFilePackage*> mPackages;
};
} // namespace Ekr
