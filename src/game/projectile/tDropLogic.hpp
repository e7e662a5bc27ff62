#pragma once

// A dropped crate (script class "DropLogic"): from the launch velocity it was given it falls
// under a constant gravity, stops where its path first meets something (a hit at the very end
// of a step counts), and carries its "Drop smoke" sound along. It lands and stays: a contact
// ends the fall but destroys nothing. A drop that leaves the level's box is deleted.

#include "game/projectile/tProjectileLogic.hpp"

namespace Ekr
{
class tScriptVm;
}

namespace Gav
{
class tDropLogic : public tDerivedLogic<tDropLogic, tProjectileLogic>
{
public:
    static const Ekr::tLogicClassToken cClassToken;
    // The run lists of a falling drop: act, move and co-render.
    static constexpr Ekr::u32 cDropRunLists[] = {0, 4, 10};

    ~tDropLogic() override;
    void fOnSpawn() override;
    void fOnDelete() override;
    void fOnPause(Ekr::u32 pauseMask) override;
    void fMoveST(Ekr::f32 frameTime) override;
    void fCoRenderMT(Ekr::f32 frameTime) override;
    // Velocity first, then the position with the new velocity; then the level's box.
    void fStep(Ekr::f32 dt) override;
    void fOnHit(Ekr::tEntity* entity) override;

    bool fFalling() const noexcept { return mFalling != 0; }
    const Ekr::Math::tVec3f& fDropPosition() const noexcept { return mPosition; }
    const Ekr::Math::tVec3f& fDropVelocity() const noexcept { return mDropVelocity; }
    Ekr::tAudioSource* fSound() const noexcept { return mSound.fGetRawPtr(); }

    static void fExportScriptInterface(Ekr::tScriptVm& vm);

private:
    Ekr::Math::tVec3f mPosition{0.0f, 0.0f, 0.0f};
    Ekr::Math::tVec3f mDropVelocity{0.0f, 0.0f, 0.0f};
    Ekr::Math::tVec3f mGravity{0.0f, -9.8f, 0.0f};
    Ekr::u32 mFalling = 1;
    Ekr::tRefCounterPtr<Ekr::tAudioSource> mSound;
};
} // namespace Gav
