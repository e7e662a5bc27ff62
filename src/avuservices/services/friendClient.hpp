#pragma once

// The facade's friend client. Its platform half, `OrviaClient`, acts on the platform friends.

#include "avuservices/services/serviceClient.hpp"
#include "avuservices/tasks/asyncResult.hpp"

namespace avuservices
{

class OrviaClient
{
public:
    explicit OrviaClient(ServiceHub& facade) : m_facade(facade) {}

    // Fails at once without a valid session (258) or without a platform account (259).
    AsyncResult<int32_t> removeFriend(const String& profileId);
    // Declining an invitation removes the inviting player.
    AsyncResult<int32_t> declineInvite(const String& profileId) { return removeFriend(profileId); }

private:
    ServiceHub& m_facade;
};

class FriendClient final : public ServiceClient
{
public:
    explicit FriendClient(ServiceHub& facade) : ServiceClient(&facade), m_orvia(facade) {}

    OrviaClient& getOrviaClient() noexcept { return m_orvia; }

private:
    OrviaClient m_orvia;
};

} // namespace avuservices
