#include "nimbral/transport/BanManager_Network.hpp"

#include "nimbral/core/CoreImpl.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/transport/BanEvents.hpp"

namespace nimbral::sonvel
{
namespace
{
template <class Build>
void BanLog(LogContext* log, U32 channel, Build build) noexcept
{
    WriteLogLine(log, LogChannel(LogChannelIndex(channel)), LOG_INFO, build);
}

} // namespace

BanManager_Network::BanManager_Network(CoreImpl* core, const MillisecondClock* clock,
                                       LogContext* log) noexcept
    : mCore(core), mLog(log ? log : core),
      mClock(clock  ? clock
             : core ? static_cast<const MillisecondClock*>(&core->GetClock())
                    : &mOwnClock),
      mPeerBans(GetAllocator()), mAddressBans(GetAllocator())
{
}

void BanManager_Network::AttachCore(CoreImpl* core) noexcept
{
    if (mLog == mCore)
        mLog = core;
    mCore = core;
}

BanManager_Network::Key BanManager_Network::AddressKey(const IpAddress& address) noexcept
{
    Key key;
    key.address = address;
    key.address.SetPort(0);
    return key;
}

U32 BanManager_Network::EndTime(S32 duration) const noexcept
{
    if (duration == INDEFINITELY)
        return END_INDEFINITE;
    // The two special values never end a finite ban: it would read as no ban or as indefinite.
    const U32 end = mClock->GetElapsedMilliseconds() + U32(duration);
    if (end == END_NONE)
        return 1;
    if (end == END_INDEFINITE)
        return END_INDEFINITE - 1;
    return end;
}

EResult BanManager_Network::AddPeerBan(const PeerDescriptor& peer, S32 duration) noexcept
{
    const Key key(peer);
    BanLog(mLog, LOG_BANMANAGER,
           [&](Vorn::String& line)
           {
               line << "Peer <" << key.ToString() << "> has been banned ";
               if (duration == INDEFINITELY)
                   line << "indefinately.";
               else
                   line << "for <" << duration << "> ms.";
           });
    U32* end = mPeerBans.FindOrInsert(key);
    if (!end)
        return EResult::Failed;
    *end = EndTime(duration);
    return EResult::Ok;
}

EResult BanManager_Network::AddAddressBan(const IpAddress& address, S32 duration) noexcept
{
    const Key key = AddressKey(address);
    BanLog(mLog, LOG_BANMANAGER,
           [&](Vorn::String& line)
           {
               line << "IP <" << address.ToString(false) << "> has been banned ";
               if (duration == INDEFINITELY)
                   line << "indefinately.";
               else
                   line << "for <" << duration << "> ms.";
           });
    U32* end = mAddressBans.FindOrInsert(key);
    if (!end)
        return EResult::Failed;
    *end = EndTime(duration);
    return EResult::Ok;
}

EResult BanManager_Network::RemovePeerBan(const PeerDescriptor& peer) noexcept
{
    const Key key(peer);
    const auto found = mPeerBans.Find(key);
    if (found == mPeerBans.End())
        return EResult::Ok;
    BanLog(mLog, LOG_BANMANAGER,
           [&](Vorn::String& line)
           { line << "Peer <" << key.ToString() << "> has been removed from the ban list."; });
    mPeerBans.Erase(found);
    return EResult::Ok;
}

EResult BanManager_Network::RemoveAddressBan(const IpAddress& address) noexcept
{
    // The address as given, port included: only port 0 finds a stored ban.
    Key key;
    key.address = address;
    const auto found = mAddressBans.Find(key);
    if (found == mAddressBans.End())
        return EResult::Ok;
    BanLog(mLog, LOG_BANMANAGER,
           [&](Vorn::String& line)
           { line << "IP <" << address.ToString(false) << "> has been removed from the ban list."; });
    mAddressBans.Erase(found);
    return EResult::Ok;
}

bool BanManager_Network::IsBanned(const BanMap& bans, const Key& key) const noexcept
{
    const auto found = bans.Find(key);
    return found != bans.End() && found->second != END_NONE;
}

bool BanManager_Network::IsPeerBanned(const PeerDescriptor& peer) const noexcept
{
    return !mPeerBans.IsEmpty() && IsBanned(mPeerBans, Key(peer));
}

bool BanManager_Network::IsAddressBanned(const IpAddress& address) const noexcept
{
    return !mAddressBans.IsEmpty() && IsBanned(mAddressBans, AddressKey(address));
}

void BanManager_Network::Sweep(BanMap& bans, bool peers) noexcept
{
    const U32 now = mClock->GetElapsedMilliseconds();
    for (auto entry = bans.Begin(); entry != bans.End();)
    {
        const U32 end = entry->second;
        // Ends are compared modulo 2^32, so that a ban made just before the clock wraps lasts.
        if (end == END_NONE || end == END_INDEFINITE || S32(now - end) <= 0)
        {
            ++entry;
            continue;
        }
        BanLog(mLog, LOG_BANMANAGER,
               [&](Vorn::String& line)
               {
                   if (peers)
                       line << "Peer ban <" << entry->first.ToString() << "> has expired.";
                   else
                       line << "IP ban <" << entry->first.address.ToString(false) << "> has expired.";
               });
        entry = bans.Erase(entry);
    }
}

void BanManager_Network::SweepExpired() noexcept
{
    Sweep(mPeerBans, true);
    Sweep(mAddressBans, false);
}

EResult BanManager_Network::OnInit(ActorParam*, ActorResult*) noexcept
{
    return mCore ? mCore->AddHandler(static_cast<Handler*>(this), __FILE__, __LINE__) : EResult(EResult::Ok);
}

EResult BanManager_Network::OnUpdate(U32) noexcept
{
    SweepExpired();
    return EResult::Ok;
}

EResult BanManager_Network::OnTeardown() noexcept
{
    if (mCore && GetRefId() != -1)
        mCore->RemoveHandler(static_cast<Handler*>(this));
    return EResult::Ok;
}

EResult BanManager_Network::NetInvoke(Event& event) noexcept
{
    if (mOwner && !mOwner->IsModuleStarted())
        return EResult::Ok;
    const auto matched = [&](const char* type)
    {
        WriteLogLine(mLog, LogChannel(LOG_NETINVOKE), LOG_INFO,
                     [&](Vorn::String& line)
                     {
                         line << "BanManager_Network::NetInvoke - netEvent.IsA<" << type << "> "
                              << "(Event " << U64(reinterpret_cast<uintptr_t>(&event)) << ")";
                     });
    };
    if (IsA<ban::inEvent::AddPeer>(event))
    {
        matched("ban::inEvent::AddPeer");
        const auto& add = static_cast<ban::inEvent::AddPeer&>(event);
        return AddPeerBan(add.peerDescriptor, add.duration);
    }
    if (IsA<ban::inEvent::AddIPAddress>(event))
    {
        matched("ban::inEvent::AddIPAddress");
        const auto& add = static_cast<ban::inEvent::AddIPAddress&>(event);
        return AddAddressBan(add.address, add.duration);
    }
    if (IsA<ban::inEvent::RemovePeer>(event))
    {
        matched("ban::inEvent::RemovePeer");
        return RemovePeerBan(static_cast<ban::inEvent::RemovePeer&>(event).peerDescriptor);
    }
    if (IsA<ban::inEvent::RemoveIPAddress>(event))
    {
        matched("ban::inEvent::RemoveIPAddress");
        return RemoveAddressBan(static_cast<ban::inEvent::RemoveIPAddress&>(event).address);
    }
    WriteLogLine(mLog, LogChannel(LOG_NETINVOKE), LOG_INFO,
                 [&](Vorn::String& line)
                 {
                     line << "BanManager_Network::NetInvoke - Not Implemented "
                          << "(Event " << U64(reinterpret_cast<uintptr_t>(&event)) << ")";
                 });
    return EResult::NotImplemented;
}
} // namespace nimbral::sonvel
