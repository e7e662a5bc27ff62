/*
 * Creates the threaded engine behind its base type and checks a list of transfer records for
 * completion.
 */
#include "avuservices/httpEngine/httpHelper.hpp"

#include "avuservices/httpEngine/httpClientRequestData.hpp"
#include "avuservices/httpEngine/httpEngineThread.hpp"
#include "avuservices/locks/criticalSection.hpp"

namespace avuservices
{

HTTPEngineCurlBase* createHttpEngineCurl()
{
    return AVU_NEW HTTPEngineThread();
}

// The list is copied but the records are not, so they must outlive the call, and none that is
// reached may be null.
bool allRequestsCompleted(CriticalSection& engineLock, Vector<HTTPClientRequestData*> requests)
{
    ScopedCS lock(engineLock);
    for (HTTPClientRequestData* record : requests)
        if (record->getState() != HTTPClientRequestData::Done)
            return false;
    return true;
}

} // namespace avuservices
