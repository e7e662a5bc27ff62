/*
 * Takes events from the punch client and stores the successful answers, leaving the previous ones
 * in place on failure. Requests need a client to be set and arm the caller's relayer before they
 * go out; shutdown drops the client but keeps the stored answers.
 */
#include "game/multiplayer/tPunchResultRelay.hpp"

#include "nimbral/punch/PunchClient.hpp"

namespace Gav
{
tPunchResultRelay::tPunchResultRelay(tOZMNetwork& owner) noexcept
    : nimbral::ActorHandler(__FILE__, __LINE__), mOwner(owner)
{
}

nimbral::EResult tPunchResultRelay::OnStartup(nimbral::IProductParamStartup* parameters) noexcept
{
    // Null or any other kind of startup parameters is accepted and ignored.
    if (parameters && nimbral::IsA<nimbral::punch::ClientParams>(*parameters))
        return fOnPunchStartup(parameters);
    return nimbral::EResult::Ok;
}

nimbral::EResult tPunchResultRelay::OnShutdown() noexcept
{
    mPunchClient = nullptr;
    return nimbral::EResult::Ok;
}

nimbral::EResult tPunchResultRelay::OnEvent(nimbral::Event& event) noexcept
{
    using nimbral::EResult;
    // The two punch answers are tested before the general result below, so they get their own
    // handling.
    if (nimbral::IsA<nimbral::punch::Detect::DetermineNATTypeResult>(event))
    {
        const auto& result = static_cast<const nimbral::punch::Detect::DetermineNATTypeResult&>(event);
        // Success is a code above zero. Type and text are replaced together, so they always belong
        // to the same answer.
        if (result.GetResult().GetCode() > 0)
        {
            mLastNatType = result.natType;
            mLastNatTypeText = result.detail;
        }
        return EResult::Ok;
    }
    if (nimbral::IsA<nimbral::punch::Traversal::PublicAddressResolved>(event))
    {
        const auto& result = static_cast<const nimbral::punch::Traversal::PublicAddressResolved&>(event);
        if (result.GetResult().GetCode() > 0)
            mLastPublicAddress = result.address;
        return EResult::Ok;
    }
    if (nimbral::IsA<nimbral::ResultEvent>(event))
    {
        // A fire-and-forget request's failure has nobody else to go to.
        const auto& result = static_cast<const nimbral::ResultEvent&>(event);
        // Both values must match: a failure with tag -2 but user data 0 still answers Ok.
        if (result.GetOperationTag() == Ekr::u32(-2) && result.GetUserData() == Ekr::u32(-1) &&
            result.GetResult().GetCode() < 0)
            return result.GetResult();
        return EResult::Ok;
    }
    return EResult::NotImplemented;
}

nimbral::EResult tPunchResultRelay::DetermineNATType(nimbral::ResultRelayer& relayer) noexcept
{
    // Checked before arming, so a refused request leaves the relayer without a target.
    if (!mPunchClient)
        return nimbral::EResult::Failed;
    relayer.Arm(this);
    return mPunchClient->DetermineNATType(relayer.GetRefId(), 0, 0);
}

nimbral::EResult tPunchResultRelay::ResolvePublicAddress(nimbral::ResultRelayer& relayer, Ekr::u32 tag,
                                                        Ekr::u32 userData) noexcept
{
    if (!mPunchClient)
        return nimbral::EResult::Failed;
    relayer.Arm(this);
    return mPunchClient->ResolvePublicAddress(relayer.GetRefId(), tag, userData);
}
} // namespace Gav
