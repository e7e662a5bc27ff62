#pragma once

// The facade's friend client. Its platform half, `OrviaClient`, reads the player's platform
// friends and invitations, accepts invitations and removes friends; its console half,
// `ConsoleClient`, reads the friends of both kinds. At most five requests of the client run at a
// time. The platform requests fail at once without a session (258) or without a platform
// account (259).

#include "avuservices/serviceData/friendInfo.hpp"
#include "avuservices/services/serviceClient.hpp"
#include "avuservices/tasks/asyncResult.hpp"

namespace avuservices
{

class FriendClient;
class JobManager;

// What `ConsoleClient::requestFriends` reads; any other value gives an empty list.
enum class FriendsRequestKind : int32_t
{
    All,
    FirstPartyOnly,
    OrviaOnly,
    FirstPartyWithOrviaInfo,
    OrviaWithConsoleInfo,
};

class OrviaClient
{
public:
    explicit OrviaClient(FriendClient& client) : m_client(client) {}

    AsyncResult<int32_t> acceptInvite(const String& profileId);
    AsyncResult<int32_t> removeFriend(const String& profileId);
    // Declining an invitation removes the inviting player.
    AsyncResult<int32_t> declineInvite(const String& profileId) { return removeFriend(profileId); }
    // The invitations the player sent.
    AsyncResult<FriendList> requestPending();
    // The invitations the player received.
    AsyncResult<FriendList> requestFriendsInvites();

private:
    FriendClient& m_client;
};

class ConsoleClient
{
public:
    explicit ConsoleClient(FriendClient& client) : m_client(client) {}

    // The platform friends, then the first-party friends not already among them. The job checks
    // the session itself.
    AsyncResult<FriendList> requestFriends(FriendsRequestKind kind);

private:
    FriendClient& m_client;
};

class FriendClient final : public ServiceClient
{
public:
    explicit FriendClient(ServiceHub& facade);
    // Cancels the requests still processing.
    ~FriendClient() override;

    OrviaClient& getOrviaClient() noexcept { return m_orvia; }
    ConsoleClient& getConsoleClient() noexcept { return m_console; }

    // Invites the player of that platform profile id; without one nothing is sent and the call
    // succeeds. Console invitations do not exist on this platform.
    AsyncResult<int32_t> sendInvite(const String* profileId);

    JobManager* getJobManager() const noexcept { return m_jobManager; }

    // Creates the result and launches the job that `make` builds, after the session and account
    // checks when `checked`.
    template <class T, class Make>
    AsyncResult<T> launch(const char* description, bool checked, Make make);

private:
    JobManager* m_jobManager;
    OrviaClient m_orvia;
    ConsoleClient m_console;
};

} // namespace avuservices
