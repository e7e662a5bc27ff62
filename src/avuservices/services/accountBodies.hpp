#pragma once

// Request bodies of the account, platform-action and reward services, and the two answers they
// read. Each body is the compact text of its JSON.

#include "avuservices/json/jsonReader.hpp"
#include "avuservices/memory/containers.hpp"
#include "avuservices/log/string.hpp"

#include <cstdint>

namespace avuservices
{

class ServiceHub;

String buildAcceptLegalOptinsBody(const String& legalOptinsKey);
String buildLinkProfileBody(const String& otherTicket);
String buildResetPasswordBody(const String& emailAddress);
// {"obj": copy of the document}; a document without item is reported and "obj" left out.
String buildUpdateConnectionBody(const JsonReader& data);
String buildCompleteActionBody(ServiceHub& facade, const String& spaceId, const List<String>& actionIds);
String buildPurchaseRewardBody(ServiceHub& facade, const String& rewardId, const String& spaceId,
                               uint32_t quantity);
// "[" {"UserId":..} joined by "," "]".
String buildRequestActionsBody(const List<String>& userIds);
String buildLogoutBody();

// The codes of each user in an actions or rewards answer: "AchievementCodes" when actions are
// asked for, "RewardCodes" for rewards, in document order.
Map<String, List<String>> readUserCodes(const JsonReader& answer, bool rewards);

struct RewardImage
{
    String type;
    String url;
};

// One image per object of the "images" array; "url" is prefixed with the base address.
List<RewardImage> readRewardImages(const JsonReader& images, const String& baseUrl);

} // namespace avuservices
