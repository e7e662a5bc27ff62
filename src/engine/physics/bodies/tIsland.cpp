/*
 * Keeps the graph that decides which objects sleep together: each object's link names its group,
 * its island and its counted neighbours. Contacts come in through fLinkBodies and fUnlinkBodies
 * and are counted on the effective link; constraints come in through fLinkConstraint and
 * fUnlinkConstraint and are counted on the objects themselves. Linking merges islands or groups,
 * and an unlink that leaves an object in a world without neighbours gives it a fresh one. In a
 * step, fBeginStep and fEndStep bracket the members' say on sleeping, and a merge wakes the island
 * that stays.
 */
#include "engine/physics/bodies/tIsland.hpp"

#include "engine/math/tRandom.hpp"
#include "engine/physics/bodies/BodyDevVars.hpp"
#include "engine/physics/bodies/tBody.hpp"
#include "engine/physics/bodies/tPhysicsSpace.hpp"
#include "engine/physics/bodies/tRigidBody.hpp"
#include "engine/scene/render/tDebugDraw.hpp"

#include <initializer_list>

namespace Ekr
{
namespace
{
// The debug colours come from a generator of the physics' own, so that making islands never
// moves the game's random sequences.
tRandom gIslandColours(1);
// Counts contact and constraint links alike; a constraint with two bodies adds 2, one for each
// body.
s32 gIslandLinkCount = 0;

f32 fColourChannel() noexcept
{
    return 0.5f + 0.5f * gIslandColours.fFloatZeroToOne();
}
} // namespace

const tPhysicsObjectClassToken tIsland::cClassToken{"tIsland"};

tIsland::tIsland(tPhysicsObject* firstMember) : tPhysicsObject(cKindIsland)
{
    // Drawn in the order blue, green, red.
    const f32 blue = fColourChannel();
    const f32 green = fColourChannel();
    const f32 red = fColourChannel();
    mColour = Math::tVec4f(red, green, blue, 0.5f);
    mMembers.fPushBack(firstMember);
}

tPhysicsObject* tIsland::fQueryClass(const tPhysicsObjectClassToken& token)
{
    return &token == &cClassToken ? this : tPhysicsObject::fQueryClass(token);
}

void tIsland::fSetWorld(tPhysicsSpace* world)
{
    tPhysicsObject::fSetWorld(world);
    if (world == nullptr)
    {
        for (tPhysicsObject* member : mMembers)
        {
            tIslandLink& link = member->fLink();
            // A member that has already moved on names another island, and that pointer must
            // survive, so only pointers to this one are cleared.
            if (link.mGroup == this)
            {
                link.mGroup = nullptr;
            }
            if (link.mIsland == this)
            {
                link.mIsland = nullptr;
            }
        }
    }
}

void tIsland::fAppendMember(tPhysicsObject* member)
{
    mMembers.fPushBack(member);
}

tIsland* tIsland::fRemoveMember(tPhysicsObject* member)
{
    tIslandLink& link = member->fLink();
    for (const tIslandNeighbour& neighbour : tGrowableArray<tIslandNeighbour>(link.mNeighbours))
    {
        if (neighbour.mObject != member)
        {
            neighbour.mObject->fLink().fDropNeighbour(member);
        }
    }
    link.mNeighbours.fSetCount(0);
    if (tPhysicsObject** found = mMembers.fFind(member))
    {
        mMembers.fErase(static_cast<u32>(found - mMembers.fBegin()));
    }
    if (mMembers.fCount() == 0)
    {
        if (mWorld != nullptr)
        {
            // The world's list may hold the last reference: nothing may touch the island after.
            mWorld->fRemove(this);
        }
        return nullptr;
    }
    return this;
}

void tIsland::fTransferNeighbours(tPhysicsObject* from, tPhysicsObject* to)
{
    tIslandLink& fromLink = from->fLink();
    tIslandLink& toLink = to->fLink();
    const tGrowableArray<tIslandNeighbour> links(fromLink.mNeighbours);
    fromLink.mNeighbours.fSetCount(0);
    for (const tIslandNeighbour& neighbour : links)
    {
        if (neighbour.mObject == from)
        {
            // Links inside the old one stay inside the new one.
            toLink.fAddNeighbour(to, neighbour.mCount);
        }
        else if (neighbour.mObject == to)
        {
            // Links between the two fall inside the new one: both ends count there.
            toLink.fDropNeighbour(from);
            // With 3 contacts between the two, each side lists the other with 3. Both ends now lie
            // on one object, so its link to itself counts 6, and each later fUnlinkBodies takes
            // off one per end, 2 a contact.
            toLink.fAddNeighbour(to, 2 * neighbour.mCount);
        }
        else
        {
            tIslandLink& otherLink = neighbour.mObject->fLink();
            otherLink.fDropNeighbour(from);
            otherLink.fAddNeighbour(to, neighbour.mCount);
            toLink.fAddNeighbour(neighbour.mObject, neighbour.mCount);
        }
    }
}

void tIsland::fMerge(tIsland* other, bool groups)
{
    // Merging with itself would empty its own member list below and take it out of its world.
    if (other == this)
    {
        return;
    }
    const tGrowableArray<tPhysicsObject*> moving(other->mMembers);
    mMembers.fReserve(mMembers.fCount() + moving.fCount());
    for (tPhysicsObject* member : moving)
    {
        mMembers.fPushBack(member);
    }
    other->mMembers.fSetCount(0);
    if (groups)
    {
        fTransferNeighbours(other, this);
        for (tPhysicsObject* member : moving)
        {
            member->fLink().mGroup = this;
        }
        // The bodies of both groups now move as one member: their islands become one too.
        tIsland* mine = mLink.mIsland;
        tIsland* theirs = other->mLink.mIsland;
        if (mine != nullptr && theirs != nullptr && mine != theirs)
        {
            mine->fMerge(theirs, false);
        }
    }
    else
    {
        for (tPhysicsObject* member : moving)
        {
            member->fLink().mIsland = this;
        }
    }
    // This is the last use of the other island, which may be freed by the removal.
    if (other->fWorld() != nullptr)
    {
        other->fWorld()->fRemove(other);
    }
    // The newcomers are already members, so if this island slept, their slow times restart as
    // well; if it was awake they keep theirs, even when the other one slept.
    fWakeUp();
}

void tIsland::fEndStep() noexcept
{
    mMaySleep = mMaySleep != 0 && BodyDevVars::gSleepingEnable ? 1 : 0;
    mAsleep = mMaySleep;
}

void tIsland::fWakeUp() noexcept
{
    if (mAsleep != 0)
    {
        for (tPhysicsObject* member : mMembers)
        {
            member->fLink().mSlowTime = 0.f;
        }
    }
    // Clearing may-sleep too keeps fEndStep from putting the island back to sleep in the same
    // step.
    mMaySleep = 0;
    mAsleep = 0;
}

Math::tAabbf tIsland::fBounds() const
{
    // The box starts inside out, so the first box grown sets both corners, and an island without
    // shapes returns an invalid box; that is why group boxes are tested below. Constraints match
    // neither cast and add nothing.
    Math::tAabbf bounds(Math::tVec3f(1e10f), Math::tVec3f(-1e10f));
    for (tPhysicsObject* member : mMembers)
    {
        if (const tBody* body = fPhysicsCast<tBody>(member))
        {
            if (body->fShapes().fCount() != 0)
            {
                bounds.fGrow(body->fLocalBounds().fTransform(body->fTransform()));
            }
        }
        else if (const tIsland* group = fPhysicsCast<tIsland>(member))
        {
            const Math::tAabbf box = group->fBounds();
            if (box.fIsValid())
            {
                bounds.fGrow(box);
            }
        }
    }
    return bounds;
}

void tIsland::fDebugDraw() const
{
    if (tDebugDraw* geometry = tDebugDraw::fInstance())
    {
        geometry->fAddBox(fBounds(), fAsleep() ? Math::tVec4f(1.f, 0.f, 0.f, 0.25f) : mColour);
    }
}

void tIsland::fNewIsland(tPhysicsObject* object)
{
    tPhysicsSpace* world = object->fWorld();
    if (world == nullptr)
    {
        return;
    }
    tPhysicsObject* representative = object->fRepresentative();
    tIslandLink& link = representative->fLink();
    if (tIsland* old = link.mIsland)
    {
        // The old island may be gone after fRemoveMember, so the pointer to it is dropped first.
        // That call also cuts the neighbour links, so the new island starts without any.
        link.mIsland = nullptr;
        old->fRemoveMember(representative);
    }
    tIsland* island = new tIsland(representative);
    link.mIsland = island;
    world->fAdd(island);
}

void tIsland::fMakeGroup(tPhysicsObject* object)
{
    tPhysicsSpace* world = object->fWorld();
    if (world == nullptr)
    {
        return;
    }
    tIslandLink& link = object->fLink();
    if (link.mGroup != nullptr)
    {
        fLeaveGroup(object);
    }
    tIsland* group = new tIsland(object);
    link.mGroup = group;
    world->fAdd(group);
    if (tIsland* island = link.mIsland)
    {
        // The group goes in before the object comes out: an island that lost its only member first
        // would leave its world and might be freed. The contact links must also move before
        // fRemoveMember, which empties the object's list.
        island->fAppendMember(group);
        // The object's contact links now count on the group that stands for it.
        fTransferNeighbours(object, group);
        link.mIsland = nullptr;
        island->fRemoveMember(object);
        group->mLink.mIsland = island;
    }
    else
    {
        // An object with no island of its own, such as one just taken out of a group, gets a new
        // one for the group that now stands for it.
        fNewIsland(object);
    }
}

void tIsland::fLeaveGroup(tPhysicsObject* object)
{
    tIslandLink& link = object->fLink();
    tIsland* group = link.mGroup;
    if (group == nullptr)
    {
        return;
    }
    // A sole member stays listed while the group leaves its world, so that fSetWorld can clear its
    // pointer. The group may be gone afterwards, so only the object's link is touched.
    if (group->mMembers.fCount() == 1 && group->mMembers[0] == object)
    {
        if (group->mWorld != nullptr)
        {
            group->mWorld->fRemove(group);
        }
    }
    else
    {
        group->fRemoveMember(object);
    }
    link.mGroup = nullptr;
}

void tIsland::fLinkBodies(tRigidBody* bodyA, tRigidBody* bodyB)
{
    ++gIslandLinkCount;
    tIsland* islandA = bodyA->fEffectiveIsland();
    tIsland* islandB = bodyB->fEffectiveIsland();
    if (islandA != nullptr && islandB != nullptr && islandA != islandB)
    {
        islandA->fMerge(islandB, false);
    }
    // When both bodies stand in one group, both calls land on that group's link and name the group
    // itself, which counts 2 for the contact.
    bodyA->fEffectiveLink().fAddNeighbour(bodyB->fRepresentative());
    bodyB->fEffectiveLink().fAddNeighbour(bodyA->fRepresentative());
}

void tIsland::fUnlinkBodies(tRigidBody* bodyA, tRigidBody* bodyB)
{
    --gIslandLinkCount;
    bodyA->fEffectiveLink().fRemoveNeighbour(bodyB->fRepresentative());
    bodyB->fEffectiveLink().fRemoveNeighbour(bodyA->fRepresentative());
    for (tRigidBody* body : {bodyA, bodyB})
    {
        if (body->fEffectiveLink().mNeighbours.fCount() == 0 && body->fWorld() != nullptr)
        {
            fNewIsland(body);
        }
    }
}

void tIsland::fLinkConstraint(tPhysicsObject* objectA, tPhysicsObject* objectB)
{
    ++gIslandLinkCount;
    for (tPhysicsObject* object : {objectA, objectB})
    {
        if (object->fLink().mGroup == nullptr)
        {
            fMakeGroup(object);
        }
    }
    tIsland* groupA = objectA->fLink().mGroup;
    tIsland* groupB = objectB->fLink().mGroup;
    if (groupA != nullptr && groupB != nullptr && groupA != groupB && groupA->mWorld == groupB->mWorld)
    {
        groupA->fMerge(groupB, true);
    }
    // Kept on the objects and not on their groups, so that an unlink can tell when one object has
    // no joint left.
    objectA->fLink().fAddNeighbour(objectB);
    objectB->fLink().fAddNeighbour(objectA);
}

void tIsland::fUnlinkConstraint(tPhysicsObject* objectA, tPhysicsObject* objectB)
{
    --gIslandLinkCount;
    objectA->fLink().fRemoveNeighbour(objectB);
    objectB->fLink().fRemoveNeighbour(objectA);
    for (tPhysicsObject* object : {objectA, objectB})
    {
        // A joint taken off body A is still linked to body B; the second unlink finds it without
        // neighbours and gives it a group of its own, apart from the bodies.
        if (object->fLink().mNeighbours.fCount() == 0 && object->fWorld() != nullptr)
        {
            fMakeGroup(object);
        }
    }
}

s32 tIsland::fLinkCount() noexcept
{
    return gIslandLinkCount;
}
} // namespace Ekr
