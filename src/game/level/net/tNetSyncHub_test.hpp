#pragma once

// Machines of one networked level played in one process. Each machine keeps its own object-id
// registry, the roots of its local players and one root list per other machine, as the network
// manager does. A send tick serialises every root (local list first), ticks it, and posts a
// state message for each root that wrote: to every machine from the local list, to the owning
// machine from another machine's list. A pump hands the posted messages over: a message from a
// root's owner goes to the root of that id in the receiver's list for the sender, one from
// another machine to the receiver's local root of that id; a message for no root is dropped.
// The apply pass runs every root's waiting entries. Each machine's work runs with its own
// registry standing for the process's.

#include "game/level/net/tNetObjectRegistry.hpp"
#include "game/level/tPlayerActionNode.hpp"

#include "engine/base/files/tBinaryStream.hpp"
#include "engine/scene/world/tEntity.hpp"

#include <map>
#include <memory>
#include <vector>

namespace Gav
{
class tNetSyncHub
{
public:
    // A player of the session: its network slot and the machine it plays on.
    struct tSeat
    {
        Ekr::s32 mSlot = -1;
        Ekr::s32 mMachine = -1;
    };
    struct tMessage
    {
        Ekr::s32 mFrom = -1;
        // -1: every other machine.
        Ekr::s32 mTo = -1;
        Ekr::u16 mRoot = 0;
        bool mFromOwner = false;
        std::vector<Ekr::u8> mBytes;
    };
    struct tMachine
    {
        Ekr::s32 mNumber = -1;
        tNetObjectRegistry mRegistry;
        std::vector<tNetPlayerSyncPtr> mLocalRoots;
        std::map<Ekr::s32, std::vector<tNetPlayerSyncPtr>> mPeerRoots;
        // The players' objects, in seat order, registered as players.
        std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>> mPlayers;

        // The root of the slot, whichever list holds it; null for none.
        tPlayerActionNode* fRoot(Ekr::s32 slot) const
        {
            for (const tNetPlayerSyncPtr& root : mLocalRoots)
            {
                if (root->fOwner() == slot)
                {
                    return root.fGetRawPtr();
                }
            }
            for (const auto& [machine, roots] : mPeerRoots)
            {
                for (const tNetPlayerSyncPtr& root : roots)
                {
                    if (root->fOwner() == slot)
                    {
                        return root.fGetRawPtr();
                    }
                }
            }
            return nullptr;
        }
    };

    tMachine& fAddMachine()
    {
        mMachines.push_back(std::make_unique<tMachine>());
        mMachines.back()->mNumber = static_cast<Ekr::s32>(mMachines.size() - 1);
        return *mMachines.back();
    }
    tMachine& fMachine(Ekr::s32 number) { return *mMachines[static_cast<std::size_t>(number)]; }

    // Every machine starts its registry over and builds one root per seat, in seat order: the
    // authority where the player plays, seeded with the shared seed plus the owner's number.
    void fBuildPlayerRoots(Ekr::u32 seed, const std::vector<tSeat>& seats)
    {
        for (const std::unique_ptr<tMachine>& machine : mMachines)
        {
            fOn(*machine, [&] {
                machine->mRegistry.fReset();
                machine->mLocalRoots.clear();
                machine->mPeerRoots.clear();
                machine->mPlayers.clear();
                for (const tSeat& seat : seats)
                {
                    const bool local = seat.mMachine == machine->mNumber;
                    tNetPlayerSyncPtr root(
                        new tNetPlayerSync(seat.mSlot, local, seed + static_cast<Ekr::u32>(seat.mMachine)));
                    (local ? machine->mLocalRoots : machine->mPeerRoots[seat.mMachine]).push_back(root);
                    machine->mPlayers.emplace_back(new Ekr::tEntity());
                    tNetObjectRegistry::fInstance().fRegister(tNetObjectRegistry::cCategoryPlayer, 0,
                                                              machine->mPlayers.back().fGetRawPtr());
                }
            });
        }
    }

    // One send of every machine's roots.
    void fSendTick()
    {
        for (const std::unique_ptr<tMachine>& machine : mMachines)
        {
            fOn(*machine, [&] {
                for (const tNetPlayerSyncPtr& root : machine->mLocalRoots)
                {
                    fSend(*machine, *root, -1, true);
                }
                for (const auto& [owner, roots] : machine->mPeerRoots)
                {
                    for (const tNetPlayerSyncPtr& root : roots)
                    {
                        fSend(*machine, *root, owner, false);
                    }
                }
            });
        }
    }

    // Hands over what was posted before this pump; the messages handed over.
    Ekr::u32 fPump()
    {
        std::vector<tMessage> posted;
        posted.swap(mPosted);
        Ekr::u32 delivered = 0;
        for (const tMessage& message : posted)
        {
            for (const std::unique_ptr<tMachine>& machine : mMachines)
            {
                if (machine->mNumber == message.mFrom || (message.mTo != -1 && message.mTo != machine->mNumber))
                {
                    continue;
                }
                const std::vector<tNetPlayerSyncPtr>& roots =
                    message.mFromOwner ? machine->mPeerRoots[message.mFrom] : machine->mLocalRoots;
                for (const tNetPlayerSyncPtr& root : roots)
                {
                    if (root->fSyncId() == message.mRoot)
                    {
                        fOn(*machine, [&] {
                            Ekr::tBinaryStream in(message.mBytes.data(), static_cast<Ekr::u32>(message.mBytes.size()));
                            root->fReadEntryTree(in);
                        });
                        ++delivered;
                        break;
                    }
                }
            }
        }
        return delivered;
    }

    void fApplyPass()
    {
        for (const std::unique_ptr<tMachine>& machine : mMachines)
        {
            fOn(*machine, [&] {
                for (const tNetPlayerSyncPtr& root : machine->mLocalRoots)
                {
                    root->fApplyPending();
                }
                for (const auto& [owner, roots] : machine->mPeerRoots)
                {
                    for (const tNetPlayerSyncPtr& root : roots)
                    {
                        root->fApplyPending();
                    }
                }
            });
        }
    }

    // A send tick, the pump and the apply pass: the messages handed over.
    Ekr::u32 fRound()
    {
        fSendTick();
        const Ekr::u32 delivered = fPump();
        fApplyPass();
        return delivered;
    }

    // Runs the work with the machine's registry standing for the process's.
    template <typename tWork>
    void fOn(tMachine& machine, tWork&& work)
    {
        tNetObjectRegistry* const before = tNetObjectRegistry::fSwapInstance(&machine.mRegistry);
        work();
        tNetObjectRegistry::fSwapInstance(before);
    }

private:
    void fSend(tMachine& machine, tNetSyncComponent& root, Ekr::s32 to, bool owner)
    {
        tMessage message;
        if (!root.fSerializeForSend(message.mBytes))
        {
            return;
        }
        message.mFrom = machine.mNumber;
        message.mTo = to;
        message.mRoot = root.fSyncId();
        message.mFromOwner = owner;
        mPosted.push_back(std::move(message));
    }

    std::vector<std::unique_ptr<tMachine>> mMachines;
    std::vector<tMessage> mPosted;
};
} // namespace Gav
