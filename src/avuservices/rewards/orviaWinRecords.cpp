#include "avuservices/rewards/orviaWinRecords.hpp"

#include "avuservices/json/jsonReader.hpp"
#include "avuservices/json/jsonSecrets.hpp"
#include "avuservices/log/logMacros.hpp"

namespace avuservices
{
namespace
{

enum : uint32_t
{
    IdFound = 0x1,
    NameFound = 0x2,
    DescriptionFound = 0x4,
    ValueFound = 0x8,
    AllRequired = 0xF,
};

// The members both records share; false for a member of another key or kind.
template <class Record>
bool readCommonMember(const JsonReader& member, const String& imageBaseUrl, Record& record, uint32_t& found)
{
    const String key = member.getName();
    if (key == "id" && member.isTypeString())
    {
        record.id = member.getValueString();
        found |= IdFound;
    }
    else if (key == "name" && member.isTypeString())
    {
        record.name = member.getValueString();
        found |= NameFound;
    }
    else if (key == "description" && member.isTypeString())
    {
        record.description = member.getValueString();
        found |= DescriptionFound;
    }
    else if (key == "value" && member.isTypeNumber())
    {
        record.value = member.getValueInt();
        found |= ValueFound;
    }
    else if (key == "images" && member.isTypeArray())
    {
        for (const JsonReader& element : member.getItems())
        {
            OrviaImage image;
            for (const JsonReader& field : element.getItems())
            {
                if (field.getName() == "type" && field.isTypeString())
                    image.type = field.getValueString();
                else if (field.getName() == "url" && field.isTypeString())
                    image.url = imageBaseUrl + field.getValueString();
            }
            record.images.push_back(image);
        }
    }
    else
        return false;
    return true;
}

// Logs the required members that were not found; true when none is missing.
bool checkMembers(const char* recordName, uint32_t found, const JsonReader& object)
{
    if ((found & AllRequired) == AllRequired)
        return true;
    StringStream missing;
    if ((found & IdFound) == 0)
        missing << "id, ";
    if ((found & NameFound) == 0)
        missing << "name, ";
    if ((found & DescriptionFound) == 0)
        missing << "description, ";
    if ((found & ValueFound) == 0)
        missing << "value, ";
    AVU_LOG(Error, OrviaWin,
            recordName << ": Could not find the following JSON member(s): " << missing.getString()
                       << " from: " << maskJsonSecrets(object.renderContent(0)));
    return false;
}

} // namespace

bool OrviaAction::parseJson(const JsonReader& object, const String& imageBaseUrl)
{
    uint32_t found = 0;
    for (const JsonReader& member : object.getItems())
        if (!readCommonMember(member, imageBaseUrl, *this, found) && member.getName() == "isCompleted" &&
            member.isTypeBool())
            isCompleted = member.getValueBool();
    if (checkMembers("OrviaAction", found, object))
        return true;
    const List<OrviaImage> kept = images;
    *this = OrviaAction();
    images = kept;
    return false;
}

StringStream& operator<<(StringStream& stream, const OrviaAction& action)
{
    return stream << "\n>>>> OrviaAction [BEGIN] <<<<\n"
                  << "name: " << action.name << "\n"
                  << "id: " << action.id << "\n"
                  << "description: " << action.description << "\n"
                  << "value: " << action.value << "\n>>>> OrviaAction [END] <<<<\n";
}

bool OrviaReward::parseJson(const JsonReader& object, const String& imageBaseUrl)
{
    uint32_t found = 0;
    bool quantityFound = false;
    bool ownedFound = false;
    for (const JsonReader& member : object.getItems())
    {
        if (readCommonMember(member, imageBaseUrl, *this, found))
            continue;
        const String key = member.getName();
        if (key == "isOwned" && member.isTypeBool())
        {
            isOwned = member.getValueBool();
            ownedFound = true;
        }
        else if (key == "quantityPurchased" && member.isTypeNumber())
        {
            quantityPurchased = member.getValueInt();
            quantityFound = true;
        }
        else if (key == "quantityLimit" && member.isTypeNumber())
            quantityLimit = member.getValueInt();
        else if (key == "typeId" && member.isTypeNumber())
            rewardType = member.getValueInt() == 2 ? 1 : 0;
        else if (key == "rewardLocation" && member.isTypeString())
            rewardLocation = member.getValueString();
    }
    if (!quantityFound)
        quantityPurchased = ownedFound && isOwned ? 1 : 0;
    if (checkMembers("OrviaReward", found, object))
        return true;
    const List<OrviaImage> kept = images;
    *this = OrviaReward();
    images = kept;
    return false;
}

} // namespace avuservices
