#pragma once

// The facade's user account client: it creates accounts, checks account data with the service
// before it is sent, changes the logged-in player's account, fetches and accepts the legal
// opt-ins, starts password resets, reads user information, links a profile to an Orvia account
// and repairs the account issues a login reports. Each operation returns at once: an operation
// that needs a session fails at once with 258 without one, and at most two of the client's
// operations run at a time (a third fails at once with 7). The jobs make their own checks when
// they run (feature switches, the session, the account's user id).

#include "avuservices/memory/containers.hpp"
#include "avuservices/serviceData/legalOptins.hpp"
#include "avuservices/serviceData/userInfo.hpp"
#include "avuservices/serviceData/userInfoChanges.hpp"
#include "avuservices/serviceData/userInfoError.hpp"
#include "avuservices/services/serviceClient.hpp"
#include "avuservices/tasks/asyncResult.hpp"

#include <cstdint>
#include <mutex>

namespace avuservices
{

class JobManager;

class UserClient final : public ServiceClient
{
public:
    explicit UserClient(ServiceHub& facade);
    // Cancels the repair and the client's jobs still processing.
    ~UserClient() override;

    // The logged-in player's own account.
    AsyncResult<UserInfoOwn> requestUserInfo();
    // The profiles linked to other users, asked 50 ids at a time, one batch after the other; a
    // failing batch fails the whole.
    AsyncResult<UserInfosById> requestUserInfo(const List<String>& userIds);
    // The platform's view of the local user (the system's country and language codes): complete
    // when it returns, without a request.
    AsyncResult<UserInfoPlatform> requestPlatformUserInfo();

    // Creates an account with the key and codes of the legal texts the player was shown; the new
    // account's session then replaces the facade's and the post-login work runs. No session
    // needed.
    AsyncResult<int32_t> createUser(const UserInfoCreation& user, const LegalOptins& legal);
    AsyncResult<int32_t> updateUser(const UserInfoUpdate& user);
    // The service's findings about the data; an empty list means it would accept it.
    AsyncResult<List<UserInfoError>> validateUpdateData(const UserInfoUpdate& user);
    // No session needed.
    AsyncResult<List<UserInfoError>> validateCreationData(const UserInfoCreation& user,
                                                          const LegalOptins& legal);
    // Attaches the logged-in profile, which has no account yet, to the Orvia account of that
    // login and password; the answer's session replaces the facade's. The value stays empty.
    AsyncResult<UserInfo> linkProfile(const String& login, const String& password);
    // The legal texts for a country and a language (empty codes: the system's), as plain text
    // (format 0) or HTML (any other format). No session needed.
    AsyncResult<LegalOptins> requestLegalOptIns(const String& countryCode, const String& languageCode,
                                                int32_t contentFormat);
    // Records the player's acceptance of the set (only its key is sent); the answer's session
    // replaces the facade's.
    AsyncResult<int32_t> acceptLegalOptIns(const LegalOptins& legal);
    AsyncResult<int32_t> triggerPasswordReset(const String& emailAddress);

    // The repair of a session's account issues, started by the login once the configuration is in:
    // nothing while the previous repair is processing. Only an issue of type 3 (missing account
    // information) is the library's to repair; it needs the switches Everything and
    // FixAccountIssues (else code 2).
    void tryFixAccountIssues();
    AsyncResult<int32_t> getAccountIssueFixResult() const;

private:
    // Creates the result, checks the session when the operation needs one, and launches the job
    // that `make` builds for the result.
    template <class T, class Make>
    AsyncResult<T> launch(const char* description, bool needsLogin, Make make);

    JobManager* m_jobManager;
    mutable std::mutex m_fixLock;
    AsyncResult<int32_t> m_fixResult;
};

} // namespace avuservices
