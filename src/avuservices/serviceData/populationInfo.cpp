#include "avuservices/serviceData/populationInfo.hpp"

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

} // namespace avuservices
