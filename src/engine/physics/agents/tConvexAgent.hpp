#pragma once

// The agent of two convex shapes: each step it places the two support mappings where the
// shapes' bodies are, runs the distance query warm-started from last step's simplex, and hands
// the one contact it finds to the manifold.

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
    const tGjkQuery& fQuery() const noexcept { return mQuery; }
    tSupportMapping* fMappingA() const noexcept { return mMappingA.fGetRawPtr(); }
    tSupportMapping* fMappingB() const noexcept { return mMappingB.fGetRawPtr(); }

private:
    tGjkQuery mQuery;
    tNewContact mContact;
    tSupportMappingPtr mMappingA;
    tSupportMappingPtr mMappingB;
};
} // namespace Ekr
