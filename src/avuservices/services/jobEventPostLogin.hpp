#pragma once

// The event service's set-up after each login: the player's A/B populations, the events
// configuration (downloaded until one set-up of the library instance succeeds), the player start
// record completed, the mandatory records moved into queue A and the periodic sends started.

#include "avuservices/json/jsonWriter.hpp"
#include "avuservices/serviceData/configInfoEvents.hpp"
#include "avuservices/serviceData/populationInfo.hpp"
#include "avuservices/services/serviceJob.hpp"

namespace avuservices
{

class EventClientInternal;

// Downloads the events configuration.
class JobRequestEventsConfig final : public ServiceJob<ConfigInfoEvents>
{
public:
    JobRequestEventsConfig(const AsyncResult<ConfigInfoEvents>& result, ServiceHub& facade);

private:
    void requestConfig();
    void reportOutcome();
};

class JobEventPostLogin final : public ServiceJob<void>
{
public:
    JobEventPostLogin(const AsyncResult<void>& result, ServiceHub& facade, const JsonWriter& playerStartData,
                      const SmartPointer<EventClientInternal>& internal);

private:
    void getAbtestingProfile();
    void getEventConfiguration();
    void reportOutcome();

    JsonWriter m_playerStartData;
    SmartPointer<EventClientInternal> m_internal;
    AsyncResult<List<PopulationInfo>> m_populationsResult;
    AsyncResult<ConfigInfoEvents> m_configResult;
};

} // namespace avuservices
