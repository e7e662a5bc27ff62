#pragma once

// Writes load-in-place images: lays out stored records in one growing block, writes class ids,
// encodes stored pointers as file offset + 4 with the owner bit on exactly one pointer per run,
// aligns each run to its element's natural alignment, and builds the string, path, resource-id
// and resource tables of a file base. Records are addressed by their offsets in the image.

#include "engine/base/core/Types.hpp"
#include "engine/resource/lip/lip.hpp"
#include "engine/resource/lip/tLoadInPlaceFileBase.hpp"
#include "engine/rtti/tClassId.hpp"
#include "engine/rtti/tDescribe.hpp"

#include <cstddef>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Ekr::lip
{
// An image in a 16-byte aligned block of exactly its size, as a loader holds one.
class OwnedImage
{
public:
    OwnedImage() noexcept = default;
    explicit OwnedImage(const std::vector<u8>& bytes);
    OwnedImage(OwnedImage&& other) noexcept;
    OwnedImage& operator=(OwnedImage&& other) noexcept;
    ~OwnedImage();

    u8* fData() const noexcept { return mData; }
    u64 fSize() const noexcept { return mSize; }

private:
    u8* mData = nullptr;
    u64 mSize = 0;
};

// A copy of an image with one to three mutations drawn from the seed: a flipped bit, or (one in
// four) the image cut short at a random offset, never below one byte.
std::vector<u8> fMutatedCopy(const std::vector<u8>& bytes, u32 seed);

class ImageWriter
{
public:
    // The root record at offset 0; a serialisable root gets its class id.
    template <typename T>
    u32 fRoot()
    {
        const u32 offset = fRun<T>(1);
        fSetClassIdIfSerializable<T>(offset);
        return offset;
    }

    // A zeroed run of `count` records of T, aligned for T; its offset.
    template <typename T>
    u32 fRun(u32 count = 1)
    {
        return fAllocate(static_cast<u64>(sizeof(T)) * count, alignof(T));
    }

    // A run of serialisable records, each with its class id (that of T unless given).
    template <typename T>
    u32 fRecords(u32 count = 1, Rtti::tClassId classId = 0)
    {
        const u32 offset = fRun<T>(count);
        for (u32 i = 0; i < count; ++i)
        {
            fSetClassId(offset + i * static_cast<u32>(sizeof(T)),
                        classId != 0 ? classId : Rtti::fClassIdOf<T>());
        }
        return offset;
    }

    void fSetClassId(u32 offset, Rtti::tClassId classId) { fWrite<u32>(offset, classId); }

    template <typename T>
    void fWrite(u32 offset, const T& value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        std::memcpy(mBytes.data() + offset, &value, sizeof(T));
    }

    template <typename T>
    T fRead(u32 offset) const
    {
        static_assert(std::is_trivially_copyable_v<T>);
        T value;
        std::memcpy(&value, mBytes.data() + offset, sizeof(T));
        return value;
    }

    // Points the stored pointer at `field` to `target`. The first pointer to the start of a
    // run owns it; later ones, and pointers into a run, do not.
    void fPoint(u32 field, u32 target);
    // Points the array at `field` to `count` items at `items`.
    void fPointArray(u32 field, u32 items, u32 count);
    // A new zeroed run of `count` T for the array at `field`; the run's offset.
    template <typename T>
    u32 fArray(u32 field, u32 count)
    {
        const u32 items = fRun<T>(count);
        fPointArray(field, items, count);
        return items;
    }
    // Marks a record embedded by value in another as walked through its container, so that
    // pointers to it (a table's, say) do not own it.
    void fMarkEmbedded(u32 offset) { mOwned[offset] = true; }

    // Zero-terminated characters in a run of their own; the count includes the terminator.
    void fSetText(u32 arrayField, std::string_view text);
    // String and path fields: a text record per distinct text, shared by every field with it.
    void fSetStr(u32 field, std::string_view text);
    void fSetPath(u32 field, std::string_view text);

    // The header of a file whose root derives from the load-in-place file base.
    void fFileHeader(Rtti::tClassId fileType, u32 version);
    // Table entries, each in a run of its own and listed in its table; their offsets.
    u32 fStringEntry(std::string_view text);
    u32 fPathEntry(std::string_view text);
    u32 fResourceIdEntry(Rtti::tClassId classId, std::string_view path);
    u32 fResourcePtrEntry(Rtti::tClassId classId, std::string_view path);
    // Lists an entry written elsewhere (embedded in a record) in its table.
    void fListStringEntry(u32 offset) { mStringTable.push_back(offset); }

    // Writes the file base's tables (when the root is a file base) and hands out the bytes.
    std::vector<u8> fFinish();
    OwnedImage fFinishImage() { return OwnedImage(fFinish()); }

    u32 fSize() const noexcept { return static_cast<u32>(mBytes.size()); }

private:
    template <typename T>
    void fSetClassIdIfSerializable(u32 offset)
    {
        if (Rtti::fDescriptorOf<T>().mIsSerializable != 0)
        {
            fSetClassId(offset, Rtti::fClassIdOf<T>());
        }
        mRootIsFile = Rtti::fDescriptorOf<T>().fIsA(Rtti::fDescriptorOf<tLoadInPlaceFileBase>());
    }

    u32 fAllocate(u64 bytes, u32 align);
    u32 fResourceEntry(u32 size, std::vector<u32>& table, Rtti::tClassId classId, std::string_view path);
    u32 fTextRecord(std::map<std::string, u32, std::less<>>& records, std::string_view text);
    void fWriteTable(u32 field, const std::vector<u32>& entries);

    std::vector<u8> mBytes;
    // Start of each run -> whether a pointer already owns it.
    std::map<u32, bool> mOwned;
    // Start of each run -> its end, to tell pointers into a run.
    std::map<u32, u32> mRunEnds;
    std::map<std::string, u32, std::less<>> mStringRecords;
    std::map<std::string, u32, std::less<>> mPathRecords;
    std::vector<u32> mStringTable, mPathTable, mResourceIdTable, mResourcePtrTable;
    bool mRootIsFile = false;
};
} // namespace Ekr::lip
