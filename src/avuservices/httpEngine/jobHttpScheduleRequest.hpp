#pragma once
// Follows one scheduled engine transfer: polls the engine-side result every 100 ms, then completes
// its own result with the response (or the failure) and releases the engine request.
#include "avuservices/httpEngine/httpInternalResponse.hpp"
#include "avuservices/http/jobSequence.hpp"

namespace avuservices
{

struct HTTPClientRequestData;

class JobHttpScheduleRequest final : public JobSequence<HttpInternalResponse>
{
public:
    static constexpr uint64_t kPollMs = 100;

    JobHttpScheduleRequest(HTTPClientRequestData* requestData,
                           const AsyncResult<HttpInternalResponse>& result);

    void cancel() override;

private:
    void waitRequestCompletion();
    void onRequestCompletion();

    HTTPClientRequestData* m_requestData;
    bool m_cancelSent = false;
};

} // namespace avuservices
