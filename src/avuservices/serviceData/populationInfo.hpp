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
};

} // namespace avuservices
