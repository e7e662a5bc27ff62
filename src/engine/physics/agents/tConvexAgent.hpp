#pragma once

// The agent of two convex shapes: each step it places the two support mappings where the
// shapes' bodies are, runs the distance query warm-started from last step's simplex, and hands
// the one contact it finds to the manifold. Where the contact's normal lies close to a face of
// one of two shapes with flat faces (boxes), the two faces are clipped instead and their
// contacts become the manifold's whole set of points (FaceContacts.hpp).

#include "engine/physics/agents/FaceContacts.hpp"
#include "engine/physics/agents/tManifoldAgent.hpp"
#include "engine/physics/queries/tGjkQuery.hpp"

namespace Ekr
{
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
    // The face contacts of the last collide, 0 when there were none.
    u32 fFaceContactCount() const noexcept { return mFaceContactCount; }
    const tNewContact& fFaceContact(u32 index) const noexcept { return mFaceContacts[index]; }
    const tGjkQuery& fQuery() const noexcept { return mQuery; }
    tSupportMapping* fMappingA() const noexcept { return mMappingA.fGetRawPtr(); }
    tSupportMapping* fMappingB() const noexcept { return mMappingB.fGetRawPtr(); }

private:
    tGjkQuery mQuery;
    tNewContact mContact;
    tNewContact mFaceContacts[FaceContacts::cMaxContacts];
    u32 mFaceContactCount = 0;
    tSupportMappingPtr mMappingA;
    tSupportMappingPtr mMappingB;
};
} // namespace Ekr
