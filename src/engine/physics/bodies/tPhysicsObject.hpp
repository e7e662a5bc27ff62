#pragma once

// Everything a physics world holds: rigid bodies, static bodies, islands (and groups) and
// constraints, told apart by their kind, which picks the world list they live in. Every object
// carries an island link: the group and island it belongs to and the objects it is linked with
// through contacts or constraints (see tIsland).
//
// Objects are counted without locks and changed on the thread that steps their world; the
// contact solver writes only rigid bodies' velocities, island by island, on the workers.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/core/Types.hpp"

namespace Ekr
{
class tIsland;
class tPhysicsObject;
class tPhysicsSpace;

// Identifies one class of the physics-object family: the address of a static of its own.
struct tPhysicsObjectClassToken
{
    const char* mName;
};

struct tIslandNeighbour
{
    tPhysicsObject* mObject;
    // How many links (manifolds or constraints) join the two.
    s32 mCount;
};

struct tIslandLink
{
    // The group the object belongs to, or null.
    tIsland* mGroup = nullptr;
    // The object's island while it has no group; null while it has one.
    tIsland* mIsland = nullptr;
    // No references are held: an object drops itself from its neighbours' lists as it goes.
    tGrowableArray<tIslandNeighbour> mNeighbours;
    // Seconds a rigid body has been slow.
    f32 mSlowTime = 0.f;

    // Counts more links with the object, listing it when new.
    void fAddNeighbour(tPhysicsObject* object, s32 count = 1);
    // Counts one link less, delisting the object at 0 (the last entry takes its place).
    void fRemoveNeighbour(tPhysicsObject* object) noexcept;
    // Delists the object whatever its count.
    void fDropNeighbour(tPhysicsObject* object) noexcept;
    tIslandNeighbour* fFindNeighbour(const tPhysicsObject* object) const noexcept;
};

class tPhysicsObject : public tRefCounter
{
public:
    enum eKind : s32
    {
        cKindRigidBody = 0,
        cKindStaticBody = 1,
        cKindIsland = 2,
        cKindConstraint = 3,
        cKindCount = 4,
    };

    static const tPhysicsObjectClassToken cClassToken;

    explicit tPhysicsObject(s32 kind) noexcept;
    ~tPhysicsObject() override;
    tPhysicsObject(const tPhysicsObject&) = delete;
    tPhysicsObject& operator=(const tPhysicsObject&) = delete;

    // The object when the token is its class's or any base's, else null.
    virtual tPhysicsObject* fQueryClass(const tPhysicsObjectClassToken& token);
    // Moves the object into a world or out of it (null); the world's fAdd and fRemove call it.
    // The base leaves the island and the group of the world it was in.
    virtual void fSetWorld(tPhysicsSpace* world);

    s32 fKind() const noexcept { return mKind; }
    tPhysicsSpace* fWorld() const noexcept { return mWorld; }
    tIslandLink& fLink() noexcept { return mLink; }
    const tIslandLink& fLink() const noexcept { return mLink; }

    // The group when the object has one, else the object.
    tPhysicsObject* fRepresentative() noexcept;
    // The link of the representative.
    tIslandLink& fEffectiveLink() noexcept;
    // The island of the representative.
    tIsland* fEffectiveIsland() const noexcept;
    // Through the groups to the island at the top, or null.
    tIsland* fTopIsland() const noexcept;
    // The top island is asleep (false without one).
    bool fIsAsleep() const noexcept;
    // Wakes the top island, if any.
    void fWake() noexcept;

    // Live objects of a kind in the whole process.
    static s32 fLiveCount(s32 kind) noexcept;

protected:
    s32 mKind;
    tPhysicsSpace* mWorld = nullptr;
    tIslandLink mLink;
};

// Where the list first refers to the object, or -1.
template <class T>
s32 fFindReference(const tGrowableArray<tRefCounterPtr<T>>& list, const T* object) noexcept
{
    for (u32 i = 0; i < list.fCount(); ++i)
    {
        if (list[i].fGetRawPtr() == object)
        {
            return static_cast<s32>(i);
        }
    }
    return -1;
}

// Takes the first reference to the object out of the list, the last reference taking its place
// (the order of the list is not kept); false when the list holds none. Releasing the reference
// may free the object.
template <class T>
bool fEraseReference(tGrowableArray<tRefCounterPtr<T>>& list, const T* object)
{
    const s32 index = fFindReference(list, object);
    if (index < 0)
    {
        return false;
    }
    list.fErase(static_cast<u32>(index));
    return true;
}

// The object as the class, or null: the only down-cast of the family.
template <class T>
T* fPhysicsCast(tPhysicsObject* object)
{
    return object != nullptr && object->fQueryClass(T::cClassToken) != nullptr ? static_cast<T*>(object)
                                                                               : nullptr;
}
} // namespace Ekr
