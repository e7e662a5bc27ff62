/*
 * Posts pings and NAT queries and keeps what their answers say. Each request first arms the
 * caller's relayer, so its result returns through the relayer to the controller's OnEvent. Ping
 * replies instead come to the handler that OnRegister names to the engine, and fill a map of round
 * trips by session id. The NAT controller needs a punch client set beforehand and changes its
 * stored type and address only on a good result.
 */
#include "nimbral/controllers/QosController.hpp"

#include "nimbral/sonvel/engine/Engine.hpp"

namespace nimbral
{
EResult QosController::Ping(ResultRelayer& relayer, U64 secureKey, const sonvel::PeerDescriptor& peer,
                            U32 tag, U32 userData, U32 timeoutMs) noexcept
{
    // Arming comes before the post: it drops the result of an earlier request and makes this
    // controller the target of the next one.
    relayer.Arm(this);
    return sonvel::QOS::inEvent::PostPing(peer, secureKey, timeoutMs, relayer.GetRefId(),
                                          MakeCookie(tag, userData));
}

EResult QosController::PingMultiple(ResultRelayer& relayer, const sonvel::PingTargetList& targets, U32 tag,
                                    U32 userData, U32 timeoutMs) noexcept
{
    relayer.Arm(this);
    return sonvel::QOS::inEvent::PostPingMultiple(targets, timeoutMs, relayer.GetRefId(),
                                                  MakeCookie(tag, userData));
}

EResult QosController::OnRegister(IProductParamStartup*) noexcept
{
    if (GetCore())
        GetCore()->AddHandler(this, __FILE__, __LINE__);
    // Comes after AddHandler, since registration is what gives this controller the reference id
    // sent here.
    sonvel::QOS::inEvent::PostSetQOSHandler(GetRefId(), -1, 0);
    mReplies.Clear();
    return EResult::Ok;
}

EResult QosController::OnShutdown() noexcept
{
    // An id of -1 means that the controller is not registered, so there is nothing to remove.
    if (GetCore() && GetRefId() != -1)
        GetCore()->RemoveHandler(this);
    mReplies.Clear();
    return EResult::Ok;
}

EResult QosController::OnEvent(Event& event) noexcept
{
    if (IsA<sonvel::QOS::outEvent::PingReply>(event))
        OnPingReply(static_cast<const sonvel::QOS::outEvent::PingReply&>(event));
    return EResult::Ok;
}

void QosController::OnPingReply(const sonvel::QOS::outEvent::PingReply& reply) noexcept
{
    // Bounded by the array size as well as by the reply's own count, so a count above
    // MAX_SESSION_IDS cannot read past the array.
    for (U32 i = 0; i < reply.sessionCount && i < reply.MAX_SESSION_IDS; ++i)
    {
        // A null slot means that the entry could not be made, and that session is skipped. Ids
        // with equal bytes share one entry, and the later value wins.
        if (S32* value = mReplies.FindOrInsert(FormatHexBytes(reply.sessionIds[i])))
            *value = reply.roundTripTime;
    }
}

EResult NatController::DetermineNATType(ResultRelayer& relayer) noexcept
{
    relayer.Arm(this);
    // Without a punch client nothing is posted, yet the relayer has already lost its earlier
    // result.
    return mPunchClient ? mPunchClient->DetermineNATType(relayer.GetRefId(), 0, 0) : EResult(EResult::Failed);
}

EResult NatController::ResolvePublicAddress(ResultRelayer& relayer, U32 tag, U32 userData) noexcept
{
    relayer.Arm(this);
    return mPunchClient ? mPunchClient->ResolvePublicAddress(relayer.GetRefId(), tag, userData)
                        : EResult(EResult::Failed);
}

EResult NatController::OnEvent(Event& event) noexcept
{
    if (IsA<punch::Detect::DetermineNATTypeResult>(event))
        return OnDetermineNATTypeResult(static_cast<const punch::Detect::DetermineNATTypeResult&>(event));
    // Compares the exact type, unlike IsA: a class derived from ResultEvent falls through to
    // NotImplemented.
    if (&event.GetType() == &ResultEvent::GetStaticType())
    {
        const auto& result = static_cast<const ResultEvent&>(event);
        // Only a failure carrying this exact pair is returned to the caller; a failure with tag 1,
        // for example, is answered with Ok.
        if (result.GetOperationTag() == U32(-2) && result.GetUserData() == U32(-1) &&
            result.GetResult().GetCode() < 0)
            return result.GetResult();
        return EResult::Ok;
    }
    return EResult::NotImplemented;
}

EResult NatController::OnDetermineNATTypeResult(const punch::Detect::DetermineNATTypeResult& result) noexcept
{
    // A failed query leaves the last good type and address in place.
    if (result.GetResult().GetCode() >= EResult::Ok)
    {
        mNatType = result.natType;
        mPublicAddress = result.publicAddress;
    }
    return EResult::Ok;
}
} // namespace nimbral
