#pragma once

// The script classes of entities: "Entity" (derived from "Logic"; scripts get entities from
// the engine and the spawning members, never from its constructor), the stateable and
// renderable entity classes, and "EntityWeakPtr", the reference scripts keep across frames,
// which reads null once its entity is deleted.

namespace Ekr
{
class tScriptVm;

// "Entity", "StateableEntity", "Gfx.RenderableEntity" (setters over a sub-tree), then
// "EntityWeakPtr"; "Logic" is bound first.
void fExportEntity(tScriptVm& vm);
} // namespace Ekr
