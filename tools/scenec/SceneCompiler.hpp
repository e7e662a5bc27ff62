#pragma once

// The scene compiler: turns a scene's source form (".ekrml") into its load-in-place image
// (".ekrb"). The source form is described by cSceneSourceHelp.

#include "engine/base/core/Types.hpp"
#include "lipwriter/CompileFile.hpp"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Ekr::Tools
{
extern const char* const cSceneSourceHelp;

// Reads a file the scene names by its path from the game root ("levels/props/crate.obj"): its
// text, or false with the reason.
using tReadSceneFile = std::function<bool(const std::string& path, std::string& text, std::string& error)>;

// The scene file's image, or false with a message naming the line of the first fault. Mesh
// objects read their OBJ source through `read` (a scene with meshes fails without one).
bool fCompileSceneSource(std::string_view source, std::vector<u8>& image, std::string& error,
                         const tReadSceneFile& read = {});

// The geometry file of the scene's terrain of that name (what its 'geometry' property names), or
// false with the message of the first fault or of a missing terrain.
bool fCompileSceneTerrainGeometry(std::string_view source, const std::string& name, std::vector<u8>& image,
                                  std::string& error, const tReadSceneFile& read = {});

inline constexpr tSourceKind cSceneSourceKinds[] = {{".ekrml", ".ekrb"}};
} // namespace Ekr::Tools
