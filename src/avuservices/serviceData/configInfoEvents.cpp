#include "avuservices/serviceData/configInfoEvents.hpp"

#include "avuservices/json/jsonReader.hpp"
#include "avuservices/log/logMacros.hpp"

#include <cmath>

namespace avuservices
{
namespace
{

// The number truncated toward zero into 64 bits, saturating where a double leaves that range.
int64_t truncatedPeriod(double value)
{
    if (!(value > -9.2e18))
        return INT64_MIN;
    if (!(value < 9.2e18))
        return INT64_MAX;
    return static_cast<int64_t>(std::trunc(value));
}

} // namespace

bool ConfigInfoEvents::parseJson(const JsonReader& root)
{
    isParsed = true;
    if (!root.isTypeObject())
    {
        AVU_LOG(Error, Configuration, "Cannot retrieve events config, json is incorrect.");
        return false;
    }
    JsonReader section{String()};
    bool sectionFound = false;
    for (const JsonReader& member : root.getItems())
        if (member.getName() == "config")
        {
            section = member;
            sectionFound = true;
        }
    if (!sectionFound)
    {
        AVU_LOG(Error, Configuration,
                "ConfigInfoEvents: Could not find the following JSON member(s): config from: "
                    << root.renderContent(0));
        return false;
    }

    bool periodFound = false;
    bool tagsFound = false;
    uint32_t period = kManualPeriod;
    List<JsonReader> tagList;
    for (const JsonReader& member : section.getItems())
    {
        const String name = member.getName();
        if (name == "sendPeriodSeconds" && member.isTypeNumber())
        {
            const int64_t value = truncatedPeriod(member.getValueDouble());
            if (value < 0)
            {
                if (value != -1)
                    AVU_LOG(Warning, Configuration,
                            "ConfigInfoEvents: '"
                                << name << "' value (" << value
                                << ") is negative. The queue will only send events on request.");
                period = kManualPeriod;
            }
            else
            {
                period = static_cast<uint32_t>(static_cast<uint64_t>(value));
                if (period < 1)
                {
                    AVU_LOG(Warning, Configuration,
                            "ConfigInfoEvents: '" << name << "' value (" << period << ") "
                                                  << "is below the minimum supported period (" << 1 << "). "
                                                  << "'" << name << "' for this queue will be configured to "
                                                  << 1);
                    period = 1;
                }
            }
            periodFound = true;
        }
        else if (name == "tags" && member.isTypeArray())
        {
            tagList = member.getItems();
            tagsFound = true;
        }
    }
    if (!periodFound || !tagsFound)
    {
        StringStream missing;
        if (!periodFound)
            missing << "sendPeriodSeconds, ";
        if (!tagsFound)
            missing << "tags, ";
        AVU_LOG(Error, Configuration,
                "ConfigInfoEvents: Could not find the following JSON member(s): "
                    << missing.getString() << " from: " << root.renderContent(0));
        return false;
    }
    for (const JsonReader& tag : tagList)
    {
        if (!tag.isTypeString())
        {
            AVU_LOG(Error, Configuration, "ConfigInfoEvents: List of tags should only contain strings");
            return false;
        }
        tags.insert(tag.getValueString());
    }
    sendPeriodSeconds = period;
    return true;
}

} // namespace avuservices
