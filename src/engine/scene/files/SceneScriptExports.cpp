/*
 * Connects the scene classes to the script VM by storing one export function in each of their
 * rows. Nothing is bound at this point: the functions are static entries of tScriptVm, and they
 * run when a VM registers its engine classes, so the rows must be filled before that.
 */
#include "engine/scene/files/SceneScriptExports.hpp"

#include "engine/scene/world/EntityScriptExports.hpp"
#include "engine/scene/world/PathEntityScriptExports.hpp"
#include "engine/scene/goals/GoalScriptExports.hpp"
#include "engine/scene/events/LogicEventScriptExports.hpp"
#include "engine/scene/proximity/ProximityScriptExports.hpp"
#include "engine/scene/files/TextureReferenceScriptExports.hpp"
#include "engine/scene/goals/tAIData.hpp"
#include "engine/scene/files/tSceneRefEntity.hpp"
#include "engine/scene/files/tTileEntity.hpp"
#include "engine/script/tScriptVm.hpp"

namespace Ekr
{
namespace
{
// "GoalDriven" needs "AIData" first.
void fExportAIDataAndGoalDriven(tScriptVm& vm)
{
    // Both exports share a single row, which fixes their order whatever the other rows do.
    AI::fExportAIData(vm);
    fExportGoalDriven(vm);
}
} // namespace

void fRegisterSceneScriptExporters() noexcept
{
    // Each call names its row by a constant, so a new scene class needs a row of its own or, like
    // "GoalDriven", a place in another row's function.
    tScriptVm::fSetEngineExporter(tScriptVm::cExportLogic, &fExportLogic);
    tScriptVm::fSetEngineExporter(tScriptVm::cExportLogicEvents, &fExportLogicEvents);
    tScriptVm::fSetEngineExporter(tScriptVm::cExportEntity, &fExportEntity);
    tScriptVm::fSetEngineExporter(tScriptVm::cExportSceneGraph, &fExportSceneGraph);
    tScriptVm::fSetEngineExporter(tScriptVm::cExportPathEntity, &fExportPathEntity);
    tScriptVm::fSetEngineExporter(tScriptVm::cExportSceneRefEntity, &tSceneRefEntity::fExportScriptInterface);
    tScriptVm::fSetEngineExporter(tScriptVm::cExportProximity, &fExportProximity);
    tScriptVm::fSetEngineExporter(tScriptVm::cExportTileEntity, &tTileEntity::fExportScriptInterface);
    tScriptVm::fSetEngineExporter(tScriptVm::cExportTextureReference, &fExportTextureReference);
    tScriptVm::fSetEngineExporter(tScriptVm::cExportAIData, &fExportAIDataAndGoalDriven);
    tScriptVm::fSetEngineExporter(tScriptVm::cExportGoal, &fExportGoals);
    tScriptVm::fSetEngineExporter(tScriptVm::cExportScriptableGoal, &fExportMotionGoals);
}
} // namespace Ekr
