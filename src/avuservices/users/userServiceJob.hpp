#pragma once

// The base of the user client's jobs: the service job's checks and sending, with the user
// service's switch and the session and account checks their steps share.

#include "avuservices/http/urlCoding.hpp"
#include "avuservices/services/serviceJob.hpp"

namespace avuservices
{

template <class T>
class UserServiceJob : public ServiceJob<T>
{
protected:
    UserServiceJob(const AsyncResult<T>& result, ServiceHub& facade) : ServiceJob<T>(result, facade) {}

    // Everything and the given switch both on; otherwise the job ends with 2 and the refusal is
    // logged at Warning in User.
    bool allowsService(FeatureSwitchId id = FeatureSwitchId::Users)
    {
        return ServiceJob<T>::allowsService(id, LogCategory::User);
    }

    // The session when it is valid and, when `noUserMessage` is given, has a GUID user id;
    // otherwise the job ends with 258 or 259 and the message given, and null comes back.
    SmartPointer<const SessionInfo> requireSession(const char* notLoggedInMessage,
                                                   const char* noUserMessage = nullptr)
    {
        const SmartPointer<const SessionInfo> session = this->currentSession();
        if (!session || !session->isValid())
        {
            this->completeJob(ErrorDetails(258, String(notLoggedInMessage), String(__FILE__), __LINE__));
            return SmartPointer<const SessionInfo>();
        }
        if (noUserMessage && !session->hasValidUserId())
        {
            this->completeJob(ErrorDetails(259, String(noUserMessage), String(__FILE__), __LINE__));
            return SmartPointer<const SessionInfo>();
        }
        return session;
    }

    // The session of a player whose profile has an account, for the requests to the account's own
    // address; otherwise the job ends with 258 or 259 and null comes back.
    SmartPointer<const SessionInfo> requireAccount()
    {
        return requireSession("Player is not connected to AvuServices", "The current player has no user");
    }

    // The address of the session's account: the users resource, "/", the user id and `tail`.
    String getAccountUrl(const SessionInfo& session, const char* tail = "") const
    {
        return getUsersUrl(this->m_facade) + "/" + percentEncode(session.userId) + tail;
    }
};

} // namespace avuservices
