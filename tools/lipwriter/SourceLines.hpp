#pragma once

// The line form the text sources of the compiling tools share: one directive per line, words
// separated by blanks, '#' starting a comment to the end of the line, blank lines skipped; and
// the reading of numbers and transforms from a line's words, failing with the line's number.

#include "engine/base/core/Types.hpp"
#include "engine/math/tPRSXform.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Ekr::Tools
{
struct tSourceLine
{
    u32 mNumber = 0;
    std::vector<std::string> mWords;
};

// The lines of the source that hold words, numbered from 1.
std::vector<tSourceLine> fSourceLines(std::string_view source);

class tSourceParser
{
public:
    explicit tSourceParser(std::string& error) : mError(error) {}

    // Sets the message "LINE: message"; false.
    bool fFail(const tSourceLine& line, const std::string& message);
    // Word `at` as a finite number.
    std::optional<f32> fNumber(const tSourceLine& line, std::size_t at);
    // Word `at` as a whole number from 0 to `maximum`.
    std::optional<u32> fWhole(const tSourceLine& line, std::size_t at, u32 maximum);
    // "pos X Y Z", "rot X Y Z W", "scale X Y Z" from word `at` to the end of the line; what is
    // left out is the identity. `given` tells whether any part was.
    bool fTransform(const tSourceLine& line, std::size_t at, Math::tPRSXformf& xform, bool& given);

private:
    std::string& mError;
};
} // namespace Ekr::Tools
