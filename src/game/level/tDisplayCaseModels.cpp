#include "game/level/presentation/tDisplayCase.hpp"

#include "game/level/services/tLevelServices.hpp"
#include "game/level/tLevelLogic.hpp"

#include "engine/resource/depot/tResource.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"
#include "engine/rtti/FixedClassIds.hpp"
#include "engine/scene/files/SceneDepot.hpp"
#include "engine/scene/shapes/tStandard.hpp"
#include "engine/scene/world/tEntity.hpp"

// The display cases' models in the game: scene files of the scene depot spawned under the
// current level. Beside the level logic, which the cases below it do not see.

namespace Gav
{
using namespace Ekr;

namespace
{
constexpr u32 cModelLoadPriority = 2;

tDisplayCaseModels::tUnitPreparer gUnitPreparer = nullptr;

// The scene depot's scene files, spawned under the current level.
class tGameDisplayCaseModels final : public tDisplayCaseModels
{
public:
    tEntity* fSpawnParent() override { return tLevelLogic::fCurrentEntity(); }
    tResourcePtr fRequestScene(const tFilePathPtr& path, const void* requester) override
    {
        tResourceDepot* depot = fSceneDepot();
        if (depot == nullptr)
        {
            return {};
        }
        // A table names the scene by its source (".ekrml"); the depot holds its compiled form.
        tResourcePtr scene = depot->fQuery({Rtti::FixedId::tSceneGraphFile, fReplaceMlWithB(path)});
        if (scene && !scene->fHasData() && !scene->fIsLoading())
        {
            scene->fLoad(cModelLoadPriority);
            scene->fLoadDefault(requester);
        }
        return scene;
    }
    bool fIsLoaded(const tResource& scene) override { return scene.fHasData() && !scene.fIsLoading(); }
    tEntity* fSpawn(tEntity& parent, const tResource& scene) override { return parent.fSpawnChild(scene.fId().mPath); }
    void fPrepare(tEntity& model, Math::tMat3f& target) override
    {
        tLogic* logic = model.fLogic();
        tPhysical* physical = logic != nullptr ? logic->fPhysical() : nullptr;
        tPhysical* standard =
            physical != nullptr ? physical->fQueryDerived(Physics::tStandard::cClassToken) : nullptr;
        if (standard != nullptr)
        {
            static_cast<Physics::tStandard*>(standard)->fSetFlag(Physics::tStandard::STANDARD_PHYSICS_DISABLE);
        }
        if (gUnitPreparer != nullptr)
        {
            gUnitPreparer(model, target);
        }
    }
    tEntity* fDefaultRoot() override { return tLevelLogic::fCurrentEntity(); }
    tPlayer* fDefaultPlayer() override { return tLevelServices::fGet().fPlayer(0); }
};
} // namespace

tDisplayCaseModels& tDisplayCaseModels::fGame()
{
    static tGameDisplayCaseModels models;
    return models;
}


void tDisplayCaseModels::fSetUnitPreparer(tUnitPreparer preparer) noexcept
{
    gUnitPreparer = preparer;
}
} // namespace Gav
