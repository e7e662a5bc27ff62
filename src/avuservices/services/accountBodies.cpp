#include "avuservices/services/accountBodies.hpp"

#include "avuservices/json/jsonWriter.hpp"
#include "avuservices/services/configurationClient.hpp"

namespace avuservices
{
namespace
{

String singleMemberBody(const char* key, const String& value)
{
    JsonWriter body;
    body.addItemToObject(key, value);
    return body.renderContent(0);
}

// The elements of an array up to (not including) the first one that is not an object.
template <class Visit>
void forEachLeadingObject(const JsonReader& array, Visit visit)
{
    if (!array.isTypeArray())
        return;
    for (const JsonReader& element : array.getItems())
    {
        if (!element.isTypeObject())
            return;
        visit(element);
    }
}

} // namespace

String buildAcceptLegalOptinsBody(const String& legalOptinsKey)
{
    return singleMemberBody("legalOptinsKey", legalOptinsKey);
}

String buildLinkProfileBody(const String& otherTicket)
{
    return singleMemberBody("otherTicket", otherTicket);
}

String buildResetPasswordBody(const String& emailAddress)
{
    return singleMemberBody("email", emailAddress);
}

String buildUpdateConnectionBody(const JsonReader& data)
{
    JsonWriter body;
    body["obj"] = data;
    return body.renderContent(0);
}

String buildCompleteActionBody(ServiceHub& facade, const String& spaceId, const List<String>& actionIds)
{
    JsonWriter body;
    body.addItemToObject("spaceId", resolveSpaceId(facade, spaceId));
    body["ids"] = actionIds;
    return body.renderContent(0);
}

String buildPurchaseRewardBody(ServiceHub& facade, const String& rewardId, const String& spaceId,
                               uint32_t quantity)
{
    JsonWriter body;
    body.addItemToObject("id", rewardId);
    body.addItemToObject("spaceId", resolveSpaceId(facade, spaceId));
    body.addItemToObject("quantity", quantity);
    return body.renderContent(0);
}

String buildRequestActionsBody(const List<String>& userIds)
{
    StringStream text;
    text << "[";
    bool first = true;
    for (const String& userId : userIds)
    {
        if (!first)
            text << ",";
        first = false;
        JsonWriter entry;
        entry.addItemToObject("UserId", userId);
        text << entry.renderContent(0);
    }
    text << "]";
    return text.getString();
}

String buildLogoutBody()
{
    return JsonWriter().renderContent(0);
}

Map<String, List<String>> readUserCodes(const JsonReader& answer, bool rewards)
{
    const char* codesKey = rewards ? "RewardCodes" : "AchievementCodes";
    Map<String, List<String>> result;
    forEachLeadingObject(answer,
                         [&](const JsonReader& user)
                         {
                             List<String>& codes = result[user["UserId"].getValueString()];
                             forEachLeadingObject(user["GameStatsList"],
                                                  [&](const JsonReader& stats)
                                                  {
                                                      const JsonReader list = stats[codesKey];
                                                      if (!list.isTypeArray())
                                                          return;
                                                      for (const JsonReader& code : list.getItems())
                                                          if (code.isTypeString())
                                                              codes.push_back(code.getValueString());
                                                  });
                         });
    return result;
}

List<RewardImage> readRewardImages(const JsonReader& images, const String& baseUrl)
{
    List<RewardImage> result;
    if (!images.isTypeArray())
        return result;
    for (const JsonReader& element : images.getItems())
    {
        if (!element.isTypeObject())
            continue;
        RewardImage image;
        for (const JsonReader& member : element.getItems())
        {
            if (!member.isTypeString())
                continue;
            if (member.getName() == "type")
                image.type = member.getValueString();
            else if (member.getName() == "url")
                image.url = baseUrl + member.getValueString();
        }
        result.push_back(image);
    }
    return result;
}

} // namespace avuservices
