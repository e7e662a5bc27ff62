#pragma once

// Which collision agent a pair of shapes gets: an 8-by-8 table of creators indexed by the two
// shapes' kinds. Registering a creator for (a, b) enters it for both orders, the reverse one
// marked to swap, so a creator always receives the shapes in its registered order (a same-kind
// entry swaps). A pair whose shapes fail the collision filter, or whose kinds have no creator
// (two rays, or height fields and meshes among themselves), gets the root agent, which finds no
// contacts.
//
// One table serves the program: made on first use, it holds plain function pointers and is
// only read afterwards.

#include "engine/physics/broadphase/tCollisionAgent.hpp"

namespace Ekr
{
class tCollisionShape;

class tCollisionAgentTable
{
public:
    // Returns the agent (counted), or null when the heap gives no memory.
    using tCreator = tRefCounterPtr<tCollisionAgent> (*)(tCollisionShape* shapeA, tCollisionShape* shapeB);

    static constexpr u32 cKinds = 8;

    static const tCollisionAgentTable& fInstance();

    // The agent of the pair; null only when the heap gives no memory.
    tRefCounterPtr<tCollisionAgent> fCreate(tCollisionShape* shapeA, tCollisionShape* shapeB) const;

    tCreator fCreator(u32 kindA, u32 kindB) const noexcept { return mEntries[kindA][kindB].mCreator; }
    bool fSwaps(u32 kindA, u32 kindB) const noexcept { return mEntries[kindA][kindB].mSwap != 0; }

private:
    struct tEntry
    {
        tCreator mCreator = nullptr;
        s32 mSwap = 0;
    };

    // Runs the registration list.
    tCollisionAgentTable();
    void fRegister(tCreator creator, u32 kindA, u32 kindB) noexcept;

    tEntry mEntries[cKinds][cKinds];
};
} // namespace Ekr
