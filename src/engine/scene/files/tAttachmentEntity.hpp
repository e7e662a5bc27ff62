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
namespace lip
{
struct tAttachmentEntityDef
{
    tEntityDef base;
    // The states in which the attachment is enabled.
    u16 mStateMask;
    u16 pad0;
};

static_assert(sizeof(tAttachmentEntityDef) == Rtti::FixedSize::tAttachmentEntityDef &&
              alignof(tAttachmentEntityDef) == 4);
static_assert(offsetof(tAttachmentEntityDef, mStateMask) == 176 &&
              offsetof(tAttachmentEntityDef, pad0) == 178);
} // namespace lip

// Enters the attachment definition's class in the class table; again does nothing. The
// program's start-up calls it, so that scene files find the class even where nothing else
// names this file. Its spawn places an attachment point with the definition's state mask.
void fRegisterAttachmentEntityDef() noexcept;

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

EKR_RTTI_DECLARE(Ekr::lip::tAttachmentEntityDef)
