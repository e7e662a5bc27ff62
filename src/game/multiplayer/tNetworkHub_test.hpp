#pragma once

// Network managers of one process played against each other: the hub stands for the library's
// transports, taking each machine's peer-channel unicasts and master-object sends and handing
// them to the addressed machine's manager on the next pump.

#include "engine/user/tUser.hpp"
#include "game/multiplayer/tNetObjectController.hpp"
#include "game/multiplayer/tNetworkClock.hpp"
#include "game/multiplayer/tNimbralMessage.hpp"
#include "game/multiplayer/tOZMNetwork.hpp"
#include "game/multiplayer/tPeerChannelController.hpp"
#include "nimbral/controllers/ResultRelayer.hpp"
#include "nimbral/events/Event.hpp"

#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace Gav
{
// A clock that only moves when the manager sleeps or the test says so. While a manager waits
// in a loop of its own, what its sleep lets happen elsewhere (the hub's deliveries, the other
// machines' frames) is the test's `mOnSleep`.
class tTestNetworkClock final : public tNetworkClock
{
public:
    Vorn::U32 GetElapsedMilliseconds() const noexcept override { return mNow; }
    void fSleepMs(Ekr::u32 milliseconds) noexcept override
    {
        mNow += milliseconds;
        if (mOnSleep)
        {
            mOnSleep();
        }
    }
    Ekr::u32 mNow = 1000;
    std::function<void()> mOnSleep;
};

class tNetworkHub
{
public:
    struct tPacket
    {
        Ekr::s32 mFrom = -1;
        Ekr::s32 mTo = -1;
        Ekr::s32 mSession = -1;
        // Sent through the master object (command-stream packets), else over the peer channel.
        bool mObject = false;
        std::vector<Ekr::u8> mBytes;
    };

    // The manager plays machine `machine`; its sends now go through the hub.
    void fAdd(tOZMNetwork& network, Ekr::s32 machine)
    {
        mMachines.push_back(std::make_unique<tMachine>(*this, network, machine));
        network.fPeerChannelController()->fSetTransport(mMachines.back().get());
        network.fNetObjectController()->fSetTransport(mMachines.back().get());
    }
    void fRemove(tOZMNetwork& network)
    {
        for (std::unique_ptr<tMachine>& machine : mMachines)
        {
            if (machine && &machine->mNetwork == &network)
            {
                network.fPeerChannelController()->fSetTransport(nullptr);
                network.fNetObjectController()->fSetTransport(nullptr);
                machine.reset();
            }
        }
    }
    // Delivers what was sent before this pump; what the deliveries send waits for the next.
    // The packets delivered.
    Ekr::u32 fPump()
    {
        std::deque<tPacket> now;
        now.swap(mQueue);
        Ekr::u32 delivered = 0;
        for (const tPacket& packet : now)
        {
            if (mDrop && mDrop(packet))
            {
                ++mDropped;
                continue;
            }
            mLog.push_back(packet);
            tOZMNetwork* target = fFind(packet.mTo);
            if (target == nullptr)
            {
                continue;
            }
            const tNimbralMessage container(packet.mBytes);
            if (packet.mObject)
            {
                target->fOnNetObjectMessage(&container, packet.mSession, packet.mFrom);
            }
            else
            {
                target->fOnPeerChannelMessage(&container, packet.mSession, packet.mFrom);
            }
            ++delivered;
        }
        return delivered;
    }
    // Pumps until nothing is left, at most `rounds` times.
    void fSettle(Ekr::u32 rounds = 8)
    {
        for (Ekr::u32 i = 0; i < rounds && !mQueue.empty(); ++i)
        {
            fPump();
        }
    }
    std::deque<tPacket>& fQueue() noexcept { return mQueue; }
    // Everything delivered so far, in order.
    std::vector<tPacket> mLog;
    // The next that many master-object sends are refused, as by a library that cannot take them.
    Ekr::u32 mObjectRefusals = 0;
    // A packet for which this says so is lost on the way (never delivered nor logged).
    std::function<bool(const tPacket&)> mDrop;
    Ekr::u32 mDropped = 0;
    // Master-object broadcasts are confirmed as they are taken, as the library confirms one
    // once the other machines' libraries hold it: their managers hear it at a later pump.
    bool mConfirmObjectSends = false;
    // {sender, receiver}: the receiver has not found the sender's master object yet. As with the
    // library, the sender's object packets to it are taken and lost.
    std::set<std::pair<Ekr::s32, Ekr::s32>> mUnfound;
    // The message type a packet carries (its first four bytes), 35 for a shorter one.
    static Ekr::u32 fType(const tPacket& packet) noexcept
    {
        if (packet.mBytes.size() < 4)
        {
            return 35;
        }
        return Ekr::u32(packet.mBytes[0]) | Ekr::u32(packet.mBytes[1]) << 8 |
               Ekr::u32(packet.mBytes[2]) << 16 | Ekr::u32(packet.mBytes[3]) << 24;
    }

private:
    class tMachine final : public tPeerChannelTransport, public tNetObjectTransport
    {
    public:
        tMachine(tNetworkHub& hub, tOZMNetwork& network, Ekr::s32 id) noexcept
            : mHub(hub), mNetwork(network), mId(id)
        {
        }
        nimbral::EResult fSendUnicast(const tNimbralMessage& message, nimbral::ResultRelayer&, Ekr::s32 session,
                                      Ekr::s32 machine) noexcept override
        {
            mHub.fPost(mId, machine, session, false, message);
            return nimbral::EResult::OkAsync;
        }
        nimbral::EResult fSendMasterBroadcast(const tNimbralMessage& message,
                                              nimbral::ResultRelayer& relayer) noexcept override
        {
            if (mHub.fRefuseObjectSend())
            {
                return nimbral::EResult::Failed;
            }
            for (const std::unique_ptr<tMachine>& other : mHub.mMachines)
            {
                if (other && other.get() != this && !mHub.mUnfound.contains({mId, other->mId}))
                {
                    mHub.fPost(mId, other->mId, -1, true, message);
                }
            }
            mHub.fConfirm(relayer);
            return nimbral::EResult::OkAsync;
        }
        nimbral::EResult fSendMasterUnicast(const tNimbralMessage& message, nimbral::ResultRelayer&,
                                            Ekr::s32 machine) noexcept override
        {
            if (mHub.fRefuseObjectSend())
            {
                return nimbral::EResult::Failed;
            }
            if (!mHub.mUnfound.contains({mId, machine}))
            {
                mHub.fPost(mId, machine, -1, true, message);
            }
            return nimbral::EResult::OkAsync;
        }
        bool fFoundBy(Ekr::s32 machine) const noexcept override
        {
            return !mHub.mUnfound.contains({mId, machine});
        }
        tNetworkHub& mHub;
        tOZMNetwork& mNetwork;
        Ekr::s32 mId;
    };

    void fConfirm(nimbral::ResultRelayer& relayer) const noexcept
    {
        if (mConfirmObjectSends)
        {
            nimbral::ResultEvent confirmed(nimbral::EResult::Ok, nimbral::MakeCookie(0, 0));
            relayer.OnEvent(confirmed);
        }
    }
    bool fRefuseObjectSend() noexcept
    {
        if (mObjectRefusals == 0)
        {
            return false;
        }
        --mObjectRefusals;
        return true;
    }
    void fPost(Ekr::s32 from, Ekr::s32 to, Ekr::s32 session, bool object, const tNimbralMessage& message)
    {
        tPacket packet;
        packet.mFrom = from;
        packet.mTo = to;
        packet.mSession = session;
        packet.mObject = object;
        packet.mBytes.assign(message.fData(), message.fData() + message.fSize());
        mQueue.push_back(std::move(packet));
    }
    tOZMNetwork* fFind(Ekr::s32 machine) const noexcept
    {
        for (const std::unique_ptr<tMachine>& m : mMachines)
        {
            if (m && m->mId == machine)
            {
                return &m->mNetwork;
            }
        }
        return nullptr;
    }

    std::vector<std::unique_ptr<tMachine>> mMachines;
    std::deque<tPacket> mQueue;
};
} // namespace Gav
