#pragma once

// The network manager's bookkeeping beside its lobby records: a session player record ties a
// seat of a session to a user and to one of the application's players; an object registry
// holds the networked objects that object messages are routed to by their 16-bit id.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"

#include <vector>

namespace Ekr
{
class tUser;
}

namespace Gav
{
class tPlayer;

class tSessionPlayer : public Ekr::tRefCounter
{
public:
    tSessionPlayer() noexcept;
    virtual ~tSessionPlayer();
    tSessionPlayer(const tSessionPlayer&) = delete;
    tSessionPlayer& operator=(const tSessionPlayer&) = delete;

    // A bound player without a local user is unbound from its user and dropped (one with a
    // local user stays); then the user is dropped and the machine is none.
    void fReset();

    Ekr::tRefCounterPtr<Ekr::tUser> mUser;
    Ekr::s32 mMachineId = -1;
    Ekr::tRefCounterPtr<tPlayer> mPlayer;
    // What the network manager seats the record with: the seat's platform user id (also for
    // a seat of this machine whose player the application does not hold), its team and the
    // player number it plays under in a match (counter of the team + 2 x team).
    Ekr::u64 mPlatformUserId = 0;
    Ekr::s32 mTeam = 2;
    Ekr::s32 mPlayerId = -1;
};
using tSessionPlayerPtr = Ekr::tRefCounterPtr<tSessionPlayer>;

class tSessionPlayerList
{
public:
    tSessionPlayerList() { mRecords.reserve(4); }
    // The first record whose user has the platform user id; null when none has.
    tSessionPlayer* fFindByUserId(Ekr::u64 userId) const noexcept;

    std::vector<tSessionPlayerPtr> mRecords;
};

// A networked object that object messages reach.
class tNetRoutedObject : public Ekr::tRefCounter
{
public:
    virtual ~tNetRoutedObject() = default;
    virtual Ekr::u16 fNetId() const noexcept = 0;
    virtual void fReceive(const Ekr::u8* payload, Ekr::u32 size) = 0;
};
using tNetRoutedObjectPtr = Ekr::tRefCounterPtr<tNetRoutedObject>;

class tObjectRegistry
{
public:
    tObjectRegistry() { fClear(); }
    ~tObjectRegistry() { fClear(); }
    tObjectRegistry(const tObjectRegistry&) = delete;
    tObjectRegistry& operator=(const tObjectRegistry&) = delete;

    // Every object released; key -1, no current object.
    void fClear() noexcept;
    // The first object of the id; null when none has it.
    tNetRoutedObjectPtr fFindById(Ekr::u16 id) const noexcept;

    std::vector<tNetRoutedObjectPtr> mObjects;
    Ekr::s32 mKey = -1;
    tNetRoutedObject* mCurrent = nullptr;
};
} // namespace Gav
