/*
 * Writes and reads the archive's variable-length fields, each as a 32-bit count followed by its
 * content. Reading checks the count against the bytes left before it allocates or takes a view,
 * and the caller's text is replaced after its read has succeeded.
 */
#include "game/uidata/ProfileArchive.hpp"

namespace Gav
{
void tArchiveWriter::fTextView(std::string_view text)
{
    Ekr::u32 length = static_cast<Ekr::u32>(text.size());
    fU32(length);
    fRaw(text.data(), length);
}

void tArchiveWriter::fWideText(std::u16string& text)
{
    Ekr::u32 length = static_cast<Ekr::u32>(text.size());
    fU32(length);
    for (char16_t& unit : text)
    {
        Ekr::u16 value = unit;
        fU16(value);
    }
}

bool tArchiveReader::fCount(Ekr::u32& count)
{
    count = 0;
    fU32(count);
    return fOk() && mStream.fCanRead(count);
}

bool tArchiveReader::fCountOf(Ekr::u32& count, Ekr::u32 elementBytes)
{
    Ekr::u32 read = 0;
    fU32(read);
    if (!fOk())
    {
        return false;
    }
    // The product is taken in 64 bits: a count of 0x80000001 with 2 bytes each would wrap to 2 in
    // 32 bits and pass.
    if (static_cast<Ekr::u64>(read) * elementBytes > mStream.fBytesLeft())
    {
        mStream.fSetFailed();
        return false;
    }
    count = read;
    return true;
}

void tArchiveReader::fWideText(std::u16string& text)
{
    Ekr::u32 length = 0;
    if (!fCountOf(length, 2))
    {
        return;
    }
    std::u16string read(length, u'\0');
    for (char16_t& unit : read)
    {
        Ekr::u16 value = 0;
        fU16(value);
        unit = value;
    }
    // A failure halfway leaves the caller's text as it was.
    if (fOk())
    {
        text = std::move(read);
    }
}

bool tArchiveReader::fRawText(std::string_view& text)
{
    Ekr::u32 length = 0;
    if (!fCount(length))
    {
        return false;
    }
    // The view points into the stream's own bytes, so it is turned into a string or path at once
    // by fText and fPath.
    text = std::string_view(reinterpret_cast<const char*>(mStream.fCursor()), length);
    mStream.fSkip(length);
    return fOk();
}

void tArchiveReader::fText(Ekr::tStringPtr& text)
{
    std::string_view read;
    if (fRawText(read))
    {
        text = Ekr::tStringPtr(read);
    }
}

void tArchiveReader::fPath(Ekr::tFilePathPtr& path)
{
    std::string_view read;
    if (fRawText(read))
    {
        path = Ekr::tFilePathPtr(read);
    }
}
} // namespace Gav
