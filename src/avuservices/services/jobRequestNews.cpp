#include "avuservices/services/jobRequestNews.hpp"

#include "avuservices/http/urlCoding.hpp"
#include "avuservices/json/jsonReader.hpp"
#include "avuservices/json/jsonSecrets.hpp"
#include "avuservices/services/requestHeaders.hpp"

namespace avuservices
{

JobRequestNews::JobRequestNews(const AsyncResult<List<NewsInfo>>& result, ServiceHub& facade,
                               const List<String>& spaceIds, CachedAnswer<NewsInfo>& cache, bool refresh)
    : ServiceJob<List<NewsInfo>>(result, facade), m_spaceIds(spaceIds), m_cache(cache), m_refresh(refresh),
      m_fromCache(cache.canAnswer(refresh, m_spaceIds))
{
    if (m_fromCache)
        prepareServiceJob(&JobRequestNews::reportOutcome, "JobRequestNews::reportOutcome");
    else
        prepareServiceJob(&JobRequestNews::requestNews, "JobRequestNews::requestNews");
}

void JobRequestNews::requestNews()
{
    if (!allowsService(FeatureSwitchId::News, LogCategory::News))
        return;
    m_fromCache = m_cache.canAnswer(m_refresh, m_spaceIds);
    if (m_fromCache)
    {
        reportOutcome();
        return;
    }
    const ConfigurationClient* configuration = m_facade.getConfigurationClient();
    StringStream url;
    url << (configuration ? configuration->getResourceUrl(String("news"), 1) : String()) << "?spaceId=";
    bool first = true;
    for (const String& spaceId : m_spaceIds)
    {
        url << (first ? "" : ",") << percentEncode(spaceId);
        first = false;
    }
    HttpHeader headers = buildRequestHeaders(m_facade);
    headers.setValue(String("Avu-localeCode"), m_facade.getApplicationFacts().localeCode);
    const HttpGet request(URLInfo(url.getString()), headers);
    sendRequest(request, LogCategory::News, "JobRequestNews", &JobRequestNews::reportOutcome,
                "JobRequestNews::reportOutcome",
                AVU_NEW RestErrorHandler(3328, LogLevel::Error, LogCategory::News));
}

void JobRequestNews::reportOutcome()
{
    if (m_fromCache)
    {
        completeJob(success(), m_cache.get());
        return;
    }
    const String& body = getResponse().getBody();
    const JsonReader reader(body);
    if (!reader.isValid() || !reader.isTypeObject())
    {
        AVU_LOG(Error, News,
                "Request news failed. Invalid JSON in response's body: " << maskJsonSecrets(body));
        completeJob(ErrorDetails(6, String("Request news failed. Invalid JSON in response's body."),
                                 String(__FILE__), __LINE__));
        return;
    }
    AVU_LOG(Debug, News, "News JSON content: " << maskJsonSecrets(reader.renderContent(0)));
    List<NewsInfo> news;
    for (const JsonReader& member : reader.getItems())
    {
        if (member.getName() != "news" || !member.isTypeArray())
            continue;
        for (const JsonReader& element : member.getItems())
        {
            NewsInfo item;
            if (element.isTypeObject() && item.parseJson(element))
                news.push_back(item);
            else
                AVU_LOG(Warning, News,
                        "Unexpected JSON format. Ignoring NewsInfo: "
                            << maskJsonSecrets(element.renderContent(0)));
        }
        break;
    }
    if (m_spaceIds.size() == 1)
        m_cache.store(m_spaceIds.front(), news);
    completeJob(success(), news);
}

} // namespace avuservices
