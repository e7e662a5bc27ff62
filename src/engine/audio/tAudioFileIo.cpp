/*
 * Resolves the sound engine's file requests, by name or by number, to an entry inside a loaded
 * package or to a loose file on disk. Packages are searched first, in load order; otherwise
 * tAudioFileLocation builds a path from the base, bank or audio source folder and the current
 * language. The resulting descriptor carries everything that reading and closing need: a non-zero
 * mCustomParam marks a file inside a package, whose handle the package owns, and zero marks a
 * loose file that owns its handle. fWriteAudioFilePackage produces the same layout that
 * tAudioFilePackage::fParse accepts.
 */
#include "engine/audio/tAudioFileIo.hpp"

#include "engine/audio/tSoundBank.hpp"
#include "engine/base/text/StringUtil.hpp"
#include "platform/file/FileSystem.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Ekr
{
namespace
{
namespace Sound = Platform::Sound;

constexpr u32 cCodecBank = 0;
constexpr u32 cCodecPackage = 11;
constexpr u32 cCodecNoBasePath = 201;
constexpr u32 cCompanyExternal = 1;
// Decimal digits and suffix counted for a file made from an id.
constexpr u32 cIdNameLength = 15;

// Changes only the letters A to Z, so results don't depend on the system's locale.
char16_t fLower(char16_t c) noexcept
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

// An operating-system path (absolute, or relative to the working folder) as an engine path,
// so that the file layer finds its parts in any case and refuses one that climbs out.
std::string fEnginePathOf(const std::u16string& path)
{
    std::string text = StringUtil::fWideToUtf8(path);
    std::replace(text.begin(), text.end(), '\\', '/');
    // A leading slash has no drive, so the one that holds the host's root folder is put in front.
    // If there is none the result is empty, and callers treat an empty engine path as a file or
    // folder that isn't there.
    if (!text.empty() && text.front() == '/')
    {
        const std::string drive = Platform::fHostFolderAsEnginePath("/");
        return drive.empty() ? std::string() : drive + text;
    }
    return text;
}

u32 fRead32(const u8* at) noexcept
{
    // Assembles the value from single bytes, lowest first, so it works at any alignment and on any
    // byte order. The caller must have checked that four bytes are there.
    return u32(at[0]) | u32(at[1]) << 8 | u32(at[2]) << 16 | u32(at[3]) << 24;
}

// A table's entries: count checked against the table's size, the order ascending by id, then
// language, every file inside the package.
bool fParseTable(const u8* table, u32 size, bool wideIds, u64 packageSize,
                 std::vector<tAudioFilePackage::tEntry>& out)
{
    out.clear();
    // A size of zero is a valid table without entries. Any other size must at least hold the
    // count.
    if (size == 0)
    {
        return true;
    }
    if (size < 4)
    {
        return false;
    }
    const u32 count = fRead32(table);
    // An entry is its id (4 bytes, or 8 for external files) followed by four 32-bit fields: block
    // size, file size, start block and language id.
    const u32 entrySize = wideIds ? 24 : 20;
    // The product is taken in 64 bits so that a huge count can't wrap, and the check comes before
    // the resize so that a false count can't cause a huge allocation. Two narrow entries need a
    // size of at least 4 + 40 = 44.
    if (u64(count) * entrySize > size - 4)
    {
        return false;
    }
    out.resize(count);
    const u8* at = table + 4;
    for (u32 i = 0; i < count; ++i, at += entrySize)
    {
        tAudioFilePackage::tEntry& entry = out[i];
        entry.mId = wideIds ? (u64(fRead32(at)) | u64(fRead32(at + 4)) << 32) : fRead32(at);
        const u8* rest = at + (wideIds ? 8 : 4);
        entry.mBlockSize = fRead32(rest);
        entry.mFileSize = fRead32(rest + 4);
        entry.mStartBlock = fRead32(rest + 8);
        entry.mLanguageId = fRead32(rest + 12);
        // A block size of 0 is refused because descriptors use that value to mark loose files. The
        // end of the file is computed in 64 bits, where even the largest 32-bit values can't
        // overflow.
        if (entry.mBlockSize == 0 ||
            u64(entry.mStartBlock) * entry.mBlockSize + entry.mFileSize > packageSize)
        {
            return false;
        }
        // Equal keys are refused as well as descending ones: fFind does a binary search, which
        // needs the order and expects one entry for each id and language.
        if (i != 0 && std::make_pair(out[i - 1].mId, out[i - 1].mLanguageId) >=
                          std::make_pair(entry.mId, entry.mLanguageId))
        {
            return false;
        }
    }
    return true;
}
} // namespace

// A 64-bit FNV-1 hash of the lower-cased name: it multiplies first and then mixes in the byte.
// Swapping the two steps would change the ids and no longer find files in existing packages.
u64 fAudioFileId64(std::u16string_view name) noexcept
{
    // Each character goes in as the byte of the system code page; names of files are ASCII.
    u64 hash = 14695981039346656037ull;
    for (char16_t c : name)
    {
        const char16_t lower = fLower(c);
        hash *= 1099511628211ull;
        // Characters from 0x100 up all count as '?', so two names that differ only in such
        // characters get the same id.
        hash ^= static_cast<u8>(lower < 0x100 ? lower : u'?');
    }
    return hash;
}

std::vector<u8> fWriteAudioFilePackage(const tAudioPackageSource& source)
{
    // Writes the lowest byte first, matching fRead32.
    const auto put32 = [](std::vector<u8>& out, u32 value)
    {
        for (int shift = 0; shift < 32; shift += 8)
        {
            out.push_back(static_cast<u8>(value >> shift));
        }
    };
    auto languages = source.mLanguages;
    // The parser demands ascending names, since the language lookup is a binary search. Sorting a
    // copy leaves the caller's source alone.
    std::sort(languages.begin(), languages.end());
    std::vector<u8> map;
    put32(map, u32(languages.size()));
    std::vector<u8> names;
    for (const auto& [name, id] : languages)
    {
        // Name offsets count from the start of the map: past the 4-byte count, the 8-byte pairs of
        // all languages and the names already written. With two languages the first name is at 4 +
        // 16 = 20.
        put32(map, u32(4 + languages.size() * 8 + names.size()));
        put32(map, id);
        for (char16_t c : name)
        {
            names.push_back(static_cast<u8>(c));
            names.push_back(static_cast<u8>(c >> 8));
        }
        // Names are stored as 16-bit characters and end with a 16-bit zero, which the parser looks
        // for.
        names.push_back(0);
        names.push_back(0);
    }
    map.insert(map.end(), names.begin(), names.end());
    // Padding to four bytes keeps the tables after the map aligned; it is included in the map's
    // stored size.
    while (map.size() % 4 != 0)
    {
        map.push_back(0);
    }
    using tFiles = std::vector<tAudioPackageSource::tFile>;
    // Orders by id and then language, the same key that fParseTable checks and fFind searches. The
    // files arrive by value, so the source stays unsorted.
    const auto sorted = [](tFiles files)
    {
        std::sort(files.begin(), files.end(),
                  [](const auto& a, const auto& b)
                  { return std::make_pair(a.mId, a.mLanguageId) < std::make_pair(b.mId, b.mLanguageId); });
        return files;
    };
    const tFiles tables[3] = {sorted(source.mBanks), sorted(source.mStreamed), sorted(source.mExternal)};
    // Each table starts with a 4-byte count, even when it has no entries. External entries are 24
    // bytes instead of 20 because their ids have 64 bits.
    const u32 sizes[4] = {u32(map.size()), u32(4 + tables[0].size() * 20), u32(4 + tables[1].size() * 20),
                          u32(4 + tables[2].size() * 24)};
    // The leading 28 bytes are the four-letter mark, the header size, the version and the four
    // section sizes.
    const u32 headerBytes = 28 + sizes[0] + sizes[1] + sizes[2] + sizes[3];
    const u32 block = std::max(source.mBlockSize, 1u);
    // Files start on block boundaries, so the header's end is rounded up. With one bank, one
    // external file and no languages the header has 88 bytes; blocks of 32 then put the first file
    // in block 3, at byte 96.
    u32 nextBlock = (headerBytes + block - 1) / block;
    std::vector<u8> out = {'A', 'K', 'P', 'K'};
    // The stored size leaves out the mark and the size field itself; fParse and fLoadFilePackage
    // add the 8 back.
    put32(out, headerBytes - 8);
    put32(out, 1);
    for (u32 size : sizes)
    {
        put32(out, size);
    }
    out.insert(out.end(), map.begin(), map.end());
    // File bytes are collected separately, because the tables must be finished before the first of
    // them can be written.
    std::vector<u8> data;
    for (int table = 0; table < 3; ++table)
    {
        put32(out, u32(tables[table].size()));
        for (const tAudioPackageSource::tFile& file : tables[table])
        {
            put32(out, u32(file.mId));
            if (table == 2)
            {
                put32(out, u32(file.mId >> 32));
            }
            put32(out, block);
            put32(out, u32(file.mBytes.size()));
            put32(out, nextBlock);
            put32(out, file.mLanguageId);
            // Pads with zeros up to the file's block; data begins where the header ends, hence the
            // subtraction. With an 88-byte header and blocks of 32, block 3 needs 96 - 88 = 8
            // zeros. If that file has 10 bytes, it ends at 106 and the next starts in block 4.
            data.resize(std::size_t(nextBlock) * block - headerBytes, 0);
            data.insert(data.end(), file.mBytes.begin(), file.mBytes.end());
            nextBlock = u32((headerBytes + data.size() + block - 1) / block);
        }
    }
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// Tests the worst combination a new folder can end up in: itself, the longer of the two others,
// the language name and a separator. The language is the one current at the time of the call, so
// fFullPath checks the length again for each file.
bool tAudioFileLocation::fFits(std::u16string_view path, const std::u16string& other1,
                               const std::u16string& other2) const
{
    const std::size_t longer = std::max(other1.size(), other2.size());
    return longer + Sound::fGetCurrentLanguage().size() + path.size() + 1 <= cAudioMaxPath - 1;
}

s32 tAudioFileLocation::fSetBasePath(std::u16string_view path)
{
    if (!fFits(path, mBankPath, mAudioSrcPath))
    {
        return cAudioIoInvalidParameter;
    }
    // The path is stored before the folder is looked up, so it remains set when
    // cAudioIoPathNotFound is returned. Only a path that is too long leaves the previous one in
    // place.
    mBasePath = path;
    Platform::tFileInfo info;
    const std::string enginePath = fEnginePathOf(mBasePath);
    if (enginePath.empty() || !Platform::fQueryFile(enginePath, info) || !info.mIsDirectory)
    {
        return cAudioIoPathNotFound;
    }
    return cAudioIoSuccess;
}

s32 tAudioFileLocation::fSetBankPath(std::u16string_view path)
{
    if (!fFits(path, mBasePath, mAudioSrcPath))
    {
        return cAudioIoInvalidParameter;
    }
    // The folders are joined without adding separators, so this path must end with its own. Unlike
    // the base path, it isn't looked up on disk.
    mBankPath = path;
    return cAudioIoSuccess;
}

s32 tAudioFileLocation::fSetAudioSrcPath(std::u16string_view path)
{
    if (!fFits(path, mBasePath, mBankPath))
    {
        return cAudioIoInvalidParameter;
    }
    mAudioSrcPath = path;
    return cAudioIoSuccess;
}

s32 tAudioFileLocation::fFullPath(std::u16string_view name, Sound::eOpenMode mode,
                                  const Sound::tFileSystemFlags* flags, std::u16string& path) const
{
    if (name.size() >= cAudioMaxPath)
    {
        return cAudioIoInvalidParameter;
    }
    path.clear();
    // The base folder is left out only for company 0 with the codec cCodecNoBasePath, whose names
    // are used as they come. Without flags the base folder applies.
    if (flags == nullptr || flags->mCompanyId != 0 || flags->mCodecId != cCodecNoBasePath)
    {
        path = mBasePath;
    }
    // The bank and language folders are added for reading only; a file opened for writing goes
    // straight into the base folder.
    if (mode == Sound::eOpenMode::cRead && flags != nullptr)
    {
        if (flags->mCompanyId == 0 && flags->mCodecId == cCodecBank)
        {
            path += mBankPath;
        }
        if (flags->mIsLanguageSpecific)
        {
            const std::u16string language = Sound::fGetCurrentLanguage();
            if (!language.empty())
            {
                path += language;
                path += u'\\';
            }
        }
    }
    path += name;
    // The finished path is left in the output even when it is too long, so callers must go by the
    // result.
    return path.size() >= cAudioMaxPath ? cAudioIoFail : cAudioIoSuccess;
}

s32 tAudioFileLocation::fFullPath(u32 fileId, const Sound::tFileSystemFlags* flags,
                                  std::u16string& path) const
{
    // A number alone doesn't tell the folder or suffix, so flags are required here, unlike in the
    // overload that takes a name.
    if (flags == nullptr || flags->mCompanyId > cCompanyExternal)
    {
        return cAudioIoFail;
    }
    path = mBasePath;
    // The codec chooses folder and suffix together: bank 7 in a language folder becomes base, bank
    // path, language, then "7.bnk", while any non-zero codec uses the audio source folder and
    // ".wem".
    path += flags->mCodecId != 0 ? mAudioSrcPath : mBankPath;
    const std::u16string language = Sound::fGetCurrentLanguage();
    if (flags->mIsLanguageSpecific && !language.empty())
    {
        path += language;
        path += u'\\';
    }
    // Checked before the name is made, for the longest case: "4294967295.wem" has 14 characters,
    // so a path that passes stays shorter than cAudioMaxPath.
    if (path.size() + cIdNameLength > cAudioMaxPath)
    {
        return cAudioIoFail;
    }
    char name[24];
    std::snprintf(name, sizeof(name), flags->mCodecId != 0 ? "%u.wem" : "%u.bnk", fileId);
    for (const char* c = name; *c != 0; ++c)
    {
        path += static_cast<char16_t>(*c);
    }
    return cAudioIoSuccess;
}

// The package owns its open file. Descriptors of files inside it hold the same handle and must not
// be used after this point.
tAudioFilePackage::~tAudioFilePackage()
{
    delete reinterpret_cast<Platform::tFile*>(mFile.mHandle);
}

// Fills the languages and the three tables from a complete header. On failure the members may be
// partly filled, so the object must be dropped, as fLoadFilePackage does.
bool tAudioFilePackage::fParse(const std::vector<u8>& header, u64 packageSize)
{
    if (header.size() < 28 || std::memcmp(header.data(), "AKPK", 4) != 0)
    {
        return false;
    }
    const u8* data = header.data();
    const u64 total = u64(fRead32(data + 4)) + 8;
    const u32 version = fRead32(data + 8);
    const u32 sizes[4] = {fRead32(data + 12), fRead32(data + 16), fRead32(data + 20), fRead32(data + 24)};
    // The header must be exactly as long as it says. The section sizes are added in 64 bits so
    // that they can't wrap, and they may leave unused bytes at the end.
    if (version < 1 || total != header.size() || 28 + u64(sizes[0]) + sizes[1] + sizes[2] + sizes[3] > total)
    {
        return false;
    }
    const u8* map = data + 28;
    const u32 mapSize = sizes[0];
    mLanguages.clear();
    if (mapSize != 0)
    {
        if (mapSize < 4)
        {
            return false;
        }
        const u32 count = fRead32(map);
        if (u64(count) * 8 > mapSize - 4)
        {
            return false;
        }
        for (u32 i = 0; i < count; ++i)
        {
            const u32 offset = fRead32(map + 4 + i * 8);
            const u32 id = fRead32(map + 8 + i * 8);
            std::u16string name;
            u64 at = offset;
            for (;;)
            {
                // Checked for each character, so an offset outside the map or a name without its
                // closing zero ends the parse instead of reading past the map.
                if (at + 2 > mapSize)
                {
                    return false;
                }
                const char16_t c = static_cast<char16_t>(map[at] | map[at + 1] << 8);
                at += 2;
                if (c == 0)
                {
                    break;
                }
                name += c;
            }
            // Names must be strictly ascending, which also rules out duplicates, because
            // fSetLanguage finds them by binary search.
            if (!mLanguages.empty() && mLanguages.back().first >= name)
            {
                return false;
            }
            mLanguages.emplace_back(std::move(name), id);
        }
    }
    // The sections lie one after another, so each start follows from the sizes before it; their
    // sum was checked above.
    const u8* banks = map + sizes[0];
    const u8* streamed = banks + sizes[1];
    const u8* external = streamed + sizes[2];
    return fParseTable(banks, sizes[1], false, packageSize, mBanks) &&
           fParseTable(streamed, sizes[2], false, packageSize, mStreamed) &&
           fParseTable(external, sizes[3], true, packageSize, mExternal);
}

s32 tAudioFilePackage::fSetLanguage(std::u16string_view language)
{
    // Id 0 stands for no particular language. It is also the key fFind uses for files that aren't
    // language-specific.
    if (mLanguages.empty() || language.empty())
    {
        mLanguageId = 0;
        return cAudioIoSuccess;
    }
    // Only the requested name is lower-cased, so a language matches when the package stores its
    // name in lower case.
    std::u16string lower(language);
    std::transform(lower.begin(), lower.end(), lower.begin(), fLower);
    const auto found =
        std::lower_bound(mLanguages.begin(), mLanguages.end(), lower,
                         [](const auto& entry, const std::u16string& key) { return entry.first < key; });
    const u32 id = found != mLanguages.end() && found->first == lower ? found->second : 0;
    // A missing language is an error only when the package lists at least two. With a single one
    // the call succeeds, and id 0 stays in use.
    if (id != 0 || mLanguages.size() < 2)
    {
        mLanguageId = id;
        return cAudioIoSuccess;
    }
    mLanguageId = 0;
    return cAudioIoInvalidLanguage;
}

const tAudioFilePackage::tEntry* tAudioFilePackage::fFind(const std::vector<tEntry>& table, u64 id,
                                                          bool languageSpecific) const noexcept
{
    // The match must be exact: a language-specific request doesn't fall back to the entry with
    // language 0. The returned pointer refers into the table and lives as long as the package
    // keeps it.
    const auto key = std::make_pair(id, languageSpecific ? mLanguageId : 0u);
    const auto found = std::lower_bound(table.begin(), table.end(), key,
                                        [](const tEntry& entry, const auto& wanted)
                                        { return std::make_pair(entry.mId, entry.mLanguageId) < wanted; });
    return found != table.end() && found->mId == key.first && found->mLanguageId == key.second ? &*found
                                                                                               : nullptr;
}

const tAudioFilePackage::tEntry* tAudioFilePackage::fFindBank(u32 id, bool languageSpecific) const noexcept
{
    return fFind(mBanks, id, languageSpecific);
}

const tAudioFilePackage::tEntry* tAudioFilePackage::fFindStreamed(u32 id,
                                                                  bool languageSpecific) const noexcept
{
    return fFind(mStreamed, id, languageSpecific);
}

const tAudioFilePackage::tEntry* tAudioFilePackage::fFindExternal(u64 id,
                                                                  bool languageSpecific) const noexcept
{
    return fFind(mExternal, id, languageSpecific);
}

tAudioFilePackageIO& tAudioFilePackageIO::fInstance()
{
    static tAudioFilePackageIO instance;
    return instance;
}

tAudioFilePackageIO::~tAudioFilePackageIO()
{
    fUnloadAllFilePackages();
}

s32 tAudioFilePackageIO::fInit(const Sound::tDeviceSettings& settings, bool asyncOpen)
{
    if (settings.mSchedulerFlags != 1)
    {
        return cAudioIoFail;
    }
    mAsyncOpen = asyncOpen;
    // Registers as the engine's resolver only when there is none yet, so an existing one keeps
    // handling the requests. fTerm likewise removes the resolver only if it is this object.
    if (Sound::fGetFileLocationResolver() == nullptr)
    {
        Sound::fSetFileLocationResolver(this);
    }
    mDeviceId = Sound::fCreateDevice(settings);
    return mDeviceId == Sound::cInvalidDevice ? cAudioIoFail : cAudioIoSuccess;
}

void tAudioFilePackageIO::fTerm()
{
    fUnloadAllFilePackages();
    if (mObservingLanguage)
    {
        // The observer holds a bare pointer to this object, so it must be removed when the object
        // stops serving. The flag prevents removing one that was never added.
        Sound::fRemoveLanguageChangeObserver(this);
        mObservingLanguage = false;
    }
    if (Sound::fGetFileLocationResolver() == this)
    {
        Sound::fSetFileLocationResolver(nullptr);
    }
    Sound::fDestroyDevice(mDeviceId);
    mDeviceId = Sound::cInvalidDevice;
}

void tAudioFilePackageIO::fOnLanguageChanged(void* cookie)
{
    // The cookie is the object that fLoadFilePackage passed at registration. Files opened earlier
    // keep their descriptors; the new language affects later lookups.
    auto* io = static_cast<tAudioFilePackageIO*>(cookie);
    const std::u16string language = Sound::fGetCurrentLanguage();
    for (tAudioFilePackage* package : io->mPackages)
    {
        package->fSetLanguage(language);
    }
}

s32 tAudioFilePackageIO::fLoadFilePackage(std::u16string_view name, u32& packageId)
{
    packageId = 0;
    // With this codec fOpen skips the package search and goes to a loose file in the base folder,
    // so a package is not looked for inside another package.
    const Sound::tFileSystemFlags flags{0, cCodecPackage, false};
    // Asks for an immediate open, because the header is read right away; a deferred open would
    // leave no handle.
    bool synchronous = true;
    auto package = std::make_unique<tAudioFilePackage>();
    const s32 opened =
        fOpen(std::u16string(name), Sound::eOpenMode::cRead, &flags, synchronous, package->mFile);
    if (opened != cAudioIoSuccess)
    {
        return opened;
    }
    const u64 packageSize = u64(package->mFile.mFileSize);
    // The first 8 bytes tell how long the header is, so they are read and checked before the rest
    // is allocated.
    std::vector<u8> header(8);
    u32 done = 0;
    if (fRead(package->mFile, header.data(), 8, 0, done) != cAudioIoSuccess || done != 8 ||
        std::memcmp(header.data(), "AKPK", 4) != 0 || fRead32(header.data() + 4) == 0)
    {
        return cAudioIoFail;
    }
    // The whole header must lie in the package before any of it is read.
    const u64 headerSize = u64(fRead32(header.data() + 4)) + 8;
    if (headerSize > packageSize)
    {
        return cAudioIoFail;
    }
    header.resize(std::size_t(headerSize));
    // The resize kept the first 8 bytes, so reading goes on behind them and fParse receives the
    // header in one piece. On each failure here the unique_ptr drops the package, which also
    // closes its file.
    if (fRead(package->mFile, header.data() + 8, u32(headerSize - 8), 8, done) != cAudioIoSuccess ||
        done != headerSize - 8 || !package->fParse(header, packageSize))
    {
        return cAudioIoFail;
    }
    // The observer is registered once, with the first package, and then serves all packages until
    // fTerm.
    if (!mObservingLanguage)
    {
        if (Sound::fAddLanguageChangeObserver(&fOnLanguageChanged, this) != Sound::cSuccess)
        {
            return cAudioIoFail;
        }
        mObservingLanguage = true;
    }
    // The language result doesn't stop the load. A caller may receive cAudioIoInvalidLanguage
    // although the package is in use and packageId is valid.
    const s32 result = package->fSetLanguage(Sound::fGetCurrentLanguage());
    package->mId = Sound::fIdFromString(StringUtil::fWideToUtf8(name));
    packageId = package->mId;
    mPackages.push_back(package.release());
    return result;
}

s32 tAudioFilePackageIO::fUnloadFilePackage(u32 packageId)
{
    for (auto it = mPackages.begin(); it != mPackages.end(); ++it)
    {
        // Removes the first package with this id and returns at once, since erasing invalidates
        // the iterator. A second package loaded under the same name would need another call.
        if ((*it)->mId == packageId)
        {
            delete *it;
            mPackages.erase(it);
            return cAudioIoSuccess;
        }
    }
    return cAudioIoFail;
}

s32 tAudioFilePackageIO::fUnloadAllFilePackages()
{
    for (tAudioFilePackage* package : mPackages)
    {
        delete package;
    }
    mPackages.clear();
    return cAudioIoSuccess;
}

void tAudioFilePackageIO::fFillFromPackage(const tAudioFilePackage& package,
                                           const tAudioFilePackage::tEntry& entry,
                                           Sound::tFileDescriptor& file) const
{
    file.mFileSize = entry.mFileSize;
    // Widened before multiplying, so files beyond 4 GB are reached. Start block 3 with blocks of
    // 2048 gives byte 6144.
    file.mStartOffset = u64(entry.mStartBlock) * entry.mBlockSize;
    // The block size doubles as the mark of a package file: fRead then limits the range, fWrite
    // refuses and fClose leaves the handle alone.
    file.mCustomParam = entry.mBlockSize;
    file.mHandle = package.mFile.mHandle;
    file.mDeviceId = mDeviceId;
}

s32 tAudioFilePackageIO::fOpenLoose(const std::u16string& path, Sound::eOpenMode mode,
                                    Sound::tFileDescriptor& file)
{
    Platform::tFile::eMode fileMode = Platform::tFile::eMode::cRead;
    switch (mode)
    {
        case Sound::eOpenMode::cRead:
            break;
        case Sound::eOpenMode::cWriteOverwrite:
            fileMode = Platform::tFile::eMode::cWrite;
            break;
        default:
            // Writes that keep a file's bytes and read-write opens have no form in the file layer.
            return cAudioIoInvalidParameter;
    }
    const std::string enginePath = fEnginePathOf(path);
    auto opened = std::make_unique<Platform::tFile>();
    if (enginePath.empty() || !opened->fOpen(enginePath, fileMode))
    {
        Platform::tFileInfo info;
        // Separates a file that doesn't exist from one that exists but couldn't be opened.
        return enginePath.empty() || !Platform::fQueryFile(enginePath, info) ? cAudioIoFileNotFound
                                                                             : cAudioIoFail;
    }
    file.mFileSize = opened->fSize();
    file.mStartOffset = 0;
    file.mCustomParam = 0;
    file.mDeviceId = mDeviceId;
    // Ownership passes to the descriptor; the file stays open until fClose, or until the
    // destructor of the package whose mFile this is.
    file.mHandle = reinterpret_cast<std::intptr_t>(opened.release());
    return cAudioIoSuccess;
}

s32 tAudioFilePackageIO::fOpen(const std::u16string& fileName, Sound::eOpenMode mode,
                               const Sound::tFileSystemFlags* flags, bool& synchronous,
                               Sound::tFileDescriptor& file)
{
    // Packages are read-only and their lookup needs the flags, so writes and requests without
    // flags go directly to loose files.
    if (mode == Sound::eOpenMode::cRead && flags != nullptr)
    {
        const tAudioFilePackage::tEntry* entry = nullptr;
        for (const tAudioFilePackage* package : mPackages)
        {
            if (flags->mCompanyId == 0 && flags->mCodecId == cCodecBank)
            {
                // Banks are found by the id made from their name, external files by the 64-bit
                // hash. Other names skip the tables.
                entry = package->fFindBank(fSoundIdFromName(fileName), flags->mIsLanguageSpecific);
            }
            else if (flags->mCompanyId == cCompanyExternal)
            {
                entry = package->fFindExternal(fAudioFileId64(fileName), flags->mIsLanguageSpecific);
            }
            if (entry != nullptr)
            {
                fFillFromPackage(*package, *entry, file);
                // Tells the caller that the descriptor is complete, even if a deferred open would
                // have been accepted.
                synchronous = true;
                return cAudioIoSuccess;
            }
        }
    }
    file.mCustomParam = 0;
    // An open is deferred only when the caller allows it and fInit asked for it. The descriptor
    // then gets just the device and a size of 0; no path is built and no missing file is noticed
    // yet.
    if (!synchronous && mAsyncOpen)
    {
        file.mFileSize = 0;
        file.mDeviceId = mDeviceId;
        return cAudioIoSuccess;
    }
    synchronous = true;
    std::u16string path;
    if (mLocation.fFullPath(fileName, mode, flags, path) != cAudioIoSuccess)
    {
        return cAudioIoFail;
    }
    return fOpenLoose(path, mode, file);
}

s32 tAudioFilePackageIO::fOpen(u32 fileId, Sound::eOpenMode mode, const Sound::tFileSystemFlags* flags,
                               bool& synchronous, Sound::tFileDescriptor& file)
{
    if (mode == Sound::eOpenMode::cRead && flags != nullptr)
    {
        // The external table is keyed by name hash, so the number is turned into its file name,
        // such as "7.wem", and hashed once before the loop.
        u64 externalId = 0;
        if (flags->mCompanyId == cCompanyExternal)
        {
            char name[24];
            std::snprintf(name, sizeof(name), "%u.wem", fileId);
            externalId = fAudioFileId64(StringUtil::fUtf8ToWide(name));
        }
        for (const tAudioFilePackage* package : mPackages)
        {
            const tAudioFilePackage::tEntry* entry = nullptr;
            if (flags->mCompanyId == 0)
            {
                // For company 0 a codec other than the bank codec means a streamed file, which has
                // its own table.
                entry = flags->mCodecId == cCodecBank
                            ? package->fFindBank(fileId, flags->mIsLanguageSpecific)
                            : package->fFindStreamed(fileId, flags->mIsLanguageSpecific);
            }
            else if (flags->mCompanyId == cCompanyExternal)
            {
                entry = package->fFindExternal(externalId, flags->mIsLanguageSpecific);
            }
            if (entry != nullptr)
            {
                fFillFromPackage(*package, *entry, file);
                synchronous = true;
                return cAudioIoSuccess;
            }
        }
    }
    file.mCustomParam = 0;
    if (!synchronous && mAsyncOpen)
    {
        file.mFileSize = 0;
        file.mDeviceId = mDeviceId;
        return cAudioIoSuccess;
    }
    synchronous = true;
    std::u16string path;
    // This overload fails when the flags are missing, so a request by number without flags ends
    // here.
    if (mLocation.fFullPath(fileId, flags, path) != cAudioIoSuccess)
    {
        return cAudioIoFail;
    }
    return fOpenLoose(path, mode, file);
}

s32 tAudioFilePackageIO::fRead(Sound::tFileDescriptor& file, void* buffer, u32 bytes, u64 offset, u32& done)
{
    done = 0;
    const auto* opened = reinterpret_cast<const Platform::tFile*>(file.mHandle);
    if (opened == nullptr)
    {
        return cAudioIoFail;
    }
    // Inside a package a read stays inside its file.
    if (file.mCustomParam != 0)
    {
        // Reading at or past the end is a success with 0 bytes.
        if (offset >= u64(file.mFileSize))
        {
            return cAudioIoSuccess;
        }
        // Without this limit a read would run on into the next file of the package. In a file of
        // 1000 bytes, 200 bytes asked for at offset 900 become 100.
        bytes = u32(std::min<u64>(bytes, u64(file.mFileSize) - offset));
    }
    // A short read still returns success, so callers that need all bytes must compare done, as
    // fLoadFilePackage does. For loose files mStartOffset is 0.
    done = u32(opened->fReadAt(buffer, bytes, file.mStartOffset + offset));
    return cAudioIoSuccess;
}

s32 tAudioFilePackageIO::fWrite(Sound::tFileDescriptor& file, const void* data, u32 bytes, u64 offset,
                                u32& done)
{
    done = 0;
    auto* opened = reinterpret_cast<Platform::tFile*>(file.mHandle);
    // Files inside a package can't be written. The seek comes first because fWrite has no offset
    // of its own.
    if (opened == nullptr || file.mCustomParam != 0 || !opened->fSeek(s64(offset), 0))
    {
        return cAudioIoFail;
    }
    done = u32(opened->fWrite(data, bytes));
    // A partial write counts as a failure, but done still reports how many bytes were written.
    return done == bytes ? cAudioIoSuccess : cAudioIoFail;
}

s32 tAudioFilePackageIO::fClose(Sound::tFileDescriptor& file)
{
    // The handle belongs to the package and is shared by all files opened from it, so closing one
    // of them must not touch it.
    if (file.mCustomParam != 0)
    {
        return cAudioIoSuccess;
    }
    auto* opened = reinterpret_cast<Platform::tFile*>(file.mHandle);
    // Cleared before anything else, so closing the same descriptor again fails instead of deleting
    // the file twice.
    file.mHandle = 0;
    if (opened == nullptr)
    {
        return cAudioIoFail;
    }
    const bool closed = opened->fClose();
    // Deleted even when closing reports an error; the result only passes that error on.
    delete opened;
    return closed ? cAudioIoSuccess : cAudioIoFail;
}

u32 tAudioFilePackageIO::fBlockSize(Sound::tFileDescriptor& file)
{
    // Loose files can be read from any byte, which a block size of 1 expresses; package files
    // report the block size of their entry.
    return file.mCustomParam != 0 ? file.mCustomParam : 1;
}
} // namespace Ekr
