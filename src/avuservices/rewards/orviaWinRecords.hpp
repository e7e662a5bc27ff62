#pragma once

// The records of the platform's actions and rewards: an action is a task the player can complete
// for units, a reward an item the player can own or buy with them. Both carry pictures whose
// addresses are the configured movie base followed by the answer's text.

#include "avuservices/log/string.hpp"
#include "avuservices/log/stringStream.hpp"
#include "avuservices/memory/containers.hpp"

#include <cstdint>

namespace avuservices
{

class JsonReader;

struct OrviaImage
{
    String type;
    String url;
};

struct OrviaAction
{
    String id;
    String name;
    String description;
    int32_t value = -1;
    bool isCompleted = false;
    List<OrviaImage> images;

    // Reads an action object (members matched exactly, each of its JSON kind); without an id,
    // name, description or value it logs the missing ones, resets the record (its images stay)
    // and answers false.
    bool parseJson(const JsonReader& object, const String& imageBaseUrl);
};

StringStream& operator<<(StringStream& stream, const OrviaAction& action);

struct OrviaReward
{
    String id;
    String name;
    String description;
    int32_t value = -1;
    bool isOwned = false;
    // Without the member: 1 for an owned reward, else 0.
    int32_t quantityPurchased = 0;
    int32_t quantityLimit = 0;
    // 1 unless the answer's "typeId" is a number other than 2.
    int32_t rewardType = 1;
    String rewardLocation;
    List<OrviaImage> images;

    bool parseJson(const JsonReader& object, const String& imageBaseUrl);
};

} // namespace avuservices
