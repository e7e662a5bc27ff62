#pragma once

// A script VM with the math, logic, entity and scene-graph classes bound.

#include "engine/scene/EntityScriptExports.hpp"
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
};
} // namespace Ekr
