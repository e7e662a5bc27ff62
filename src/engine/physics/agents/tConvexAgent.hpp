#pragma once

// The agent of two convex shapes: each step it places the two support mappings where the
// shapes' bodies are, runs the distance query warm-started from last step's simplex, and hands
// the one contact it finds to the manifold. Two boxes are met by their separating axes instead,
// and the up to four contacts found become the manifold's whole set of points
// (BoxContacts.hpp). A capsule whose core segment reaches into a box's core is met by the
// box's axes too (`BoxContacts::fFindCapsule`): the distance query sees only that the cores
// overlap.

#include "engine/physics/agents/BoxContacts.hpp"
#include "engine/physics/agents/tManifoldAgent.hpp"
#include "engine/physics/queries/tGjkQuery.hpp"

namespace Ekr
{
class tPointCapsuleSupportMapping;

class tConvexAgent : public tManifoldAgent
{
public:
    tConvexAgent(tSupportMapping* mappingA, tSupportMapping* mappingB, tCollisionShape* shapeA,
                 tCollisionShape* shapeB);

    // Reads the bodies' world matrices and writes only this agent's query, mappings and contact.
    void fCollide(f32 step) override;
    void fAddContacts(f32 step) override;
    void fRefreshShapes() override;

    const tNewContact& fContact() const noexcept { return mContact; }
    // The box contacts of the last collide, 0 unless both shapes are boxes.
    u32 fBoxContactCount() const noexcept { return mBoxContactCount; }
    const tNewContact& fBoxContact(u32 index) const noexcept { return mBoxContacts[index]; }
    const tGjkQuery& fQuery() const noexcept { return mQuery; }
    tSupportMapping* fMappingA() const noexcept { return mMappingA.fGetRawPtr(); }
    tSupportMapping* fMappingB() const noexcept { return mMappingB.fGetRawPtr(); }

private:
    // Two boxes that have not moved against each other since their contacts were found (no
    // element of B's pose in A's frame changed by more than this) keep those contacts, carried
    // with B.
    static constexpr f32 cSamePose = 1e-5f;
    static bool fSamePose(const Math::tMat3f& a, const Math::tMat3f& b) noexcept;

    tGjkQuery mQuery;
    tNewContact mContact;
    tNewContact mBoxContacts[BoxContacts::cMaxContacts];
    u32 mBoxContactCount = 0;
    // The box contacts as last found, in B's frame, and B's pose in A's frame then.
    Math::tVec3f mCachedPoints[BoxContacts::cMaxContacts];
    Math::tVec3f mCachedNormals[BoxContacts::cMaxContacts];
    Math::tMat3f mCachedRelative;
    bool mCacheValid = false;
    // Both mappings are boxes.
    const tObbSupportMapping* mBoxA = nullptr;
    const tObbSupportMapping* mBoxB = nullptr;
    // A capsule and a box, in either order; mCapsuleIsA tells which.
    const tPointCapsuleSupportMapping* mCapsule = nullptr;
    const tObbSupportMapping* mCapsuleBox = nullptr;
    bool mCapsuleIsA = false;
    tSupportMappingPtr mMappingA;
    tSupportMappingPtr mMappingB;
};
} // namespace Ekr
