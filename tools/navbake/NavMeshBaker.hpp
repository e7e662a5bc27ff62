#pragma once

// The navigation baker: builds a level's three navigation tiers from its ground and writes them
// as a scene file the level places (see fNavMeshSceneImage). The level's own objects spawn into
// a scene graph of the baker's, the project's "Ground" flag and "NavMeshModifier" enumeration
// pick what is ground and what carves or slows, the project's navigation settings size the
// tiers, and the build covers the box of what was gathered.

#include "engine/base/core/Types.hpp"
#include "lipwriter/CompileFile.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace Ekr::Tools
{
extern const char* const cNavBakeHelp;

// The baked scene image of the level image, or false with a message: a project document that
// does not read or lacks the flag or the enumeration, a level image that does not load, a
// level without ground, a build that fails.
bool fBakeNavMesh(std::string_view projectXml, std::string_view levelImage, std::vector<u8>& image,
                  std::string& error);

inline constexpr tSourceKind cNavBakeKinds[] = {{".ekrb", "_nav.ekrb"}};
} // namespace Ekr::Tools
