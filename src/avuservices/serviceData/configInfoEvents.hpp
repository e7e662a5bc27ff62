#pragma once

// The telemetry send configuration downloaded after login: how often each queue sends and which
// event tags are switched on.

#include "avuservices/memory/containers.hpp"
#include "avuservices/log/string.hpp"

#include <cstdint>

namespace avuservices
{

class JsonReader;

struct ConfigInfoEvents
{
    // No periodic send: the queue only sends when asked to.
    static constexpr uint32_t kManualPeriod = 0xFFFFFFFFu;

    // Reads {"config":{"sendPeriodSeconds":n,"tags":[...]}}: true when both were read and every tag
    // is a text. A period of 0 becomes 1 and -1 means manual, both logged; any other negative
    // period is manual too, with a Warning, instead of becoming a send every 136 years. The period
    // changes only on success; tags read before a bad element stay.
    bool parseJson(const JsonReader& root);

    uint32_t sendPeriodSeconds = kManualPeriod;
    // Unique without regard to letter case (the String order): the spelling read first stays.
    Set<String> tags;
    bool isParsed = false;
};

} // namespace avuservices
