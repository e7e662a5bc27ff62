#pragma once

// A script VM with the math, logic, entity and scene-graph classes bound.

#include "engine/scene/world/EntityScriptExports.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/script/MathScriptApi.hpp"
#include "engine/script/tScriptTestVm_test.hpp"

namespace Ekr
{
class tEntityScriptTestVm : public tScriptTestVm
{
protected:
    void SetUp() override
    {
        tScriptTestVm::SetUp();
        Math::fExportScriptInterface(fVm());
        fExportLogic(fVm());
        fExportEntity(fVm());
        fExportSceneGraph(fVm());
    }

    tRefCounterPtr<tEntity> fEntityScriptNamed(const char* name, tEntity* parent)
    {
        tRefCounterPtr<tEntity> entity(new tEntity());
        entity->fSetName(tStringPtr(name));
        if (parent != nullptr)
        {
            entity->fAttachAndSpawn(parent);
        }
        return entity;
    }
};

// A script logic that records its calls in the global array "calls".
inline constexpr const char* cRecordingLogicScript =
    "calls <- [];"
    "class Brain extends Logic {"
    "  tag = null;"
    "  constructor(t) { ::Logic.constructor.call(this); tag = t; }"
    "  function OnSpawn() { calls.append(tag + \":spawn\"); }"
    "  function OnDelete() { calls.append(tag + \":delete\"); }"
    "  function OnEmptyNest() { calls.append(tag + \":nest\"); }"
    "}"
    "function Joined() { local text = \"\"; foreach (c in calls) text += c + \" \"; return text; }";
} // namespace Ekr
