/*
 * Starts the friend requests: each public call gives `launch` a small function that builds its
 * job, and `launch` creates the result, runs the checks and puts the job on the client's manager.
 * The platform and console halves hold a reference to the client and go through the same `launch`,
 * so they share its five job slots. A refused call returns a result that is already complete, so
 * callers handle it like a failed job.
 */
#include "avuservices/services/friendClient.hpp"

#include "avuservices/log/logMacros.hpp"
#include "avuservices/services/authenticationClient.hpp"
#include "avuservices/services/jobRequestFriends.hpp"
#include "avuservices/services/jobRequestFriendsOrvia.hpp"
#include "avuservices/services/serviceHub.hpp"
#include "avuservices/tasks/jobManager.hpp"

namespace avuservices
{

// The two halves only store the reference they get, so handing them `*this` during construction
// reads nothing from the unfinished client.
FriendClient::FriendClient(ServiceHub& facade)
    : ServiceClient(&facade), m_jobManager(AVU_NEW JobManager(5)), m_orvia(*this), m_console(*this)
{
    AVU_LOG(Debug, Friend, "FriendClient creation.");
}

FriendClient::~FriendClient()
{
    AVU_LOG(Debug, Friend, "FriendClient destruction.");
    // The client owns the manager through a plain pointer, so a pointer obtained from
    // `getJobManager` must not be used after this.
    AVU_DELETE(m_jobManager);
}

// The template is defined here and not in the header, so new callers belong in this file. `make`
// runs at most once, after the checks and before `launch` returns, which is why the callers'
// functions may capture their arguments by reference.
template <class T, class Make>
AsyncResult<T> FriendClient::launch(const char* description, bool checked, Make make)
{
    AsyncResult<T> result(description);
    result.registerCallContext();
    ServiceHub& facade = *getFacade();
    if (checked)
    {
        if (!checkLoggedIn(facade, result, __FILE__, __LINE__))
            return result;
        AuthenticationClient* authentication = facade.getAuthenticationClient();
        const SmartPointer<const SessionInfo> session =
            authentication ? authentication->getSessionInfo() : SmartPointer<const SessionInfo>();
        AVU_ASSERT(session, "The sessionInfo shall not be null when the player is connected.");
        // A null session takes the same exit as one without a valid user id, so the code below
        // does not depend on the assertion above.
        if (!session || !session->hasValidUserId())
        {
            AVU_LOG(Debug, Core,
                    "Validating Orvia requirements failed: " << __FILE__ << " at Line #" << __LINE__);
            result.setToComplete(
                ErrorDetails(259, "The player does not have a Orvia account.", __FILE__, __LINE__));
            return result;
        }
    }
    // This comes before `make`, so no job is built that nobody could run.
    if (!m_jobManager)
    {
        result.setToComplete(
            ErrorDetails(1, "Out of memory: the request was not started.", __FILE__, __LINE__));
        return result;
    }
    launchAsyncJob(*m_jobManager, result, make(result, facade));
    return result;
}

AsyncResult<int32_t> FriendClient::sendInvite(const String* profileId)
{
    // A null id is passed on to the job, but the checks come first: without a platform account
    // even an invitation to nobody fails with 259.
    return launch<int32_t>("FriendClient::sendInvite", true,
                           [profileId](const AsyncResult<int32_t>& result, ServiceHub& facade)
                           { return AVU_NEW JobSendFriendInvite(result, facade, profileId); });
}

AsyncResult<int32_t> OrviaClient::acceptInvite(const String& profileId)
{
    return m_client.launch<int32_t>("OrviaClient::acceptInvite", true,
                                    [&profileId](const AsyncResult<int32_t>& result, ServiceHub& facade) {
                                        return AVU_NEW JobChangeFriendOrvia(
                                            result, facade, JobChangeFriendOrvia::Change::Accept, profileId);
                                    });
}

AsyncResult<int32_t> OrviaClient::removeFriend(const String& profileId)
{
    return m_client.launch<int32_t>("OrviaClient::removeFriend", true,
                                    [&profileId](const AsyncResult<int32_t>& result, ServiceHub& facade) {
                                        return AVU_NEW JobChangeFriendOrvia(
                                            result, facade, JobChangeFriendOrvia::Change::Remove, profileId);
                                    });
}

AsyncResult<FriendList> OrviaClient::requestPending()
{
    return m_client.launch<FriendList>("OrviaClient::requestPending", true,
                                       [](const AsyncResult<FriendList>& result, ServiceHub& facade) {
                                           // The same job serves `requestFriendsInvites`; only the
                                           // state it is asked for differs.
                                           return AVU_NEW JobRequestFriendsOrvia(
                                               result, facade, RelationshipState::PendingSentInvite, false);
                                       });
}

AsyncResult<FriendList> OrviaClient::requestFriendsInvites()
{
    return m_client.launch<FriendList>("requestOrviaFriendsInvites", true,
                                       [](const AsyncResult<FriendList>& result, ServiceHub& facade) {
                                           return AVU_NEW JobRequestFriendsOrvia(
                                               result, facade, RelationshipState::PendingReceivedInvite,
                                               false);
                                       });
}

AsyncResult<FriendList> ConsoleClient::requestFriends(FriendsRequestKind kind)
{
    // With `checked` false, a player without a platform account is not refused with 259 here.
    return m_client.launch<FriendList>("ConsoleClient::requestFriends", false,
                                       [kind](const AsyncResult<FriendList>& result, ServiceHub& facade)
                                       { return AVU_NEW JobRequestFriends(result, facade, kind); });
}

} // namespace avuservices
