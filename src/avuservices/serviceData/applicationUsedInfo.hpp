#pragma once

// How much one profile has played one application.

#include "avuservices/log/string.hpp"
#include "avuservices/types/dateTime.hpp"

#include <cstdint>

namespace avuservices
{

class JsonReader;

struct ApplicationUsedInfo
{
    // GUID texts, empty when the service's value is not one.
    String profileId;
    String appId;
    DateTime firstDatePlayed;
    DateTime lastDatePlayed;
    int32_t sessionsPlayed = 0;
    int32_t daysPlayed = 0;

    // True when all six members came with their types (numbers keep their integer part; an id
    // that is not a GUID and a date that does not read count all the same). Logs nothing.
    bool parseJson(const JsonReader& object);
};

} // namespace avuservices
