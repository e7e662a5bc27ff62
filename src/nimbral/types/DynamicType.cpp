/*
 * Builds the chain of name ids that describes a class, tests and prints it, and looks for names
 * whose ids collide. Init copies the parent's chain, so the parent must be built first; afterwards
 * the queries only read. Types are compared by id alone, which is why FindTypeNameClash compares
 * the texts behind equal ids.
 */
#include "nimbral/types/DynamicType.hpp"

#include "nimbral/base/Crc.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/log/Logger.hpp"
#include "nimbral/base/TextUtil.hpp"

#include "vorn/base/FormatString.hpp"

#include <cstring>

namespace nimbral
{
void DynamicType::Init(const char* name, const DynamicType* parent) noexcept
{
    // A second call leaves a built descriptor as it is, and a null name leaves it unbuilt.
    if (mName || !name)
        return;
    mDepth = 0;
    // Stops at seven entries, so the class's own id still fits in the eight.
    if (parent)
        for (; mDepth < parent->mDepth && mDepth < MAX_DEPTH - 1; ++mDepth)
            mEntries[mDepth] = parent->mEntries[mDepth];
    mEntries[mDepth++] = NameId(name, false, true);
    mName = name;
}

namespace
{
void AppendEntry(Vorn::String& text, const NameId& id) noexcept
{
    char number[24];
    // Pads the id to eight hex digits: 0x1a2b prints as 0x00001a2b.
    Vorn::FormatString(number, sizeof(number), "0x%8.8x - ", id.GetId());
    text << "<" << number << id.GetText() << ">";
}
} // namespace

Vorn::String DynamicType::ToString() const noexcept
{
    Vorn::String text;
    for (Vorn::U32 i = 0; i < mDepth; ++i)
        AppendEntry(text, mEntries[i]);
    return text;
}

bool DynamicType::IsAKindOf(const NameId& id, LogContext* context, bool verbose) const noexcept
{
    for (Vorn::U32 i = 0; i < mDepth; ++i)
        if (mEntries[i].GetId() == id.GetId())
            return true;
    // Only a miss gets here. The chain is turned into text only once the channel is enabled and a
    // line was obtained.
    if (verbose && context)
    {
        const NameId& channel = LogChannel(LOG_DYNAMICTYPE);
        if (Logger::IsEnabled(context, channel, 1))
        {
            LogLine line(context);
            if (line)
            {
                *line << "DynamicType::IsAKindOf";
                line.Write(channel, 1);
            }
        }
        if (Logger::IsEnabled(context, channel, 1))
        {
            LogLine line(context);
            if (line)
            {
                *line << "    (Type ";
                AppendEntry(*line, id);
                *line << ")";
                line.Write(channel, 1);
            }
        }
        if (Logger::IsEnabled(context, channel, 1))
        {
            LogLine line(context);
            if (line)
            {
                *line << "    (Hierarchy " << ToString() << ")";
                line.Write(channel, 1);
            }
        }
    }
    return false;
}

bool FindTypeNameClash(const char* const* names, Vorn::U32 count, const char*& first,
                       const char*& second) noexcept
{
    first = second = nullptr;
    for (Vorn::U32 i = 0; i < count; ++i)
    {
        const Vorn::U32 id = ComputeNameCrc(names[i]);
        // Looking only at earlier names covers each pair once. The same name listed twice is no
        // clash, since the texts must differ.
        for (Vorn::U32 j = 0; j < i; ++j)
        {
            if (ComputeNameCrc(names[j]) == id && std::strcmp(names[i], names[j]) != 0)
            {
                first = names[j];
                second = names[i];
                return true;
            }
        }
        // A name may already be registered under its own id; only a different text counts. The
        // results point at the existing strings, and both stay null when there is no clash.
        const char* registered = NameRegistry::Register(id, nullptr, false);
        if (registered && std::strcmp(registered, names[i]) != 0)
        {
            first = registered;
            second = names[i];
            return true;
        }
    }
    return false;
}
} // namespace nimbral
