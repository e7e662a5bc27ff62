#pragma once

// A population the player belongs to: its name, its document, its subject and its space.

#include "avuservices/json/jsonReader.hpp"
#include "avuservices/json/jsonWriter.hpp"
#include "avuservices/log/string.hpp"

namespace avuservices
{

struct PopulationInfo
{
    String name;
    JsonReader obj{String()};
    String subject;
    String spaceId;

    // {"populations":[{"name":..,"obj":..,"subject":..,"spaceId":..}]}; a document without item
    // is reported and left out.
    JsonWriter toJson() const;
    // Empty texts and a document without item.
    void reset();
    // Takes "name", "subject" and "spaceId" (an id that is not a GUID stays empty) as strings and
    // "obj" as an object or null. A missing member is logged with the object and resets the
    // record; false then.
    bool parseJson(const JsonReader& object);
};

} // namespace avuservices
