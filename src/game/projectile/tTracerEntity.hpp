#pragma once

// A tracer streak riding on a flying projectile: the tracer type (a row of the game's tracer
// table, which says how it looks) and the place where the streak began, for the renderer to draw
// from there to the projectile. Tracers in a scene are counted, so that new projectiles keep to
// the tracer budget; stopping the tracers of a projectile takes them out of its tree.

#include "engine/base/core/Types.hpp"
#include "engine/math/tVector.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "game/level/units/tDerivedLogic.hpp"

namespace Gav
{
class tTracerEntity : public tDerivedLogic<tTracerEntity, Ekr::tEntity>
{
public:
    static const Ekr::tLogicClassToken cClassToken;

    explicit tTracerEntity(Ekr::u32 type) noexcept : mType(type) {}

    void fOnSpawn() override;
    void fOnDelete() override;

    Ekr::u32 fType() const noexcept { return mType; }
    const Ekr::Math::tVec3f& fStart() const noexcept { return mStart; }
    // How strongly the streak shows, 0..1 (an aircraft's contrails follow its speed).
    Ekr::f32 fIntensity() const noexcept { return mIntensity; }
    void fSetIntensity(Ekr::f32 intensity) noexcept { mIntensity = intensity; }

    // A new tracer of the type under the projectile entity, starting where it stands.
    static tTracerEntity* fAttach(Ekr::tEntity& projectile, Ekr::u32 type);
    // Deletes every tracer directly below the entity; the number deleted.
    static Ekr::u32 fStopAll(Ekr::tEntity& projectile);
    // The tracers in scene graphs now, on any thread.
    static Ekr::s32 fLiveCount() noexcept;

private:
    Ekr::u32 mType;
    Ekr::Math::tVec3f mStart{0.0f, 0.0f, 0.0f};
    bool mCounted = false;
    Ekr::f32 mIntensity = 1.0f;
};
} // namespace Gav
