#include "avuservices/serviceData/populationInfo.hpp"

#include "avuservices/log/logMacros.hpp"
#include "avuservices/types/guid.hpp"

namespace avuservices
{

JsonWriter PopulationInfo::toJson() const
{
    JsonWriter population;
    population.addItemToObject("name", name);
    population["obj"] = obj;
    population.addItemToObject("subject", subject);
    population.addItemToObject("spaceId", spaceId);
    JsonWriter populations(JsonWriter::Type_Array);
    populations.addItemToArray(population);
    JsonWriter result;
    result.addItemToObject("populations", populations);
    return result;
}

void PopulationInfo::reset()
{
    name = "";
    obj = JsonReader(String());
    subject = "";
    spaceId = "";
}

bool PopulationInfo::parseJson(const JsonReader& object)
{
    uint32_t found = 0;
    for (const JsonReader& member : object.getItems())
    {
        const String key = member.getName();
        if (key == "name" && member.isTypeString())
        {
            name = member.getValueString();
            found |= 1;
        }
        else if (key == "obj" && (member.isTypeObject() || member.isTypeNull()))
        {
            obj = JsonReader(member.renderContent(0));
            found |= 2;
        }
        else if (key == "subject" && member.isTypeString())
        {
            subject = member.getValueString();
            found |= 4;
        }
        else if (key == "spaceId" && member.isTypeString())
        {
            const String value = member.getValueString();
            spaceId = Guid::isValidText(value, false) ? value : String();
            found |= 8;
        }
    }
    if (found == 15)
        return true;
    StringStream missing;
    const char* const names[] = {"Name, ", "Object, ", "Subject, ", "SpaceId, "};
    for (uint32_t index = 0; index < 4; ++index)
        if ((found & (1u << index)) == 0)
            missing << names[index];
    AVU_LOG(Error, Profile,
            "PopulationInfo: Could not find the following JSON member(s): "
                << missing.getString() << " from: " << object.renderContent(0));
    reset();
    return false;
}

} // namespace avuservices
