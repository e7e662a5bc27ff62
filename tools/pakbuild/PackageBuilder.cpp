/*
 * Turns a folder into one package: fCollectFolder reads the files, fBuildPackage lays out the
 * bytes, and fPackFolder joins the two and writes the result. The build checks and sorts the names
 * first, writes the header table through the image writer, then appends the stored bytes and
 * patches in their offsets, which are not known until the header is finished. Failures come back
 * as false or an empty vector, with the reason in `error`.
 */
#include "pakbuild/PackageBuilder.hpp"

#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/files/tZlibInflater.hpp"
#include "engine/resource/package/FilePackageEntries.hpp"
#include "engine/resource/depot/tResourceTypes.hpp"
#include "lipwriter/ImageWriter.hpp"
#include "platform/file/FileSystem.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace Ekr::pak
{
namespace
{
// One file on its way into the package. mFile points into fBuildPackage's own `files` vector,
// which must therefore not grow or be moved from while entries exist; sorting the entries leaves
// the files where they are.
struct tEntry
{
    std::string mName;
    u32 mHash = 0;
    const tSourceFile* mFile = nullptr;
    std::vector<u8> mStored;
    bool mCompressed = false;
};

// The stored form of a file: its zlib stream when asked for and smaller, else its bytes.
void fStore(tEntry& entry, const tBuildOptions& options)
{
    if (options.mIndexOnly)
    {
        // With no bytes kept, the entry later records a raw size of 0 and no compressed flag,
        // while its uncompressed size is still the file's real length.
        entry.mStored.clear();
        return;
    }
    const std::vector<u8>& bytes = entry.mFile->mBytes;
    // The limit keeps the casts to 32 bits exact and leaves headroom for a bound larger than the
    // input. Files of 2147483647 bytes or more are stored as they are.
    if (options.mCompress && !bytes.empty() && bytes.size() < 0xFFFFFFFFull / 2)
    {
        std::vector<u8> packed(fZlibCompressBound(static_cast<u32>(bytes.size())));
        const u32 size = fZlibCompress(bytes.data(), static_cast<u32>(bytes.size()), packed.data(),
                                       static_cast<u32>(packed.size()));
        // A result of 0 falls through to plain storage, and so does a stream that saves nothing:
        // 1000 bytes packed into 1000 stay unpacked.
        if (size != 0 && size < bytes.size())
        {
            packed.resize(size);
            entry.mStored = std::move(packed);
            entry.mCompressed = true;
            return;
        }
    }
    entry.mStored = bytes;
}
} // namespace

std::vector<u8> fBuildPackage(std::vector<tSourceFile> files, const tBuildOptions& options,
                              std::string& error)
{
    std::vector<tEntry> entries;
    std::set<std::string> names;
    for (const tSourceFile& file : files)
    {
        tEntry entry;
        // Containment, duplicates and the hash all go by the normalised name, so two spellings
        // that normalise alike are refused instead of becoming two entries.
        entry.mName = tFilePathPtr::fNormalize(file.mName);
        if (entry.mName.empty() || !fIsContainedPath(entry.mName))
        {
            error = "refused name: " + file.mName;
            return {};
        }
        if (!names.insert(entry.mName).second)
        {
            error = "name given twice: " + entry.mName;
            return {};
        }
        entry.mHash = fStableNameHash(entry.mName);
        entry.mFile = &file;
        entries.push_back(std::move(entry));
    }
    // Equal hashes are ordered by name, and names are unique by now, so the order is total: the
    // same files give the same table whatever order they came in.
    std::sort(entries.begin(), entries.end(),
              [](const tEntry& a, const tEntry& b)
              { return a.mHash != b.mHash ? a.mHash < b.mHash : a.mName < b.mName; });

    lip::ImageWriter writer;
    const u32 root = writer.fRoot<lip::tFilePackageFile>();
    writer.fFileHeader(Rtti::FixedId::tFilePackageFile, cFilePackageVersion);
    const u32 count = static_cast<u32>(entries.size());
    // Kept as an offset because it is used twice, through the writer here and on the finished
    // bytes when the file offsets are patched.
    const u32 table =
        writer.fArray<lip::tFileHeader>(root + offsetof(lip::tFilePackageFile, mFileHeaders), count);
    constexpr u32 cEntrySize = sizeof(lip::tFileHeader);
    for (u32 i = 0; i < count; ++i)
    {
        tEntry& entry = entries[i];
        fStore(entry, options);
        const u32 at = table + i * cEntrySize;
        writer.fSetText(at + offsetof(lip::tFileHeader, mFileName), entry.mName);
        writer.fWrite<u64>(at + offsetof(lip::tFileHeader, mLastModifiedTimeStamp), entry.mFile->mTime);
        writer.fWrite<u32>(
            at + offsetof(lip::tFileHeader, mClassId),
            fResourceIdFromPath(tFilePathPtr(tFilePathPtr::cNoNormalize, entry.mName)).mClassId);
        writer.fWrite<u32>(at + offsetof(lip::tFileHeader, mFlags),
                           entry.mCompressed ? cPackageEntryCompressed : 0);
        writer.fWrite<u64>(at + offsetof(lip::tFileHeader, mNumRawFileBytes), entry.mStored.size());
        writer.fWrite<u64>(at + offsetof(lip::tFileHeader, mNumRawFileBytesUncompressed),
                           entry.mFile->mBytes.size());
        writer.fWrite<u32>(at + offsetof(lip::tFileHeader, mFileNameStableHashValue), entry.mHash);
    }
    std::vector<u8> bytes = writer.fFinish();
    // Nothing is added to the header from here on, so its length is also the offset of the first
    // file's bytes.
    const u32 headerSize = static_cast<u32>(bytes.size());
    // Captures the vector rather than its data pointer, since the inserts in the loop below can
    // reallocate it.
    const auto fPatch = [&bytes](std::size_t offset, const auto& value)
    { std::memcpy(bytes.data() + offset, &value, sizeof(value)); };
    fPatch(offsetof(lip::tFilePackageFile, mHeaderTableSize), headerSize);
    for (u32 i = 0; i < count; ++i)
    {
        // With a header of 400 bytes and stored sizes of 10 and 20, the offsets are 400 and 410.
        // In an index every entry gets the header size, as nothing is appended.
        const u64 offset = bytes.size();
        fPatch(table + i * cEntrySize + offsetof(lip::tFileHeader, mRawFileOffset), offset);
        bytes.insert(bytes.end(), entries[i].mStored.begin(), entries[i].mStored.end());
    }
    return bytes;
}

bool fCollectFolder(const std::string& folder, std::vector<tSourceFile>& out, std::string& error,
                    const std::string& skip, std::vector<std::string>* warnings)
{
    namespace fs = std::filesystem;
    std::error_code code;
    if (!fs::is_directory(folder, code))
    {
        error = folder + " is not a folder";
        return false;
    }
    fs::recursive_directory_iterator walk(folder, code);
    if (code)
    {
        error = "cannot list " + folder + ": " + code.message();
        return false;
    }
    const fs::path skipped = skip.empty() ? fs::path() : fs::path(skip);
    // This form of increment reports failure through `code` instead of throwing. The loop then
    // ends as it does after the last entry, and the check behind it tells the two apart.
    for (; !code && walk != fs::recursive_directory_iterator(); walk.increment(code))
    {
        // Follows a link to a file; a link to a folder is neither a regular file nor entered.
        std::error_code ignored;
        if (!walk->is_regular_file(ignored))
        {
            continue;
        }
        const fs::path& path = walk->path();
        // Compares the files themselves, not how their paths are spelled, so a relative output
        // path still matches. When the output does not exist yet the call yields false and nothing
        // is skipped.
        if (!skipped.empty() && fs::equivalent(path, skipped, ignored))
        {
            continue;
        }
        // Named by where it lies in the folder, whatever a link points at.
        tSourceFile file;
        file.mName = path.lexically_relative(folder).generic_string();
        Platform::tFileInfo info;
        if (!Platform::fQueryOsFile(path.string(), info))
        {
            error = "cannot read " + path.string();
            return false;
        }
        if (info.mSize == 0)
        {
            if (warnings != nullptr)
            {
                warnings->push_back("left out " + file.mName + ": an empty file cannot be loaded");
            }
            continue;
        }
        std::ifstream stream(path, std::ios::binary);
        file.mBytes.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
        if (!stream.good() && !stream.eof())
        {
            error = "cannot read " + path.string();
            return false;
        }
        // The Windows unit, 100 ns since 1601, as the engine keeps file times.
        file.mTime = info.mWriteTime;
        out.push_back(std::move(file));
    }
    if (code)
    {
        error = "cannot list " + folder + ": " + code.message();
        return false;
    }
    return true;
}

bool fPackFolder(const std::string& folder, const std::string& output, const tBuildOptions& options,
                 std::string& error, std::vector<std::string>* warnings)
{
    std::vector<tSourceFile> files;
    if (!fCollectFolder(folder, files, error, output, warnings))
    {
        return false;
    }
    const std::vector<u8> bytes = fBuildPackage(std::move(files), options, error);
    // A finished package has at least its header, even without files, so an empty result can only
    // mean failure, with `error` already set.
    if (bytes.empty())
    {
        return false;
    }
    return Platform::fWriteWholeFileAt(output, bytes.data(), bytes.size(), error);
}
} // namespace Ekr::pak
