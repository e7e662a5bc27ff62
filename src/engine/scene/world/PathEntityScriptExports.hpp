#pragma once

// The script class "PathEntity" (derived from "Entity"): the links of a path point, and a
// constructor that makes a point with no definition and no links.

namespace Ekr
{
class tScriptVm;

void fExportPathEntity(tScriptVm& vm);
} // namespace Ekr
