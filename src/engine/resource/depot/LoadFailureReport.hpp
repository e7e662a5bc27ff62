#pragma once

// Tells a person that a file the program needs did not load, and why, in one warning line:
// "WARNING: cannot load <path>: <reason>[; <consequence>]". Start-up uses it for each file it
// loads, so that missing or broken content is never silent.

#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/resource/depot/tResource.hpp"

#include <string>

namespace Ekr
{
// Why the resource has no data: "not found" for none, else from its last load (not a regular
// file, empty, unreadable, refused as damaged, a referenced file failed); "still loading"
// when a wait gave up. Empty when it is loaded.
std::string fLoadFailureReason(const tResource* resource);

// True when the resource is loaded; otherwise logs the warning for `path` (with the
// consequence, when given, after the reason) and returns false.
bool fWarnUnlessLoaded(const tResource* resource, const tFilePathPtr& path,
                       const char* consequence = nullptr);

// Tells a person that the load step of the resource's type refused its file, in one warning
// line: "WARNING: <kind> file <path> refused: <why>". A file is named once however often it is
// asked for (by several holders, or made anew after its holders let it go), and again only
// once its file has another write time. Without a resource the bytes came from no file: the
// line names "(image)" and is given every time.
void fWarnRefusedFile(const tResource* resource, const char* kind, const char* why);
} // namespace Ekr
