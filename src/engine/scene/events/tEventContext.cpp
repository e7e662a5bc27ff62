#include "engine/scene/events/tEventContext.hpp"

namespace Ekr
{
void tEventContextArchive::fWord(u32& word)
{
    if (!mReading)
    {
        for (u32 shift = 0; shift < 32; shift += 8)
        {
            mBytes.push_back(static_cast<u8>(word >> shift));
        }
        return;
    }
    word = 0;
    if (mBytes.size() < 4 || mReadAt > mBytes.size() - 4)
    {
        mReadAt = static_cast<u32>(mBytes.size());
        return;
    }
    for (u32 shift = 0; shift < 32; shift += 8)
    {
        word |= static_cast<u32>(mBytes[mReadAt++]) << shift;
    }
}

void tEventContextArchive::fString(tStringPtr& text)
{
    if (!mReading)
    {
        const std::string_view value = text.fView();
        u32 length = static_cast<u32>(value.size());
        fWord(length);
        mBytes.insert(mBytes.end(), value.begin(), value.end());
        return;
    }
    u32 length = 0;
    fWord(length);
    const u32 available = static_cast<u32>(mBytes.size()) - mReadAt;
    length = length < available ? length : available;
    const char* begin = reinterpret_cast<const char*>(mBytes.data()) + mReadAt;
    text = tStringPtr(begin, begin + length);
    mReadAt += length;
}

void tIntEventContext::fSerialize(tEventContextArchive& archive)
{
    u32 word = static_cast<u32>(mValue);
    archive.fWord(word);
    mValue = static_cast<s32>(word);
}

void tBoolEventContext::fSerialize(tEventContextArchive& archive)
{
    u32 word = mValue ? 1u : 0u;
    archive.fWord(word);
    mValue = word != 0;
}

Rtti::tClassId tObjectEventContext::fKindClassId() noexcept
{
    static const Rtti::tClassId id = Rtti::fNewRunTimeClassId();
    return id;
}

Rtti::tClassId tVec3fEventContext::fKindClassId() noexcept
{
    static const Rtti::tClassId id = Rtti::fNewRunTimeClassId();
    return id;
}
} // namespace Ekr
