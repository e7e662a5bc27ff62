/*
 * Turns localisation source text into the image of a localisation file. The line parser collects
 * string and path entries in two lists, converting display texts from UTF-8 to UTF-16, and stops
 * at the first bad line. The lists then go through fLocalizationImage, which pairs each path with
 * a resource class, to fImage, which writes the records. Callers that already have the lists can
 * start at fLocalizationImage.
 */
#include "locc/LocCompiler.hpp"

#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/resource/depot/tResourceTypes.hpp"
#include "engine/resource/localisation/tLocalizationFile.hpp"
#include "lipwriter/ImageWriter.hpp"

#include <cstddef>

namespace Ekr::Tools
{
namespace
{
// pathClasses runs parallel to paths and needs an entry for each of them. Records are kept as
// offsets, which stay valid while the writer's block grows. The order of the writer calls decides
// the layout, so changing it changes the image's bytes.
std::vector<u8> fImage(const tLocStrings& strings, const tLocPaths& paths,
                       const std::vector<Rtti::tClassId>& pathClasses)
{
    using lip::tLocalizationFile;
    lip::ImageWriter writer;
    const u32 root = writer.fRoot<tLocalizationFile>();
    writer.fFileHeader(Rtti::FixedId::tLocalizationFile, cLocalizationFileVersion);
    const u32 strings0 = writer.fArray<tLocalizationFile::tStringEntry>(
        root + offsetof(tLocalizationFile, mRawStrings), static_cast<u32>(strings.size()));
    for (u32 i = 0; i < strings.size(); ++i)
    {
        const u32 at = strings0 + i * sizeof(tLocalizationFile::tStringEntry);
        writer.fPoint(at, writer.fStringEntry(strings[i].first));
        const std::u16string& text = strings[i].second;
        // One char more than the text: runs start zeroed, so the terminator is there without being
        // written. An empty text still gets a run of one char.
        const u32 chars = writer.fArray<char16_t>(at + 4, static_cast<u32>(text.size() + 1));
        for (u32 c = 0; c < text.size(); ++c)
        {
            writer.fWrite<char16_t>(chars + 2 * c, text[c]);
        }
    }
    const u32 paths0 = writer.fArray<tLocalizationFile::tPathEntry>(
        root + offsetof(tLocalizationFile, mRawPaths), static_cast<u32>(paths.size()));
    for (u32 i = 0; i < paths.size(); ++i)
    {
        const u32 at = paths0 + i * sizeof(tLocalizationFile::tPathEntry);
        writer.fPoint(at, writer.fStringEntry(paths[i].first));
        writer.fPoint(at + 4, writer.fResourceIdEntry(pathClasses[i], paths[i].second));
    }
    return writer.fFinish();
}

// UTF-8 to UTF-16; false for a malformed sequence or an encoded surrogate.
bool fToUtf16(std::string_view text, std::u16string& out)
{
    out.clear();
    for (std::size_t i = 0; i < text.size();)
    {
        const u8 lead = static_cast<u8>(text[i]);
        const u32 extra = lead < 0x80           ? 0
                          : (lead >> 5) == 0x6  ? 1
                          : (lead >> 4) == 0xe  ? 2
                          : (lead >> 3) == 0x1e ? 3
                                                : 4;
        if (extra == 4)
        {
            return false;
        }
        // Masks the length bits off the lead byte. For E2 82 AC, extra is 2 and the mask 0x0f,
        // leaving 2; the next bytes make it 0x82 and then 0x20ac.
        u32 code = extra == 0 ? lead : lead & (0x3f >> extra);
        for (u32 k = 1; k <= extra; ++k)
        {
            if (i + k >= text.size())
            {
                return false;
            }
            const u8 next = static_cast<u8>(text[i + k]);
            if ((next & 0xc0) != 0x80)
            {
                return false;
            }
            code = (code << 6) | (next & 0x3f);
        }
        static constexpr u32 cLeast[] = {0, 0x80, 0x800, 0x10000};
        // The shortest form is demanded: C0 AF decodes to 0x2f, which is below 0x80 and is
        // refused.
        if (code < cLeast[extra] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
        {
            return false;
        }
        if (code >= 0x10000)
        {
            // Splits into a surrogate pair: 0x1d11e becomes 0xd11e, whose upper bits 0x34 give
            // D834 and lower ten bits 0x11e give DD1E.
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xd800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xdc00 + (code & 0x3ff)));
        }
        else
        {
            out.push_back(static_cast<char16_t>(code));
        }
        i += extra + 1;
    }
    return true;
}

bool fIsBlank(char c) noexcept
{
    // '\r' counts as blank so that lines ending in "\r\n" lose it in fTrim.
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view fTrim(std::string_view text) noexcept
{
    while (!text.empty() && fIsBlank(text.front()))
    {
        text.remove_prefix(1);
    }
    while (!text.empty() && fIsBlank(text.back()))
    {
        text.remove_suffix(1);
    }
    return text;
}

// The first word of `text` (taken off it).
std::string_view fWord(std::string_view& text) noexcept
{
    // Both the word and the rest stay views into the caller's text. "string Title  A b" gives
    // "string" and leaves "Title  A b"; blanks inside the rest are kept.
    text = fTrim(text);
    std::size_t end = 0;
    while (end < text.size() && !fIsBlank(text[end]))
    {
        ++end;
    }
    const std::string_view word = text.substr(0, end);
    text = fTrim(text.substr(end));
    return word;
}
} // namespace

std::vector<u8> fLocalizationImage(const tLocStrings& strings, const tLocPaths& paths,
                                   Rtti::tClassId pathClass)
{
    return fImage(strings, paths, std::vector<Rtti::tClassId>(paths.size(), pathClass));
}

std::vector<u8> fLocalizationImage(const tLocStrings& strings, const tLocPaths& paths)
{
    std::vector<Rtti::tClassId> classes;
    for (const auto& entry : paths)
    {
        classes.push_back(fResourceIdFromPath(tFilePathPtr(entry.second)).mClassId);
    }
    return fImage(strings, paths, classes);
}

// On failure the image is left as it was. Entries are not compared, so an id given twice makes two
// entries.
bool fCompileLocSource(std::string_view source, std::vector<u8>& image, std::string& error)
{
    tLocStrings strings;
    tLocPaths paths;
    u32 number = 0;
    while (!source.empty())
    {
        ++number;
        const std::size_t end = source.find('\n');
        std::string_view line = source.substr(0, end);
        source = end == std::string_view::npos ? std::string_view() : source.substr(end + 1);
        line = fTrim(line);
        // Only a '#' at the start makes a comment; later in the line it belongs to the text or
        // path.
        if (line.empty() || line.front() == '#')
        {
            continue;
        }
        const auto fail = [&](const std::string& message)
        {
            error = std::to_string(number) + ": " + message;
            return false;
        };
        const std::string_view kind = fWord(line);
        const std::string_view id = fWord(line);
        if (kind != "string" && kind != "path")
        {
            return fail("\"" + std::string(kind) + "\" is no entry kind (string or path)");
        }
        if (id.empty())
        {
            return fail("the entry has no id");
        }
        if (kind == "string")
        {
            // What is left of the line after two words is the text, and it may be empty.
            std::u16string text;
            if (!fToUtf16(line, text))
            {
                return fail("the text is not UTF-8");
            }
            strings.emplace_back(std::string(id), std::move(text));
            continue;
        }
        // Checked here, while the line number is known, so that each path gets a non-zero class
        // when the image is built.
        if (line.empty() || fResourceIdFromPath(tFilePathPtr(std::string(line))).mClassId == 0)
        {
            return fail("the path \"" + std::string(line) + "\" names no resource type");
        }
        paths.emplace_back(std::string(id), std::string(line));
    }
    image = fLocalizationImage(strings, paths);
    return true;
}
} // namespace Ekr::Tools
