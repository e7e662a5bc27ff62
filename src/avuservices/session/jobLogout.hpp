#pragma once
// Ends a session on the server. The DELETE is built when the job is made, while the session still
// exists (it carries the ticket); the event client is told to send what it holds, and the session
// is then forgotten locally at once, whatever the server answers later. The result ends once the
// server answered and the event client's sends are over.
//
// A logout that comes while the event client's post-login set-up still runs (it fetches the events
// configuration and queues the game and player start) first waits for that set-up, at most
// kEventsWaitMs, the session kept meanwhile: without the configuration the event client can neither
// tell which of the events it holds may be sent nor send them, and they would be lost with the
// session. The set-up then filters them by the configuration and the logout sends what passed.
// The DELETE waits for those sends (at most kEventsWaitMs as well): events that reach the server
// after their session ended would be refused.
#include "avuservices/http/httpRequest.hpp"
#include "avuservices/http/httpResponse.hpp"
#include "avuservices/http/jobSequence.hpp"
#include "avuservices/memory/smartPointer.hpp"
#include "avuservices/serviceData/sessionInfo.hpp"

namespace avuservices
{

class ServiceHub;

class JobLogout final : public JobSequence<int32_t>
{
public:
    JobLogout(const AsyncResult<int32_t>& result, ServiceHub& facade);

    // The longest wait for the post-login set-up, and then for the event sends before the DELETE.
    static constexpr uint64_t kEventsWaitMs = 5000;
    static constexpr uint64_t kSetUpPollMs = 50;

private:
    // Ends the post-login set-up if it still runs, sends the held events and forgets the session.
    void endSession();
    void waitForEventsSetUp();
    void logout();
    void reportOutcome();

    ServiceHub& m_facade;
    AsyncResult<HttpResponse> m_httpResult;
    HttpDelete m_request;
    AsyncResult<void> m_setUp;
    // The id of the session the logout ends.
    String m_sessionId;
    uint64_t m_setUpDeadlineMs = 0;
    uint64_t m_sendsDeadlineMs = 0;
};

} // namespace avuservices
