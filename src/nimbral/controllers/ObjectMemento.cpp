/*
 * Detects changes in a replicated container by comparing it with a copy. Init chooses the mode
 * from the handler's role: a replica uses the given container as the stored one, while a master
 * pairs it with an owned copy. Update compares the two and calls Synchronize, which refreshes the
 * copy and posts through the handler.
 */
#include "nimbral/controllers/ObjectMemento.hpp"

#include "nimbral/sonvel/engine/Engine.hpp"

namespace nimbral
{
ObjectMemento::~ObjectMemento()
{
    Release();
}

void ObjectMemento::Release() noexcept
{
    if (mOwned)
    {
        // Destroys just the factory-made copy; the container passed to Init stays the caller's.
        if (sonvel::Engine* engine = sonvel::GetEngineInstance())
            engine->GetFactory().Destroy(mOwned);
    }
    mOwned = mStored = mWorking = nullptr;
}

EResult ObjectMemento::Init(U32 mementoId, DefaultObjectHandler* handler, U32 a, U32 b,
                            DataContainer* container) noexcept
{
    // Lets Init be repeated: an earlier copy is given back first.
    Release();
    mId = mementoId;
    mHandler = handler;
    mWords[0] = a;
    mWords[1] = b;
    if (!handler || !container)
        return EResult::Failed;
    if (!IsMaster())
    {
        mStored = container;
        return EResult::Ok;
    }
    mWorking = container;
    sonvel::Engine* engine = sonvel::GetEngineInstance();
    TypedObject* copy = engine ? engine->GetFactory().Create(GetMostDerivedTypeId(*container)) : nullptr;
    if (!copy)
        return EResult::Failed;
    mOwned = mStored = static_cast<DataContainer*>(copy);
    // Starting out equal, the pair gives Update nothing to send until the game writes.
    return CopyDataContainer(*mStored, *mWorking);
}

EResult ObjectMemento::Update() noexcept
{
    if (!IsMaster() || !mWorking || !mStored)
        return EResult::Ok;
    if (AreDataContainersEqual(*mWorking, *mStored))
        return EResult::Ok;
    return Synchronize();
}

EResult ObjectMemento::Synchronize() noexcept
{
    if (!IsMaster() || !mWorking || !mStored)
        return EResult::Failed;
    CopyDataContainer(*mStored, *mWorking);
    // The relayer lives only for the call: the result finds no receiver and is dropped.
    ResultRelayer relayer(mHandler->GetCore(), __FILE__, __LINE__);
    return mHandler->SynchronizeMemento(relayer, mId);
}
} // namespace nimbral
