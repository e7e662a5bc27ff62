#pragma once

// The jobs behind the actions-and-rewards client: list the player's actions and complete them,
// list the rewards and buy one, and two requests of the platform's legacy web service that no
// client operation starts (the unit balance and the statistics of several users).

#include "avuservices/http/serverFault.hpp"
#include "avuservices/rewards/orviaWinRecords.hpp"
#include "avuservices/types/guid.hpp"
#include "avuservices/http/urlCoding.hpp"
#include "avuservices/services/serviceJob.hpp"

#include <cstdint>

namespace avuservices
{

// Maps a refused parameter (400 with the server's 1000) to 1282; everything else goes to the
// common mapping and then to 1280.
class OrviaWinErrorHandler final : public RestErrorHandler
{
public:
    OrviaWinErrorHandler() : RestErrorHandler(1280, LogLevel::Error, LogCategory::OrviaWin) {}

protected:
    void handleErrorImpl(RestServerFault& fault) override;
};

// The legacy service's fault numbers: 0 gives 1281, 19 gives 1282, any other 1280.
class OrviaWinLegacyError final : public ServerFault
{
public:
    explicit OrviaWinLegacyError(const AsyncResult<HttpResponse>& call);
};

// The headers of the legacy requests: the common ones, then "Token" with the session's token when
// it has one. They carry no "Authorization".
HttpHeader buildTokenHeaders(ServiceHub& facade);

template <class T>
class OrviaWinJob : public ServiceJob<T>
{
protected:
    OrviaWinJob(const AsyncResult<T>& result, ServiceHub& facade, const Guid& spaceId)
        : ServiceJob<T>(result, facade), m_spaceId(spaceId)
    {
    }

    // Everything and OrviaWin both on; otherwise the job ends with 2.
    bool allowsOrviaWin() { return this->allowsService(FeatureSwitchId::OrviaWin, LogCategory::OrviaWin); }
    // The session a request is made for; without one the Error is logged and the job ends with
    // 258, sending nothing.
    SmartPointer<const SessionInfo> requireSessionFor(const char* refusal);
    // The resource's address with the first "{profileId}" filled with the session's user id.
    String getProfileUrl(const SessionInfo& session, const char* resource) const;
    // "?age=21&spaceId=..&limit=100&locale=..", the age logged as fixed.
    String getListQuery() const;
    // The job's space id when valid, else the configured one.
    String getSpace() const { return resolveSpaceId(this->m_facade, m_spaceId.getText()); }
    // The "MovieBaseUrl" the picture addresses start with ("" when not configured).
    String getImageBaseUrl() const;
    // Sends the GET of a list: the resource for the session's user with the list query.
    template <class J>
    void sendListRequest(const char* resource, const char* noSession, const char* logName, void (J::*next)(),
                         const char* nextDescription);
    // Completes with the records of the answer's `member` array; `failure` starts the texts of a
    // refused answer. A record that does not read is skipped after `skipWarning`, or, without one,
    // fails the whole with `strictFailure`.
    template <class Record>
    void completeWithList(const char* member, const char* failure, const char* skipWarning,
                          const char* strictFailure = nullptr);

    Guid m_spaceId;
};

class JobRequestActions final : public OrviaWinJob<List<OrviaAction>>
{
public:
    JobRequestActions(const AsyncResult<List<OrviaAction>>& result, ServiceHub& facade, const Guid& spaceId);

private:
    void requestActions();
    void onHttpResponse();
};

class JobCompleteAction final : public OrviaWinJob<List<OrviaAction>>
{
public:
    JobCompleteAction(const AsyncResult<List<OrviaAction>>& result, ServiceHub& facade,
                      const List<String>& ids, const Guid& spaceId);

private:
    void completeAction();
    void onHttpResponse();

    List<String> m_actionIds;
};

class JobRequestRewards final : public OrviaWinJob<List<OrviaReward>>
{
public:
    JobRequestRewards(const AsyncResult<List<OrviaReward>>& result, ServiceHub& facade, const Guid& spaceId);

private:
    void requestRewards();
    void onHttpResponse();
};

class JobPurchaseReward final : public OrviaWinJob<int32_t>
{
public:
    JobPurchaseReward(const AsyncResult<int32_t>& result, const String& rewardId, int32_t quantity,
                      ServiceHub& facade, const Guid& spaceId);

private:
    void purchaseReward();
    void onHttpResponse();

    String m_rewardId;
    int32_t m_quantity;
};

class JobRequestPlayerBalance final : public OrviaWinJob<int32_t>
{
public:
    JobRequestPlayerBalance(const AsyncResult<int32_t>& result, ServiceHub& facade);

private:
    void requestBalance();
    void onHttpResponse();
};

// The codes of several users, by user id: their achievement codes (mode 0) or reward codes
// (mode 1).
using UserCodes = Map<String, List<String>>;

class JobRequestActionsRewardsPlural final : public OrviaWinJob<UserCodes>
{
public:
    JobRequestActionsRewardsPlural(const AsyncResult<UserCodes>& result, ServiceHub& facade,
                                   const List<String>& userIds, int32_t mode);

private:
    void requestActions();
    void onHttpResponse();

    List<String> m_userIds;
    int32_t m_mode;
};

} // namespace avuservices
