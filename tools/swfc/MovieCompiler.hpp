#pragma once

// The movie compiler: turns a Flash UI movie in our text form (".swfml") into the movie resource
// the engine loads (".swfb"): a Flash movie file whose bytes are the player stand-in's movie
// (platform/flash/MovieFile.hpp). The text form is in `cMovieSourceHelp`.

#include "engine/base/core/Types.hpp"
#include "lipwriter/CompileFile.hpp"
#include "platform/flash/MovieFile.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace Ekr::Tools
{
extern const char* const cMovieSourceHelp;
// The lines of a movie source that give a movie the UI data store's side: the answer fields of
// `dataStorePtr`, its sixteen argument pins and the function that pins an object into one.
extern const char* const cDataStoreMovieSource;

// The movie of the source, or false with "LINE: message" naming the first fault.
bool fParseMovieSource(std::string_view source, Platform::Flash::tMovieDesc& movie, std::string& error);
// The movie's bytes as the player takes them.
bool fCompileMovieBytes(std::string_view source, std::vector<u8>& bytes, std::string& error);
// The whole ".swfb" image.
bool fCompileMovieSource(std::string_view source, std::vector<u8>& image, std::string& error);
// A ".swfb" image around movie bytes.
std::vector<u8> fMovieImage(const std::vector<u8>& bytes);

inline constexpr tSourceKind cMovieSourceKinds[] = {{".swfml", ".swfb"}};
} // namespace Ekr::Tools
