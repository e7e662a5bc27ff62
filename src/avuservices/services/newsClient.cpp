#include "avuservices/services/newsClient.hpp"

#include "avuservices/json/jsonReader.hpp"
#include "avuservices/log/logMacros.hpp"
#include "avuservices/services/authenticationClient.hpp"
#include "avuservices/services/configurationClient.hpp"
#include "avuservices/services/jobRequestNews.hpp"
#include "avuservices/services/serviceHub.hpp"
#include "avuservices/tasks/jobManager.hpp"
#include "avuservices/types/guid.hpp"

namespace avuservices
{

void NewsAction::reset()
{
    type = "";
    parameter = "";
    name = "";
    description = "";
}

List<String> NewsClient::makeSpaceIdList(const Guid& spaceId)
{
    List<String> spaceIds;
    if (spaceId.isValid())
        spaceIds.push_back(spaceId.getText());
    return spaceIds;
}

List<String> NewsClient::getRequestSpaceIds(const List<String>& spaceIds)
{
    if (!spaceIds.empty())
        return spaceIds;
    ConfigurationClient* configuration = getFacade()->getConfigurationClient();
    const String configured = configuration ? configuration->getPlatformConfig("spaceId") : String();
    return List<String>{Guid::isValidText(configured, false) ? configured : String()};
}

NewsClient::NewsClient(ServiceHub& facade) : ServiceClient(&facade), m_jobManager(AVU_NEW JobManager(1)) {}

NewsClient::~NewsClient()
{
    AVU_DELETE(m_jobManager);
}

AsyncResult<List<NewsInfo>> NewsClient::requestNews(const List<String>& spaceIds)
{
    AsyncResult<List<NewsInfo>> result("avuservices::NewsClient::requestNews");
    result.registerCallContext();
    ServiceHub& facade = *getFacade();
    if (!checkLoggedIn(facade, result, __FILE__, __LINE__))
        return result;
    if (!m_jobManager)
    {
        result.setToComplete(
            ErrorDetails(1, "Out of memory: the request was not started.", __FILE__, __LINE__));
        return result;
    }
    launchAsyncJob(*m_jobManager, result,
                   AVU_NEW JobRequestNews(result, facade, getRequestSpaceIds(spaceIds), m_news,
                                          m_news.takeRefreshFlag()));
    return result;
}

AsyncResult<List<NewsInfo>> NewsClient::requestNews(const Guid& spaceId)
{
    return requestNews(makeSpaceIdList(spaceId));
}

bool NewsAction::parseJson(const JsonReader& object)
{
    uint32_t found = 0;
    for (const JsonReader& member : object.getItems())
    {
        if (!member.isTypeString())
            continue;
        const String key = member.getName();
        if (key == "type")
        {
            type = member.getValueString();
            found |= 1;
        }
        else if (key == "param")
        {
            parameter = member.getValueString();
            found |= 2;
        }
        else if (key == "actionName")
            name = member.getValueString();
        else if (key == "actionDescription")
            description = member.getValueString();
    }
    if ((found & 3) == 3)
        return true;
    StringStream missing;
    if ((found & 1) == 0)
        missing << "Type, ";
    if ((found & 2) == 0)
        missing << "Param, ";
    AVU_LOG(Error, OrviaWin,
            "NewsLink: Could not find the following JSON member(s): " << missing.getString() << " from: "
                                                                      << object.renderContent(0));
    reset();
    return false;
}

bool NewsInfo::parseJson(const JsonReader& object)
{
    struct Text
    {
        const char* key;
        String NewsInfo::*field;
        uint32_t bit;
    };
    static const Text kTexts[] = {
        {"newsId", &NewsInfo::newsId, 4},        {"type", &NewsInfo::type, 8},
        {"placement", &NewsInfo::placement, 16}, {"locale", &NewsInfo::locale, 256},
        {"title", &NewsInfo::title, 512},        {"body", &NewsInfo::body, 1024},
        {"mediaURL", &NewsInfo::mediaUrl, 0},    {"mediaType", &NewsInfo::mediaType, 0},
    };
    uint32_t found = 0;
    for (const JsonReader& member : object.getItems())
    {
        const String key = member.getName();
        if (key == "profileId")
        {
            const String value = member.isTypeString() ? member.getValueString() : String();
            profileId = Guid::isValidText(value, false) ? value : String();
            found |= 1;
        }
        else if (key == "spaceId" && member.isTypeString())
        {
            const String value = member.getValueString();
            spaceId = Guid::isValidText(value, false) ? value : String();
            found |= 2;
        }
        else if (key == "priority" && member.isTypeNumber())
        {
            priority = member.getValueInt();
            found |= 32;
        }
        else if (key == "displayTime" && member.isTypeNumber())
        {
            displayTime = member.getValueInt();
            found |= 64;
        }
        else if (key == "publicationDate" && member.isTypeString())
        {
            publicationDate = DateTimeHelper::parseISO8601(member.getValueString());
            found |= 128;
        }
        else if (key == "links" && member.isTypeArray())
        {
            for (const JsonReader& element : member.getItems())
            {
                NewsAction link;
                if (element.isTypeObject() && link.parseJson(element))
                    links.push_back(link);
                else
                    AVU_LOG(Warning, News,
                            "Unexpected JSON format. Ignoring NewsLink: " << element.renderContent(0));
            }
        }
        else if (key == "obj" && member.isTypeObject())
            obj = member.renderContent(0);
        else if (member.isTypeString())
            for (const Text& text : kTexts)
                if (key == text.key)
                {
                    this->*text.field = member.getValueString();
                    found |= text.bit;
                }
    }
    constexpr uint32_t kRequired = 2047;
    if ((found & kRequired) == kRequired)
        return true;
    static const char* const kNames[] = {"ProfileId, ", "SpaceId, ",  "NewsId, ",      "Type, ",
                                         "Placement, ", "Priority, ", "DisplayTime, ", "PublicationDate, ",
                                         "Locale, ",    "Title, ",    "Body, "};
    StringStream missing;
    for (uint32_t index = 0; index < 11; ++index)
        if ((found & (1u << index)) == 0)
            missing << kNames[index];
    AVU_LOG(Error, News,
            "NewsInfo: Could not find the following JSON member(s): " << missing.getString() << " from: "
                                                                      << object.renderContent(0));
    *this = NewsInfo();
    return false;
}

StringStream& operator<<(StringStream& stream, const NewsInfo& news)
{
    return stream << "\n>>>> NewsInfo [BEGIN] <<<<\n"
                  << "Profile Id: " << news.profileId << "\n"
                  << "Space Id: " << news.spaceId << "\n"
                  << "News Id: " << news.newsId << "\n"
                  << "Type: " << news.type << "\n"
                  << "Placement: " << news.placement << "\n"
                  << "\n>>>> NewsInfo [END] <<<<\n";
}

StringStream& operator<<(StringStream& stream, const NewsAction& link)
{
    return stream << "\n>>>> NewsLink [BEGIN] <<<<\n"
                  << "Type: " << link.type << "\n"
                  << "Param: " << link.parameter << "\n"
                  << "ActionName: " << link.name << "\n"
                  << "ActionDesc: " << link.description << "\n"
                  << "\n>>>> NewsLink [END] <<<<\n";
}

} // namespace avuservices
