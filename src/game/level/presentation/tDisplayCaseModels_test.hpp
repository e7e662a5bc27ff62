#pragma once

// Display-case test pieces: models the test loads by hand, a player the case only checks for,
// and a front-end root holding the cases' anchor.

#include "game/level/presentation/tDisplayCase.hpp"

#include "engine/resource/depot/tResource.hpp"
#include "engine/scene/world/tEntity.hpp"

#include <map>
#include <set>
#include <string>

namespace Gav
{
// Models of the tests: a resource per path, loaded when the test says so, spawned as a plain
// entity named after it under a level entity outside any scene graph.
class tTestModels final : public tDisplayCaseModels
{
public:
    Ekr::tEntity* fSpawnParent() override { return mLevel.fGetRawPtr(); }
    Ekr::tResourcePtr fRequestScene(const Ekr::tFilePathPtr& path, const void*) override
    {
        Ekr::tResourcePtr& scene = mScenes[path.fCStr()];
        if (!scene)
        {
            scene = new Ekr::tResource({1, path}, {});
        }
        return scene;
    }
    bool fIsLoaded(const Ekr::tResource& scene) override { return mLoaded.count(scene.fId().mPath.fCStr()) != 0; }
    Ekr::tEntity* fSpawn(Ekr::tEntity& parent, const Ekr::tResource& scene) override
    {
        auto* model = new Ekr::tEntity;
        model->fSetName(Ekr::tStringPtr(scene.fId().mPath.fCStr()));
        parent.fAddChild(model);
        return model;
    }
    void fPrepare(Ekr::tEntity&, Ekr::Math::tMat3f&) override {}
    Ekr::tEntity* fDefaultRoot() override { return nullptr; }
    tPlayer* fDefaultPlayer() override { return mDefaultPlayer; }

    Ekr::tRefCounterPtr<Ekr::tEntity> mLevel{new Ekr::tEntity};
    std::map<std::string, Ekr::tResourcePtr> mScenes;
    std::set<std::string> mLoaded;
    tPlayer* mDefaultPlayer = nullptr;
};

// The case only checks that a player is given; it never reaches into it.
inline tPlayer* fSomePlayer()
{
    static int sPlayer = 0;
    return reinterpret_cast<tPlayer*>(&sPlayer);
}

struct tFrontEndScene
{
    // A root with the anchor two levels down, at (10, 0, 0).
    tFrontEndScene()
    {
        auto* group = new Ekr::tEntity;
        mRoot->fAddChild(group);
        auto* anchor = new Ekr::tEntity;
        anchor->fSetName(Ekr::tStringPtr("unitSpawnAnchor"));
        anchor->fMoveTo(Ekr::Math::tVec3f(10.0f, 0.0f, 0.0f));
        group->fAddChild(anchor);
    }
    Ekr::tRefCounterPtr<Ekr::tEntity> mRoot{new Ekr::tEntity};
};
} // namespace Gav
