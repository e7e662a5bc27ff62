#include "engine/base/files/tFilePathPtr.hpp"

#include "engine/base/text/StringUtil.hpp"
#include "engine/base/text/tFixedString.hpp"
#include "engine/base/core/tNeverDestroyed.hpp"

namespace Ekr
{
namespace
{
// Paths up to this many characters are normalised and joined without touching the heap.
constexpr u32 cPathBuffer = 256;

bool fIsSeparator(char c) noexcept
{
    return c == '/' || c == '\\';
}

char fLowerC(char c) noexcept
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Calls `use` with the normalised text.
template <typename tUse>
void fWithNormalized(std::string_view text, u32 platform, tUse&& use)
{
    char buffer[cPathBuffer];
    const u32 length = tFilePathPtr::fNormalize(buffer, cPathBuffer, text, platform);
    if (length < cPathBuffer)
    {
        use(std::string_view(buffer, length));
        return;
    }
    use(std::string_view(tFilePathPtr::fNormalize(text, platform)));
}
} // namespace

tInternTable& fPathInternTable() noexcept
{
    static tNeverDestroyed<tInternTable> table("tFilePathPtrString",
                                               std::initializer_list<std::string_view>{""});
    return table.fGet();
}

const tFilePathPtr tFilePathPtr::cRootPath(tFilePathPtr::cNoNormalize, "/");

tFilePathPtr::tFilePathPtr(const char* text, u32 platform) noexcept
    : tFilePathPtr(std::string_view(text != nullptr ? text : ""), platform)
{
}

tFilePathPtr::tFilePathPtr(std::string_view text, u32 platform) noexcept
{
    fIntern(*this, text, platform);
}

tFilePathPtr::tFilePathPtr(const tFilePathPtr& other, u32 platform) noexcept
{
    fIntern(*this, other.fView(), platform);
}

tFilePathPtr::tFilePathPtr(const char16_t* text, u32 platform) noexcept
    : tFilePathPtr(std::u16string_view(text != nullptr ? text : u""), platform)
{
}

tFilePathPtr::tFilePathPtr(std::u16string_view text, u32 platform) noexcept
{
    fIntern(*this, StringUtil::fWideToUtf8(text), platform);
}

tFilePathPtr::tFilePathPtr(tNoNormalize, std::string_view text) noexcept
{
    fAssignText(text);
}

tFilePathPtr::tFilePathPtr(tNoNormalize, std::u16string_view text) noexcept
{
    fAssignText(StringUtil::fWideToUtf8(text));
}

u32 tFilePathPtr::fNormalize(char* buffer, u32 capacity, std::string_view text, u32 platform) noexcept
{
    const char separator = fPlatformPathSeparator(platform);
    const std::size_t n = text.size();
    u32 written = 0;
    const auto put = [&](char c)
    {
        if (written + 1 < capacity)
        {
            buffer[written] = c;
        }
        ++written;
    };
    for (std::size_t j = 0; j < n; ++j)
    {
        const char c = text[j];
        if (c == '"')
        {
            continue;
        }
        if (fIsSeparator(c))
        {
            // The last separator of a run decides; none at the start or at the very end.
            const bool nextIsSeparator = j + 1 < n && fIsSeparator(text[j + 1]);
            if (!nextIsSeparator && written > 0 && j != n - 1)
            {
                put(separator);
            }
            continue;
        }
        put(fLowerC(c));
    }
    if (capacity > 0)
    {
        buffer[written < capacity ? written : capacity - 1] = 0;
    }
    return written;
}

std::string tFilePathPtr::fNormalize(std::string_view text, u32 platform)
{
    std::string result(text.size() + 1, '\0');
    const u32 length = fNormalize(result.data(), static_cast<u32>(result.size()), text, platform);
    result.resize(length);
    return result;
}

void tFilePathPtr::fIntern(tFilePathPtr& handle, std::string_view text, u32 platform) noexcept
{
    fWithNormalized(text, platform, [&](std::string_view normalized) { handle.fAssignText(normalized); });
}

u32 tFilePathPtr::fInternId(std::string_view text) noexcept
{
    u32 id = tInternTable::cNullId;
    fWithNormalized(text, cCurrentPlatform,
                    [&id](std::string_view normalized) { id = fPathInternTable().fIntern(normalized); });
    return id;
}

void tFilePathPtr::fInternAsIs(tFilePathPtr& handle, std::string_view text) noexcept
{
    handle.fAssignText(text);
}

tFilePathPtr tFilePathPtr::fConstructPath(const tFilePathPtr& a, const tFilePathPtr& b, u32 platform) noexcept
{
    const tFilePathPtr parts[] = {a, b};
    return fConstructPath(parts, 2, platform);
}

tFilePathPtr tFilePathPtr::fConstructPath(const tFilePathPtr& a, const tFilePathPtr& b, const tFilePathPtr& c,
                                          u32 platform) noexcept
{
    const tFilePathPtr parts[] = {a, b, c};
    return fConstructPath(parts, 3, platform);
}

tFilePathPtr tFilePathPtr::fConstructPath(const tFilePathPtr* parts, u32 count, u32 platform) noexcept
{
    const char separator = fPlatformPathSeparator(platform);
    tFixedStringN<cPathBuffer> text(true);
    for (u32 i = 0; i < count; ++i)
    {
        const std::string_view part = parts[i].fView();
        if (text.fCount() != 0 && !part.empty() && text.fView().back() != separator)
        {
            text.fAppendChar(separator);
        }
        text.fAppend(part);
    }
    return tFilePathPtr(cNoNormalize, text.fView());
}

tFilePathPtr tFilePathPtr::fAppend(const tFilePathPtr& path, const char* suffix) noexcept
{
    tFixedStringN<cPathBuffer> text(true);
    text.fAppend(path.fView());
    text.fAppend(suffix);
    return tFilePathPtr(cNoNormalize, text.fView());
}

tFilePathPtr tFilePathPtr::fMakeRelative(const tFilePathPtr& path, const tFilePathPtr& base,
                                         u32 platform) noexcept
{
    const std::string_view text = path.fView();
    const std::string_view prefix = base.fView();
    if (prefix.empty())
    {
        return tFilePathPtr(text, platform);
    }
    if (!text.starts_with(prefix))
    {
        return tFilePathPtr();
    }
    if (text.size() == prefix.size())
    {
        return tFilePathPtr(std::string_view(), platform);
    }
    if (!fIsSeparator(text[prefix.size()]) && text[prefix.size()] != fPlatformPathSeparator(platform))
    {
        return tFilePathPtr();
    }
    return tFilePathPtr(text.substr(prefix.size() + 1), platform);
}

std::string_view tFilePathPtr::fParentDirectoryText(u32 levels, u32 platform) const noexcept
{
    const char separator = fPlatformPathSeparator(platform);
    const std::string_view text = fView();
    std::size_t p = text.rfind(separator);
    if (p == std::string_view::npos)
    {
        return {};
    }
    // A trailing separator marks no level of its own.
    s64 remaining = static_cast<s64>(levels) - (p != text.size() - 1 ? 1 : 0);
    while (remaining > 0 && p != 0)
    {
        do
        {
            --p;
        } while (p > 0 && text[p] != separator);
        --remaining;
    }
    if (remaining > 0 || text[p] != separator)
    {
        return {};
    }
    return p == 0 ? std::string_view("/") : text.substr(0, p);
}

tFilePathPtr tFilePathPtr::fParentDirectory(u32 levels, u32 platform) const noexcept
{
    const std::string_view text = fParentDirectoryText(levels, platform);
    return text.empty() ? tFilePathPtr() : tFilePathPtr(cNoNormalize, text);
}

void tFilePathPtr::fNormalizeForPc() noexcept
{
    if (!fNull())
    {
        fIntern(*this, fView(), cPlatformPcDx11);
    }
}
} // namespace Ekr
