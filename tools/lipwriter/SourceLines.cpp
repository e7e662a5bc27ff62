/*
 * Splits a text source into numbered lines of words and turns single words into checked numbers or
 * transforms. fSourceLines runs first; a tSourceParser then reads the words of one line at a time.
 * A failing reader leaves its message in the caller's string, so the caller only has to pass the
 * false or empty result on.
 */
#include "lipwriter/SourceLines.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Ekr::Tools
{
using Math::tPRSXformf;
using Math::tQuatf;
using Math::tVec3f;

std::vector<tSourceLine> fSourceLines(std::string_view source)
{
    std::vector<tSourceLine> lines;
    u32 number = 0;
    while (!source.empty())
    {
        // Without a final newline the last line runs to the end of the source; "a\n" gives one
        // line, with no blank one after it.
        const std::size_t end = source.find('\n');
        std::string_view text = source.substr(0, end);
        source = end == std::string_view::npos ? std::string_view() : source.substr(end + 1);
        ++number;
        // A '#' cuts the line even inside a word: "pos#1" leaves "pos".
        text = text.substr(0, text.find('#'));
        tSourceLine line;
        line.mNumber = number;
        std::size_t at = 0;
        while (at < text.size())
        {
            const std::size_t start = text.find_first_not_of(" \t\r", at);
            if (start == std::string_view::npos)
            {
                break;
            }
            // The last word has no blank after it, so npos is brought down to the text's length:
            // in "a bc" the second word starts at 2 and stops at 4.
            const std::size_t stop = std::min(text.find_first_of(" \t\r", start), text.size());
            line.mWords.emplace_back(text.substr(start, stop - start));
            at = stop;
        }
        if (!line.mWords.empty())
        {
            lines.push_back(std::move(line));
        }
    }
    return lines;
}

bool tSourceParser::fFail(const tSourceLine& line, const std::string& message)
{
    mError = std::to_string(line.mNumber) + ": " + message;
    return false;
}

std::optional<f32> tSourceParser::fNumber(const tSourceLine& line, std::size_t at)
{
    if (at >= line.mWords.size())
    {
        fFail(line, "a number is missing");
        return std::nullopt;
    }
    const std::string& word = line.mWords[at];
    char* end = nullptr;
    const f32 value = std::strtof(word.c_str(), &end);
    // "inf", "nan" and overflowing numbers parse but are not finite; "1.5x" leaves an "x" over.
    if (end == word.c_str() || *end != 0 || !std::isfinite(value))
    {
        fFail(line, "'" + word + "' is no number");
        return std::nullopt;
    }
    return value;
}

std::optional<u32> tSourceParser::fWhole(const tSourceLine& line, std::size_t at, u32 maximum)
{
    if (at >= line.mWords.size())
    {
        fFail(line, "a whole number is missing");
        return std::nullopt;
    }
    const std::string& word = line.mWords[at];
    char* end = nullptr;
    const unsigned long long value = std::strtoull(word.c_str(), &end, 10);
    // strtoull accepts a minus sign and wraps the value, hence the test for '-'. A number too
    // large for it comes back as its maximum and fails the range test.
    if (end == word.c_str() || *end != 0 || word[0] == '-' || value > maximum)
    {
        fFail(line, "'" + word + "' is no whole number up to " + std::to_string(maximum));
        return std::nullopt;
    }
    return static_cast<u32>(value);
}

// On failure xform and given may already hold the parts before the bad one. A part given twice
// keeps its last values.
bool tSourceParser::fTransform(const tSourceLine& line, std::size_t at, tPRSXformf& xform, bool& given)
{
    xform = tPRSXformf::cIdentity;
    given = false;
    while (at < line.mWords.size())
    {
        const std::string& kind = line.mWords[at];
        const u32 count = kind == "rot" ? 4 : (kind == "pos" || kind == "scale") ? 3 : 0;
        if (count == 0)
        {
            return fFail(line, "'" + kind + "' is no part of a transform");
        }
        f32 values[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        for (u32 i = 0; i < count; ++i)
        {
            const std::optional<f32> value = fNumber(line, at + 1 + i);
            if (!value)
            {
                return false;
            }
            values[i] = *value;
        }
        if (kind == "pos")
        {
            xform.mPosition = tVec3f(values[0], values[1], values[2]);
        }
        else if (kind == "rot")
        {
            xform.mRotation = tQuatf(values[0], values[1], values[2], values[3]);
        }
        else
        {
            xform.mScale = tVec3f(values[0], values[1], values[2]);
        }
        given = true;
        // Steps past the kind and its numbers: "rot" at word 2 takes words 3 to 6, and the next
        // part is looked for at 7.
        at += 1 + count;
    }
    return true;
}
} // namespace Ekr::Tools
