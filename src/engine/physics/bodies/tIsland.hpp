#pragma once

// Islands and groups. Bodies that touch, directly or through a chain of contacts, form an
// island: the contact solver works island by island, and an island falls asleep as a whole once
// all its bodies have been slow for long enough, and wakes as a whole. Bodies joined by
// constraints (and the constraints) are first bound into a group, and the group takes part in
// islands as one member. Islands and groups are objects of this one class, kept in the world's
// island list.
//
// Splitting is partial: an island never searches itself for parts that came apart; it loses a
// member only when that member is left with no link after an unlink, or leaves the world.
// When a group forms or absorbs another, the contact links it takes over stay counted on it, and
// the two groups' islands become one. Nothing is locked: all of this runs on the thread that
// steps the world.

#include "engine/math/tAabb.hpp"
#include "engine/math/tVector.hpp"
#include "engine/physics/bodies/tPhysicsObject.hpp"

namespace Ekr
{
class tRigidBody;

class tIsland : public tPhysicsObject
{
public:
    static const tPhysicsObjectClassToken cClassToken;

    // An island of one member, with a debug colour from the islands' own random generator.
    explicit tIsland(tPhysicsObject* firstMember);

    tPhysicsObject* fQueryClass(const tPhysicsObjectClassToken& token) override;
    // The base's, and members still pointing at an island that leaves its world let go of it.
    void fSetWorld(tPhysicsSpace* world) override;

    void fAppendMember(tPhysicsObject* member);
    // Drops the member from its neighbours' lists, empties its own and takes it off the member
    // list (the last member takes its place). An island left without members leaves its world
    // (which may free it): then null is returned, else the island.
    tIsland* fRemoveMember(tPhysicsObject* member);
    // Takes over the other's members (as groups or as islands); the other leaves its world.
    // This one is woken.
    void fMerge(tIsland* other, bool groups);

    // The sleep cycle of one world step: may-sleep is set at the start, any member that is not
    // slow enough clears it, and the island is asleep at the end when it survived and sleeping
    // is enabled.
    void fBeginStep() noexcept { mMaySleep = 1; }
    void fEndStep() noexcept;
    // When it was asleep, every member's slow time starts again from 0.
    void fWakeUp() noexcept;

    // The members' world boxes: bodies by their shapes' local bounds, groups by theirs.
    Math::tAabbf fBounds() const;
    // Its box, red at a quarter alpha when asleep, else in its colour.
    void fDebugDraw() const;

    bool fAsleep() const noexcept { return mAsleep != 0; }
    bool fMaySleep() const noexcept { return mMaySleep != 0; }
    const Math::tVec4f& fColour() const noexcept { return mColour; }
    const tGrowableArray<tPhysicsObject*>& fMembers() const noexcept { return mMembers; }

    // A new island for the object's representative, which leaves its old one.
    static void fNewIsland(tPhysicsObject* object);
    // A new group for the object, which leaves its old group; the group takes the object's
    // island (or a new one) and the contact links the object had.
    static void fMakeGroup(tPhysicsObject* object);
    // The object leaves its group; a group left empty leaves its world.
    static void fLeaveGroup(tPhysicsObject* object);
    // A manifold between two rigid bodies was made: their islands become one and their
    // representatives are linked.
    static void fLinkBodies(tRigidBody* bodyA, tRigidBody* bodyB);
    // Such a manifold went: the link goes, and a body left with no link gets an island of its
    // own.
    static void fUnlinkBodies(tRigidBody* bodyA, tRigidBody* bodyB);
    // A constraint joined its world: both objects get groups (those in a world), the groups
    // become one and the two objects are linked.
    static void fLinkConstraint(tPhysicsObject* objectA, tPhysicsObject* objectB);
    // It left: the link goes, and an object left with no link gets a group of its own.
    static void fUnlinkConstraint(tPhysicsObject* objectA, tPhysicsObject* objectB);
    // Live links in the process.
    static s32 fLinkCount() noexcept;

private:
    // Moves the contact links counted on one object to another (the group that now stands for
    // it), so that they still count.
    static void fTransferNeighbours(tPhysicsObject* from, tPhysicsObject* to);

    Math::tVec4f mColour;
    s32 mAsleep = 0;
    s32 mMaySleep = 0;
    // Not counted: a member leaves before it goes.
    tGrowableArray<tPhysicsObject*> mMembers;
};
} // namespace Ekr
