#pragma once

// The script classes of the shape entities ("ShapeEntity", "SphereEntity", "BoxEntity") and of
// the physical objects ("Physical", and "Standard" and "Character" in the namespace "Physics"),
// with their constants. Instances come only from the engine. In the namespace "Physics" also
// "World" (scripts make worlds and turn entities into bodies and rag dolls in them),
// "Constraint", "RagDoll" and "TestRagDollLogic".

namespace Ekr
{
class tScriptVm;

void fExportShapeEntities(tScriptVm& vm);
// "Physical", then "Standard", then "Character", each made from its base's class.
void fExportPhysical(tScriptVm& vm);
void fExportPhysicsStandard(tScriptVm& vm);
void fExportPhysicsCharacter(tScriptVm& vm);
// "World" and "Constraint"; "RagDoll" and "TestRagDollLogic".
void fExportPhysicsWorld(tScriptVm& vm);
void fExportRagDoll(tScriptVm& vm);
// Fills the script VM's registration rows of these classes; start-up, before the VM registers.
void fRegisterShapeScriptExporters() noexcept;
} // namespace Ekr
