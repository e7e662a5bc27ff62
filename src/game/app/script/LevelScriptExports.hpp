#pragma once

// What scripts and the Flash UI see of a level's description: the game mode (script class
// "tGameMode" and its UI class) and the level record (script class "LevelLoadInfo"). Both are
// values: a script may make its own, and a record or mode handed out by copy is the script's.

#include "engine/base/core/Types.hpp"

namespace Ekr
{
class tScriptVm;
} // namespace Ekr

namespace Gav::LevelScriptExports
{
// The UI class's name: the run-time type name of the game mode.
inline constexpr const char* cGameModeDataStoreName = "struct Gav::tGameMode";

// "tGameMode": the fifteen tests and setters, each test answering 0 or 1.
void fExportGameModeScript(Ekr::tScriptVm& vm);
// The UI class of the game mode: the same names, "IsSplitScreen" last; the setters answer
// nothing.
void fExportGameModeFui();
// "LevelLoadInfo": the record's numbers, texts, challenge switches and paths.
void fExportLevelLoadInfoScript(Ekr::tScriptVm& vm);
} // namespace Gav::LevelScriptExports
