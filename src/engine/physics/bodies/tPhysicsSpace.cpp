#include "engine/physics/bodies/tPhysicsSpace.hpp"

#include "engine/physics/bodies/tBody.hpp"

namespace Ekr
{
tPhysicsSpace::tPhysicsSpace() : mWorldBody(new tStaticBody())
{
    fAdd(mWorldBody.fGetRawPtr());
}

tPhysicsSpace::~tPhysicsSpace()
{
    fRemove(mWorldBody.fGetRawPtr());
    mWorldBody.fRelease();
    // Leaving may make islands and groups for the objects still in (a body whose last contact
    // goes gets an island of its own) and those leave with their last member, so go on until
    // every list is empty: constraints first, then bodies, static bodies and islands.
    static constexpr s32 cOrder[] = {tPhysicsObject::cKindConstraint, tPhysicsObject::cKindRigidBody,
                                     tPhysicsObject::cKindStaticBody, tPhysicsObject::cKindIsland};
    for (;;)
    {
        tObjectList* list = nullptr;
        for (s32 kind : cOrder)
        {
            if (mLists[kind].fCount() != 0)
            {
                list = &mLists[kind];
                break;
            }
        }
        if (list == nullptr)
        {
            break;
        }
        fRemove(list->fBack().fGetRawPtr());
    }
}

void tPhysicsSpace::fAdd(tPhysicsObject* object)
{
    mLists[object->fKind()].fPushBack(tRefCounterPtr<tPhysicsObject>(object));
    object->fSetWorld(this);
}

void tPhysicsSpace::fRemove(tPhysicsObject* object)
{
    // The list's reference may be the last one: keep the object until it is delisted.
    const tRefCounterPtr<tPhysicsObject> keep(object);
    object->fSetWorld(nullptr);
    fEraseReference(mLists[object->fKind()], object);
}
} // namespace Ekr
