/*
 * Builds a load-in-place image in one growing byte vector, where fAllocate reserves runs and
 * fPoint links them by offset. The first pointer made to the start of a run is marked as its
 * owner, so the order of the calls matters. Texts set through fSetStr and fSetPath share a record
 * when equal, while the entry methods make a new record each time and list it for the tables that
 * fFinish writes last. OwnedImage keeps bytes in 16-byte aligned memory, and fMutatedCopy makes
 * altered copies of them.
 */
#include "lipwriter/ImageWriter.hpp"

#include "engine/resource/lip/tLoadInPlaceFileBase.hpp"
#include "engine/resource/lip/tLoadInPlaceReferences.hpp"

#include <algorithm>
#include <new>
#include <random>
#include <stdexcept>
#include <utility>

namespace Ekr::lip
{
// Makes one to three changes, each a cut (one draw in four) or the flip of a single bit. The same
// seed and bytes give the same copy, as the standard fixes the generator's sequence.
std::vector<u8> fMutatedCopy(const std::vector<u8>& bytes, u32 seed)
{
    std::mt19937 random(seed);
    std::vector<u8> copy = bytes;
    for (u32 m = 1 + random() % 3; m > 0 && !copy.empty(); --m)
    {
        const u32 at = random() % static_cast<u32>(copy.size());
        if (random() % 4 == 0)
        {
            // The drawn place is below the size, so this never lengthens the copy, and the minimum
            // of 1 keeps it from becoming empty.
            copy.resize(std::max<std::size_t>(at, 1));
        }
        else
        {
            copy[at] ^= static_cast<u8>(1u << (random() % 8));
        }
    }
    return copy;
}

OwnedImage::OwnedImage(const std::vector<u8>& bytes) : mSize(bytes.size())
{
    // Memory from the aligned operator new must go back through the aligned operator delete, with
    // the same 16.
    mData = static_cast<u8*>(::operator new(bytes.empty() ? 1 : bytes.size(), std::align_val_t(16)));
    std::memcpy(mData, bytes.data(), bytes.size());
}

OwnedImage::OwnedImage(OwnedImage&& other) noexcept
    : mData(std::exchange(other.mData, nullptr)), mSize(std::exchange(other.mSize, 0))
{
}

OwnedImage& OwnedImage::operator=(OwnedImage&& other) noexcept
{
    // Without this test, a move onto itself would free the data.
    if (this != &other)
    {
        ::operator delete(mData, std::align_val_t(16));
        mData = std::exchange(other.mData, nullptr);
        mSize = std::exchange(other.mSize, 0);
    }
    return *this;
}

OwnedImage::~OwnedImage()
{
    ::operator delete(mData, std::align_val_t(16));
}

u32 ImageWriter::fAllocate(u64 bytes, u32 align)
{
    const u64 start = (mBytes.size() + align - 1) / align * align;
    // fPoint stores an offset plus 4, so this limit keeps the stored sum at or below 0x7FFFFFFF.
    // The throw comes before the resize and leaves the image as it was.
    if (start + bytes > 0x7FFFFFFBu)
    {
        throw std::length_error("an image is at most 2 GB");
    }
    mBytes.resize(start + bytes, 0);
    const u32 offset = static_cast<u32>(start);
    mOwned.emplace(offset, false);
    mRunEnds[offset] = static_cast<u32>(start + bytes);
    return offset;
}

void ImageWriter::fPoint(u32 field, u32 target)
{
    bool owner = false;
    if (const auto run = mOwned.find(target); run != mOwned.end() && !run->second)
    {
        run->second = true;
        owner = true;
    }
    // The added 4 keeps a target at offset 0 apart from null, which is written as 0. Offset 32 is
    // stored as 36, joined with cOwnerBit for the first pointer to that run.
    fWrite<u32>(field, (target + 4) | (owner ? cOwnerBit : 0));
}

void ImageWriter::fPointArray(u32 field, u32 items, u32 count)
{
    if (count == 0)
    {
        fWrite<u32>(field, 0);
    }
    else
    {
        fPoint(field, items);
    }
    fWrite<u32>(field + 4, count);
}

void ImageWriter::fSetText(u32 arrayField, std::string_view text)
{
    // The count includes the terminator, so "abc" takes 4; that last byte is not copied and relies
    // on the run being zero-filled. The data pointer is taken after fRun, which can move mBytes.
    const u32 chars = fRun<char>(static_cast<u32>(text.size() + 1));
    std::memcpy(mBytes.data() + chars, text.data(), text.size());
    fPointArray(arrayField, chars, static_cast<u32>(text.size() + 1));
}

u32 ImageWriter::fTextRecord(std::map<std::string, u32, std::less<>>& records, std::string_view text)
{
    if (const auto found = records.find(text); found != records.end())
    {
        return found->second;
    }
    const u32 record = fRun<tStringPtrString>();
    fSetText(record + static_cast<u32>(offsetof(tSharedStringBase, mCharBuffer)), text);
    records.emplace(std::string(text), record);
    return record;
}

void ImageWriter::fSetStr(u32 field, std::string_view text)
{
    fPoint(field, fTextRecord(mStringRecords, text));
}

void ImageWriter::fSetPath(u32 field, std::string_view text)
{
    fPoint(field, fTextRecord(mPathRecords, text));
}

// Writes at fixed offsets from the start of the image, so the root must already lie there.
void ImageWriter::fFileHeader(Rtti::tClassId fileType, u32 version)
{
    std::memcpy(mBytes.data() + offsetof(tBinaryFileBase, mSignature), cSignature, sizeof(cSignature));
    fWrite<u32>(offsetof(tBinaryFileBase, mFileType), fileType);
    fWrite<u32>(offsetof(tBinaryFileBase, mVersion), version);
}

u32 ImageWriter::fStringEntry(std::string_view text)
{
    const u32 entry = fRun<tLoadInPlaceStringPtr>();
    fSetText(entry + offsetof(tLoadInPlaceStringPtr, mRawString), text);
    mStringTable.push_back(entry);
    return entry;
}

u32 ImageWriter::fPathEntry(std::string_view text)
{
    const u32 entry = fRun<tLoadInPlaceFilePathPtr>();
    fSetText(entry + offsetof(tLoadInPlaceFilePathPtr, mRawString), text);
    mPathTable.push_back(entry);
    return entry;
}

// The size tells the two kinds of record apart; both are filled through the leading fields of the
// id.
u32 ImageWriter::fResourceEntry(u32 size, std::vector<u32>& table, Rtti::tClassId classId,
                                std::string_view path)
{
    // A resource reference begins with the fields of a resource id.
    const u32 entry = fAllocate(size, alignof(tLoadInPlaceResourceId));
    fWrite<u32>(entry + offsetof(tLoadInPlaceResourceId, mClassId), classId);
    fSetText(entry + offsetof(tLoadInPlaceResourceId, mRawPath), path);
    table.push_back(entry);
    return entry;
}

u32 ImageWriter::fResourceIdEntry(Rtti::tClassId classId, std::string_view path)
{
    return fResourceEntry(sizeof(tLoadInPlaceResourceId), mResourceIdTable, classId, path);
}

u32 ImageWriter::fResourcePtrEntry(Rtti::tClassId classId, std::string_view path)
{
    return fResourceEntry(sizeof(tLoadInPlaceResourcePtr), mResourcePtrTable, classId, path);
}

void ImageWriter::fWriteTable(u32 field, const std::vector<u32>& entries)
{
    const u32 items = fArray<Ptr<void*>>(field, static_cast<u32>(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        fPoint(items + static_cast<u32>(4 * i), entries[i]);
    }
}

// The tables come last because they list the entries made so far; one added after this call is in
// none of them. An entry that a field already points to keeps that field as its owner.
std::vector<u8> ImageWriter::fFinish()
{
    if (mRootIsFile)
    {
        fWriteTable(offsetof(tLoadInPlaceFileBase, mStringPtrTable), mStringTable);
        fWriteTable(offsetof(tLoadInPlaceFileBase, mFilePathPtrTable), mPathTable);
        fWriteTable(offsetof(tLoadInPlaceFileBase, mResourceIdTable), mResourceIdTable);
        fWriteTable(offsetof(tLoadInPlaceFileBase, mResourcePtrTable), mResourcePtrTable);
    }
    return mBytes;
}
} // namespace Ekr::lip
