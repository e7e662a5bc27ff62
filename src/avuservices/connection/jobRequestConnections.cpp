#include "avuservices/connection/jobRequestConnections.hpp"

#include "avuservices/http/urlCoding.hpp"
#include "avuservices/json/jsonReader.hpp"
#include "avuservices/json/jsonSecrets.hpp"
#include "avuservices/services/connectionClient.hpp"
#include "avuservices/services/requestHeaders.hpp"

namespace avuservices
{
JobRequestConnections::JobRequestConnections(const AsyncResult<ConnectionsByProfile>& result,
                                             ServiceHub& facade, const List<String>& profileIds,
                                             const List<String>& applicationIds,
                                             const List<String>& messageTypes)
    : ServiceJob<ConnectionsByProfile>(result, facade), m_maxPages(ConnectionClient::kDefaultMaxSearchPages),
      m_profileIds(profileIds), m_applicationIds(applicationIds), m_messageTypes(messageTypes)
{
    if (const ConnectionClient* client = facade.getConnectionClient())
        m_maxPages = client->getMaxSearchPages();
    prepareServiceJob(&JobRequestConnections::requestPage, "JobRequestConnections::sendRequest");
}

String JobRequestConnections::buildPageUrl() const
{
    const ConfigurationClient* configuration = m_facade.getConfigurationClient();
    StringStream url;
    url << (configuration ? configuration->getResourceUrl(String("all_connections"), 1) : String())
        << "?limit=" << kPageSize << "&offset=" << m_offset << "&profileIds=" << joinEncoded(m_profileIds);
    if (!m_applicationIds.empty())
        url << "&applications=" << joinEncoded(m_applicationIds);
    if (!m_messageTypes.empty())
        url << "&messageTypes=" << joinEncoded(m_messageTypes);
    return url.getString();
}

void JobRequestConnections::requestPage()
{
    if (!allowsService(FeatureSwitchId::Connection, LogCategory::Connection))
        return;
    if (m_profileIds.empty())
    {
        completeJob(ErrorDetails(2049, String("The profileIds container MUST contain at least 1 profile id."),
                                 String(__FILE__), __LINE__));
        return;
    }
    const HttpGet request(URLInfo(buildPageUrl()), buildRequestHeaders(m_facade));
    sendRequest(request, LogCategory::Connection, "JobRequestConnections",
                &JobRequestConnections::onHttpResponse, "JobRequestConnections::onHttpResponse",
                AVU_NEW RestErrorHandler(2048, LogLevel::Error, LogCategory::Connection));
}

void JobRequestConnections::onHttpResponse()
{
    const String& body = getResponse().getBody();
    const JsonReader root(body);
    if (!root.isTypeObject())
    {
        static const char kInvalid[] = "Connection search failed. Invalid JSON in response's body";
        AVU_LOG(Error, Connection, kInvalid << ": " << maskJsonSecrets(body));
        completeJob(ErrorDetails(6, String(kInvalid), String(__FILE__), __LINE__));
        return;
    }
    AVU_LOG(Debug, Connection, "Connection request returned: " << maskJsonSecrets(root.renderContent(0)));
    // The page is the first member's elements, whatever its name; an object without members is
    // an empty page.
    const List<JsonReader> members = root.getItems();
    const List<JsonReader> elements = members.empty() ? List<JsonReader>() : members.front().getItems();
    const size_t count = elements.size();
    if (count > 0)
        AVU_LOG(Debug, Connection, "The request returned " << count << " connection(s).");
    else
        AVU_LOG(Debug, Connection, "The request returned an empty list.");
    for (const JsonReader& element : elements)
    {
        ConnectionInfo connection;
        if (connection.parseJson(element))
            m_connections[connection.profileId].push_back(connection);
        else
            AVU_LOG(Warning, Connection,
                    "Skipping connection info : " << maskJsonSecrets(element.renderContent(0)));
    }
    if (count != kPageSize)
    {
        completeJob(ErrorDetails(0, String("OK"), String(__FILE__), __LINE__), m_connections);
        return;
    }
    if (++m_pages >= m_maxPages)
    {
        AVU_LOG(Warning, Connection,
                "Connection search stopped after " << m_pages << " full page(s) of " << kPageSize
                                                   << " connections; the connections after offset "
                                                   << m_offset + kPageSize << " are not asked for.");
        completeJob(ErrorDetails(0, String("OK"), String(__FILE__), __LINE__), m_connections);
        return;
    }
    m_offset += kPageSize;
    AVU_LOG(Debug, Connection, "Paging request: " << m_offset);
    waitThen(&JobRequestConnections::requestPage, "JobRequestConnections::sendRequest", kServiceStartDelayMs);
}

} // namespace avuservices
