#pragma once

// The script class "MeshEntity": the combined world box of a model's visible mesh entities.

namespace Ekr
{
class tScriptVm;

void fExportMeshEntity(tScriptVm& vm);
// Installs the exporter the script VM runs when it binds the engine's classes.
void fRegisterMeshScriptExporters() noexcept;
} // namespace Ekr
