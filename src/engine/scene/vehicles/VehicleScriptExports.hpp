#pragma once

// The script class of the owner-stepped bodies: "OneWayHinge" in the namespace "Physics", whose
// angle, limits and damping scripts read and write. Instances come only from the engine.

namespace Ekr
{
class tScriptVm;

void fExportOneWayHinge(tScriptVm& vm);
// Fills the script VM's registration row of the class; start-up, before the VM registers.
void fRegisterVehicleScriptExporters() noexcept;
} // namespace Ekr
