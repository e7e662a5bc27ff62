#pragma once

// The script classes of proximities: "Proximity" and "ProximityPropertyGroup". Script never
// makes either: proximities come from the native objects that expose them, groups from their
// proximity (they stay valid while it lives).

namespace Ekr
{
class tScriptVm;

void fExportProximity(tScriptVm& vm);
} // namespace Ekr
