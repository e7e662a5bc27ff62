#pragma once

// Searches the services' registry of connections for a set of profiles (optionally only of some
// applications and accepting some message types), 24 connections a page, and answers them
// grouped by profile. A search that keeps finding full pages stops after the connection client's
// page bound, with a Warning, and answers what it found.

#include "avuservices/serviceData/connectionInfo.hpp"
#include "avuservices/services/serviceJob.hpp"

#include <cstdint>

namespace avuservices
{

class JobRequestConnections final : public ServiceJob<ConnectionsByProfile>
{
public:
    static constexpr uint32_t kPageSize = 24;

    JobRequestConnections(const AsyncResult<ConnectionsByProfile>& result, ServiceHub& facade,
                          const List<String>& profileIds, const List<String>& applicationIds,
                          const List<String>& messageTypes);

private:
    void requestPage();
    void onHttpResponse();
    String buildPageUrl() const;

    ConnectionsByProfile m_connections;
    uint32_t m_offset = 0;
    uint32_t m_pages = 0;
    uint32_t m_maxPages;
    List<String> m_profileIds;
    List<String> m_applicationIds;
    List<String> m_messageTypes;
};

} // namespace avuservices
