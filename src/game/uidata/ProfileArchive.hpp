#pragma once

// The field readers and writers of the user profile's archive. A record visits its fields once
// with either side, so that what is written and what is read can never drift apart:
//
//     template <typename tArchive> void fArchive(tArchive& archive) { archive.fU32(mValue); ... }
//
// Writing appends each field in the writer's byte order (this program's). Reading swaps values
// written for a platform of the other byte order, and checks before every step: a value needs
// its bytes, and a text of length N or a list or map of count N needs at least N bytes left
// before anything is allocated for it. After the first failure every further step does nothing,
// so a record read from a short or lying archive stops where the archive went wrong.
//
// Maps of text keys are kept ordered by the text itself, so that a profile is written in the
// same order on every run.

#include "engine/base/files/tBinaryStream.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/text/tStringPtr.hpp"

#include <map>
#include <string>
#include <string_view>

namespace Gav
{
struct tTextLess
{
    bool operator()(const Ekr::tStringPtr& a, const Ekr::tStringPtr& b) const noexcept
    {
        return a.fView() < b.fView();
    }
};
template <typename tValue>
using tTextMap = std::map<Ekr::tStringPtr, tValue, tTextLess>;

class tArchiveWriter
{
public:
    static constexpr bool cReading = false;

    explicit tArchiveWriter(Ekr::tBinaryStream& stream) noexcept : mStream(stream) {}
    bool fOk() const noexcept { return !mStream.fFailed(); }
    Ekr::u8 fVersion() const noexcept { return mStream.mVersion; }
    Ekr::tBinaryStream& fStream() noexcept { return mStream; }

    void fU8(Ekr::u8& value) { fRaw(&value, 1); }
    void fU16(Ekr::u16& value) { fRaw(&value, 2); }
    void fU32(Ekr::u32& value) { fRaw(&value, 4); }
    void fS32(Ekr::s32& value) { fRaw(&value, 4); }
    void fU64(Ekr::u64& value) { fRaw(&value, 8); }
    void fS64(Ekr::s64& value) { fRaw(&value, 8); }
    void fF32(Ekr::f32& value) { fRaw(&value, 4); }
    // Bytes that are never swapped.
    void fBytes(Ekr::u8* bytes, Ekr::u32 count) { fRaw(bytes, count); }
    void fText(Ekr::tStringPtr& text) { fTextView(text.fView()); }
    void fPath(Ekr::tFilePathPtr& path) { fTextView(path.fView()); }
    void fTextView(std::string_view text);
    // The count of a list or map that follows.
    bool fCount(Ekr::u32& count)
    {
        fU32(count);
        return fOk();
    }
    bool fUncheckedCount(Ekr::u32& count) { return fCount(count); }
    // The count of a list whose elements take at least `elementBytes` each.
    bool fCountOf(Ekr::u32& count, Ekr::u32) { return fCount(count); }
    // A UTF-16 text: its count of code units, then the units.
    void fWideText(std::u16string& text);

private:
    void fRaw(const void* bytes, Ekr::u32 count)
    {
        if (fOk())
        {
            mStream.fWrite(bytes, count);
        }
    }

    Ekr::tBinaryStream& mStream;
};

class tArchiveReader
{
public:
    static constexpr bool cReading = true;

    explicit tArchiveReader(Ekr::tBinaryStream& stream) noexcept : mStream(stream) {}
    bool fOk() const noexcept { return !mStream.fFailed(); }
    Ekr::u8 fVersion() const noexcept { return mStream.mVersion; }
    Ekr::tBinaryStream& fStream() noexcept { return mStream; }

    void fU8(Ekr::u8& value) { fValue(value); }
    void fU16(Ekr::u16& value) { fValue(value); }
    void fU32(Ekr::u32& value) { fValue(value); }
    void fS32(Ekr::s32& value) { fValue(value); }
    void fU64(Ekr::u64& value) { fValue(value); }
    void fS64(Ekr::s64& value) { fValue(value); }
    void fF32(Ekr::f32& value) { fValue(value); }
    void fBytes(Ekr::u8* bytes, Ekr::u32 count)
    {
        if (fOk())
        {
            mStream.fRead(bytes, count);
        }
    }
    void fText(Ekr::tStringPtr& text);
    void fPath(Ekr::tFilePathPtr& path);
    // A count, failing the stream when fewer bytes than elements are left.
    bool fCount(Ekr::u32& count);
    // A count taken as it is: its elements are read one by one and fail as they run out.
    bool fUncheckedCount(Ekr::u32& count)
    {
        count = 0;
        fU32(count);
        return fOk();
    }
    // A count, failing the stream when fewer than count times `elementBytes` bytes are left.
    bool fCountOf(Ekr::u32& count, Ekr::u32 elementBytes);
    // A UTF-16 text: its count of code units (checked against the bytes left), then the units.
    void fWideText(std::u16string& text);

private:
    template <typename T>
    void fValue(T& value)
    {
        if (!fOk())
        {
            return;
        }
        T read{};
        mStream.fRead(&read, sizeof(T));
        if (fOk())
        {
            Ekr::fEndianSwapForPlatform(&read, sizeof(T), mStream.mPlatform, 1);
            value = read;
        }
    }
    // A length-prefixed text; false when the stream failed.
    bool fRawText(std::string_view& text);

    Ekr::tBinaryStream& mStream;
};

// A map of text keys: the count, then key and value pairs. Reading finds or inserts each key
// (entries the archive lacks stay) and stops at the first failure.
template <typename tArchive, typename tValue, typename tValueFn>
void fArchiveMap(tArchive& archive, tTextMap<tValue>& map, tValueFn&& value, bool checkCount = true)
{
    Ekr::u32 count = static_cast<Ekr::u32>(map.size());
    if (!(checkCount ? archive.fCount(count) : archive.fUncheckedCount(count)))
    {
        return;
    }
    if constexpr (tArchive::cReading)
    {
        for (Ekr::u32 i = 0; i < count && archive.fOk(); ++i)
        {
            Ekr::tStringPtr key;
            archive.fText(key);
            if (!archive.fOk())
            {
                return;
            }
            value(key, map[key]);
        }
    }
    else
    {
        for (auto& [key, entry] : map)
        {
            if (!archive.fOk())
            {
                return;
            }
            Ekr::tStringPtr written = key;
            archive.fText(written);
            value(key, entry);
        }
    }
}

// A list: the count, then the elements. Reading resizes the list to the count first.
template <typename tArchive, typename tList, typename tElementFn>
void fArchiveList(tArchive& archive, tList& list, tElementFn&& element)
{
    Ekr::u32 count = static_cast<Ekr::u32>(list.size());
    if (!archive.fCount(count))
    {
        return;
    }
    if constexpr (tArchive::cReading)
    {
        list.clear();
        list.resize(count);
    }
    for (auto& item : list)
    {
        if (!archive.fOk())
        {
            return;
        }
        element(item);
    }
}
} // namespace Gav
