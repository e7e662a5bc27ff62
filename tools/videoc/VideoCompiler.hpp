#pragma once

// The text form of a movie for the video player stand-in, and its compiler into the player's
// file (platform/video/VideoFile.hpp). Frames are solid planes: enough for the UI's test and
// sample movies, whose content is the colour of each frame.

#include "engine/base/core/Types.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace Ekr::Tools
{
inline constexpr const char* cVideoSourceHelp = R"(A movie, one statement a line ('#' starts a comment):
  size WIDTH HEIGHT        the picture in pixels (1 to 4096 each)
  rate FRAMES [DIVISOR]    frames per DIVISOR seconds (divisor 1 when left out)
  loop                     the movie starts again after its last frame
  alpha                    frames carry an alpha plane
  tracks COUNT             audio tracks (0 to 8)
  frame Y CR CB [A]        one frame of solid planes (bytes 0 to 255; A only with alpha)
  frames COUNT Y CR CB [A] COUNT such frames
size and rate come before the first frame.
)";

// Compiles the text into the file's bytes; false with the line and the reason in `error`.
bool fCompileVideoSource(std::string_view source, std::vector<u8>& file, std::string& error);
} // namespace Ekr::Tools
