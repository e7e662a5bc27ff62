#pragma once

// The script classes of entities: "Entity" (derived from "Logic"; scripts get entities from
// the engine and the spawning members, never from its constructor), the stateable and
// renderable entity classes, and "EntityWeakPtr", the reference scripts keep across frames,
// which reads null once its entity is deleted.

#include "engine/script/tScriptObject.hpp"

namespace Ekr
{
class tEntity;
class tLogic;
class tScriptVm;

// "Logic": made by script ("Logic()" owns a new native logic) or handed out by the engine.
void fExportLogic(tScriptVm& vm);
// A native object as script sees it: a new instance that refers to it ("Entity" for entities,
// "Logic" for other logics), or null.
tScriptObject fEntityScriptObject(tEntity* entity);
tScriptObject fLogicScriptObject(tLogic* logic);
// The logic attached to the owner logic's entity as script sees it: the script instance that
// holds it when there is one, else a new instance; null without an owner or a logic.
tScriptObject fAttachedLogicScriptObject(tLogic* owner);
// How "SpawnLight" hands its light to script: the renderer, whose "Gfx.LightEntity" class sits
// above the entities, installs its own form at start-up; until then the light is an "Entity".
using tLightScriptObjectMaker = tScriptObject (*)(tEntity* light);
void fSetLightScriptObjectMaker(tLightScriptObjectMaker maker) noexcept;

// "Entity", "StateableEntity", "Gfx.RenderableEntity" (setters over a sub-tree), then
// "EntityWeakPtr"; "Logic" is bound first. "SceneRefEntity" comes with the scene files, in a
// registration row of its own.
void fExportEntity(tScriptVm& vm);
// "SceneGraph" with its read-only "GameTime"; scripts reach the scene graph through the
// application.
void fExportSceneGraph(tScriptVm& vm);
} // namespace Ekr
