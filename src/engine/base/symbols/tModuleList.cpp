#include "engine/base/symbols/tModuleList.hpp"

#include "engine/base/files/tPlatformInfo.hpp"

#include <cstring>
#include <string_view>

namespace Ekr
{
namespace
{
template <typename tValue>
void fAppendValue(tGrowableArray<u8>& bytes, tValue value)
{
    u8 raw[sizeof(tValue)];
    for (u32 i = 0; i < sizeof(tValue); ++i)
    {
        raw[i] = static_cast<u8>(static_cast<u64>(value) >> (8 * i));
    }
    bytes.fInsert(bytes.fCount(), raw, raw + sizeof(tValue));
}

void fAppendText(tGrowableArray<u8>& bytes, std::string_view text)
{
    fAppendValue<u32>(bytes, static_cast<u32>(text.size()));
    const u8* first = reinterpret_cast<const u8*>(text.data());
    bytes.fInsert(bytes.fCount(), first, first + text.size());
}

// Reads the byte form of one platform; every read checks what is left.
class tModuleReader
{
public:
    tModuleReader(const u8* data, u32 size, u32 platform) noexcept
        : mAt(data), mEnd(data + size), mPlatform(platform)
    {
    }

    u32 fLeft() const noexcept { return static_cast<u32>(mEnd - mAt); }
    const u8* fAt() const noexcept { return mAt; }

    template <typename tValue>
    bool fRead(tValue& value) noexcept
    {
        if (fLeft() < sizeof(tValue))
        {
            return false;
        }
        std::memcpy(&value, mAt, sizeof(tValue));
        fEndianSwapForPlatform(&value, sizeof(tValue), mPlatform, 1);
        mAt += sizeof(tValue);
        return true;
    }

    bool fReadBytes(void* destination, u32 count) noexcept
    {
        if (fLeft() < count)
        {
            return false;
        }
        std::memcpy(destination, mAt, count);
        mAt += count;
        return true;
    }

    // A u32 length and that many bytes.
    bool fReadText(std::string_view& text) noexcept
    {
        u32 length = 0;
        if (!fRead(length) || fLeft() < length)
        {
            return false;
        }
        text = std::string_view(reinterpret_cast<const char*>(mAt), length);
        mAt += length;
        return true;
    }

private:
    const u8* mAt;
    const u8* mEnd;
    u32 mPlatform;
};

bool fReadModule(tModuleReader& reader, tModuleInfo& module)
{
    std::string_view name;
    std::string_view path;
    const bool read = reader.fReadText(name) && reader.fRead(module.mBaseAddress) &&
                      reader.fRead(module.mModuleSize) && reader.fRead(module.mExtraValue) &&
                      reader.fRead(module.mPdbGuid.mData1) && reader.fRead(module.mPdbGuid.mData2) &&
                      reader.fRead(module.mPdbGuid.mData3) &&
                      reader.fReadBytes(module.mPdbGuid.mData4, sizeof(module.mPdbGuid.mData4)) &&
                      reader.fRead(module.mPdbAge) && reader.fReadText(path);
    if (!read)
    {
        return false;
    }
    module.mModuleName.assign(name);
    module.mPdbPath = path.empty() ? tFilePathPtr() : tFilePathPtr(path);
    return true;
}
} // namespace

void tModuleList::fWriteTo(tGrowableArray<u8>& bytes) const
{
    fAppendValue<u32>(bytes, cCurrentPlatform);
    fAppendValue<u32>(bytes, mModules.fCount());
    for (const tModuleInfo& module : mModules)
    {
        fAppendText(bytes, module.mModuleName);
        fAppendValue<u64>(bytes, module.mBaseAddress);
        fAppendValue<u32>(bytes, module.mModuleSize);
        fAppendValue<u32>(bytes, module.mExtraValue);
        fAppendValue<u32>(bytes, module.mPdbGuid.mData1);
        fAppendValue<u16>(bytes, module.mPdbGuid.mData2);
        fAppendValue<u16>(bytes, module.mPdbGuid.mData3);
        bytes.fInsert(bytes.fCount(), module.mPdbGuid.mData4, module.mPdbGuid.mData4 + 8);
        fAppendValue<u32>(bytes, module.mPdbAge);
        fAppendText(bytes, module.mPdbPath.fView());
    }
}

const u8* tModuleList::fReadFrom(const u8* data, u32 size)
{
    fClear();
    // The platform word is read as it is stored: it says how the rest is.
    u32 platform = cPlatformCount;
    if (data == nullptr || size < 4)
    {
        return data;
    }
    std::memcpy(&platform, data, 4);
    if (platform >= cPlatformCount)
    {
        return data;
    }
    tModuleReader reader(data + 4, size - 4, platform);
    u32 count = 0;
    if (!reader.fRead(count) || count > reader.fLeft() / tModuleInfo::cStoredSize ||
        !mModules.fSetCapacity(count))
    {
        return data;
    }
    mModules.fSetCount(count);
    for (tModuleInfo& module : mModules)
    {
        if (!fReadModule(reader, module))
        {
            fClear();
            return data;
        }
    }
    return reader.fAt();
}
} // namespace Ekr
