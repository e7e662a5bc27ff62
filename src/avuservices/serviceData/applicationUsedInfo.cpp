#include "avuservices/serviceData/applicationUsedInfo.hpp"

#include "avuservices/json/jsonReader.hpp"
#include "avuservices/types/guid.hpp"

namespace avuservices
{

bool ApplicationUsedInfo::parseJson(const JsonReader& object)
{
    uint32_t found = 0;
    for (const JsonReader& member : object.getItems())
    {
        const String key = member.getName();
        if (member.isTypeString())
        {
            const String value = member.getValueString();
            if (key == "profileId")
            {
                profileId = Guid::isValidText(value, false) ? value : String();
                found |= 1;
            }
            else if (key == "appId")
            {
                appId = Guid::isValidText(value, false) ? value : String();
                found |= 2;
            }
            else if (key == "firstDatePlayed")
            {
                firstDatePlayed = DateTimeHelper::parseISO8601(value);
                found |= 4;
            }
            else if (key == "lastDatePlayed")
            {
                lastDatePlayed = DateTimeHelper::parseISO8601(value);
                found |= 8;
            }
        }
        else if (member.isTypeNumber())
        {
            if (key == "sessionsPlayed")
            {
                sessionsPlayed = member.getValueInt();
                found |= 16;
            }
            else if (key == "daysPlayed")
            {
                daysPlayed = member.getValueInt();
                found |= 32;
            }
        }
    }
    return found == 63;
}

} // namespace avuservices
