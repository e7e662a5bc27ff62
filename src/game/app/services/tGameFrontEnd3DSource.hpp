#pragma once

// The front end's 3D display as the application answers it: the players of the application's
// list (by their place in it) with their UI data, store and gamepad, the hero table's models,
// the current level's named objects and owner entity, and the scene depot's reward scenes.

#include "game/level/presentation/tFrontEnd3DSource.hpp"

#include "engine/resource/depot/tResourceTypes.hpp"

#include <map>
#include <memory>
#include <tuple>

namespace Gav
{
class t3DUIItem;
class tGameApp;
class tPlayer;

class tGameFrontEnd3DSource final : public tFrontEnd3DSource
{
public:
    explicit tGameFrontEnd3DSource(tGameApp& app) noexcept : mApp(app) {}
    ~tGameFrontEnd3DSource() override;

    bool fHasUser(Ekr::s32 player) const override;
    void fHeroItems(Ekr::s32 player, Ekr::tGrowableArray<tHeroItem>& out) const override;
    void fHeroTableRows(Ekr::tGrowableArray<Ekr::tStringPtr>& out) const override;
    bool fCurrentHero(Ekr::s32 player, tHeroItem& out) const override;
    void fHeroSubItems(Ekr::s32 player, const char* list,
                       Ekr::tGrowableArray<tDisplayCaseItem>& out) const override;
    bool fHasStore(Ekr::s32 player) const override;
    void fStoreOffers(Ekr::s32 player, const char* collection,
                      Ekr::tGrowableArray<tOffer>& out) const override;
    // The items live as long as the source, one per kind, number and offer.
    Ekr::tDataStoreObject fMakeStoreItem(Ekr::s32 kind, Ekr::s32 number, const tOffer& offer) override;
    bool fButtonHeld(Ekr::s32 player, const char* button, Ekr::f32& magnitude) const override;
    Ekr::u32 fBlindBoxRewardCount(Ekr::s32 player) const override;
    Ekr::tFilePathPtr fBlindBoxRewardScene(Ekr::s32 player, Ekr::u32 index) const override;
    bool fHeroRewardScene(Ekr::s32 player, Ekr::tFilePathPtr& out) const override;
    Ekr::tEntity* fSpawnReward(const Ekr::tFilePathPtr& scene) override;
    void fDisableIdle(Ekr::tEntity& model) override;
    bool fNamedObject(const char* name, Ekr::Math::tMat3f& out) const override;
    Ekr::Math::tMat3f fCameraMatrix(Ekr::s32 player) const override;
    void fMoveTo(Ekr::tEntity& model, const Ekr::Math::tMat3f& xform) override;
    Ekr::s32 fPurchase(Ekr::s32 player, const tDisplayCaseItem& item) override;

    // The hero model of a hero row: its locked store model unless shown unlocked.
    static Ekr::tFilePathPtr fHeroModel(Ekr::s32 heroRow, bool locked);
    const Ekr::tResourcePtr& fRewardScene() const noexcept { return mRewardScene; }

private:
    tPlayer* fPlayerAt(Ekr::s32 player) const noexcept;

    tGameApp& mApp;
    Ekr::tResourcePtr mRewardScene;
    std::map<std::tuple<Ekr::s32, Ekr::s32, const void*>, std::unique_ptr<t3DUIItem>> mStoreItems;
};
} // namespace Gav
