#pragma once

// Keeps one memento of a replicated object and its last sent copy. Its object handler owns it; main
// thread only.

#include "nimbral/controllers/DefaultObjectHandler.hpp"

namespace nimbral
{
// Keeps one memento of a replicated object. On a replica the memento's container is what the
// engine reads into; on the master the game writes into it and a copy holds what was last sent,
// so that Update sends the memento again only when it changed.
class ObjectMemento
{
public:
    ObjectMemento() noexcept = default;
    ~ObjectMemento();
    ObjectMemento(const ObjectMemento&) = delete;
    ObjectMemento& operator=(const ObjectMemento&) = delete;

    // On the master the sent copy is made through the engine's factory: Failed when it cannot be.
    EResult Init(U32 mementoId, DefaultObjectHandler* handler, U32 a, U32 b,
                 DataContainer* container) noexcept;
    // On the master: synchronises when the memento differs from what was last sent.
    EResult Update() noexcept;
    // Master only: takes the memento as sent and asks the engine to send it.
    EResult Synchronize() noexcept;

    bool IsMaster() const noexcept
    {
        return mHandler && mHandler->GetRole() == DefaultObjectHandler::ROLE_MASTER;
    }
    DataContainer* GetWorking() const noexcept { return mWorking; }
    DataContainer* GetStored() const noexcept { return mStored; }

private:
    void Release() noexcept;

    DefaultObjectHandler* mHandler = nullptr;
    DataContainer* mStored = nullptr;
    DataContainer* mWorking = nullptr;
    DataContainer* mOwned = nullptr;
    U32 mId = 0;
    U32 mWords[2] = {0, 0};
};
} // namespace nimbral
