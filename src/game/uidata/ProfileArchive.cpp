#include "game/uidata/ProfileArchive.hpp"

namespace Gav
{
void tArchiveWriter::fTextView(std::string_view text)
{
    Ekr::u32 length = static_cast<Ekr::u32>(text.size());
    fU32(length);
    fRaw(text.data(), length);
}

bool tArchiveReader::fCount(Ekr::u32& count)
{
    count = 0;
    fU32(count);
    return fOk() && mStream.fCanRead(count);
}

bool tArchiveReader::fRawText(std::string_view& text)
{
    Ekr::u32 length = 0;
    if (!fCount(length))
    {
        return false;
    }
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
