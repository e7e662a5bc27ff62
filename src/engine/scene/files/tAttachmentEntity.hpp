#pragma once

// An attachment point: a stateable entity placed by a definition, that hangs itself on the
// bone its definition names when a skeleton is bound below it, and that units hang weapons
// and effects on. A scene-reference definition that names a bone, and a proxy spawn whose spawn
// data does, put the spawned scene below a new one, placed where the definition says.

#include "engine/math/tMatrix3.hpp"
#include "engine/scene/files/tEntityDef.hpp"
#include "engine/scene/world/tStateableEntity.hpp"

namespace Ekr
{
class tAttachmentEntity : public tStateableEntity
{
public:
    static const tLogicClassToken cClassToken;

    explicit tAttachmentEntity(const tProxySpawnData& definition, u16 stateMask = 0xFFFF) noexcept;

    tLogic* fQueryDerived(const tLogicClassToken& token) override;
    // Its position counts in combined boxes.
    bool fIsPointInBoxes() const override { return true; }
    const tProxySpawnData* fProxySpawnData() const override;
    // The definition's block hangs the entity on its bone, then the skeleton goes on to the
    // children.
    tAnimatable* fBindToSkeleton(tSceneSkeleton* skeleton) override;

    // Whether a proxy spawn with this data places its scene below an attachment point of its
    // own: the data's definition names a bone.
    static bool fIsAskedFor(const tProxySpawnData& data) noexcept;
    // Makes the attachment point of the data, placed at `objectToWorld`, below the spawning
    // entity (deferred in a scene graph), and returns it: a proxy spawn's, or a scene-reference
    // definition's that names a bone.
    static tAttachmentEntity* fSpawnPlacement(const tProxySpawnData& data, tEntity& spawning,
                                              const Math::tMat3f& objectToWorld);

private:
    tProxySpawnData mSpawnData;
};
} // namespace Ekr
