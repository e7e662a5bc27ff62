#include "avuservices/services/newsClient.hpp"

#include "avuservices/services/configurationClient.hpp"
#include "avuservices/services/serviceHub.hpp"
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

} // namespace avuservices
