#pragma once

// The login: opens a session with the player's credentials, stores it in the authentication
// client, then runs the post-login work (configuration, session renewal, event set-up, account
// repair). Its result succeeds only when both succeed; on any failure the player ends up without
// a session, and a cancelled login clears it too.

#include "avuservices/http/jobSequence.hpp"
#include "avuservices/json/jsonWriter.hpp"
#include "avuservices/serviceData/playerCredentials.hpp"
#include "avuservices/serviceData/sessionInfo.hpp"

namespace avuservices
{

class ServiceHub;

class JobLogin final : public JobSequence<int32_t>
{
public:
    JobLogin(const AsyncResult<int32_t>& result, ServiceHub& facade, const PlayerCredentials& credentials,
             const JsonWriter& extra);

    // This platform's console hands out no ticket of its own: reported, empty and false.
    static String getTicketActualName();
    static bool isConsoleTicketProvided();

protected:
    bool onCancel() override;

private:
    void createSession();
    void processPostLogin();
    void reportOutcome();

    ServiceHub& m_facade;
    PlayerCredentials m_credentials;
    SmartPointer<const SessionInfo> m_session;
    JsonWriter m_extra;
    AsyncResult<SmartPointer<SessionInfo>> m_createSessionResult;
    AsyncResult<int32_t> m_postLoginResult;
    uint64_t m_startTime;
};

} // namespace avuservices
