/*
 * Keeps constants and enumerations in one map, so a name is either one or the other and the latest
 * declaration wins. Both lookups write their output parameter only on success and leave the
 * caller's value as it was otherwise.
 */
#include "squirrel/ConstTable.hpp"

namespace Sq
{

ConstTable::Found BasicConstTable::find(std::string_view name, ConstValue& value) const
{
    const auto it = mEntries.find(name);
    if (it == mEntries.end())
        return Found::None;
    if (it->second.mIsEnum)
        return Found::Enumeration;
    value = it->second.mValue;
    return Found::Value;
}

bool BasicConstTable::findMember(std::string_view enumeration, std::string_view member,
                                 ConstValue& value) const
{
    const auto it = mEntries.find(enumeration);
    if (it == mEntries.end() || !it->second.mIsEnum)
        return false;
    const auto found = it->second.mMembers.find(member);
    if (found == it->second.mMembers.end())
        return false;
    value = found->second;
    return true;
}

void BasicConstTable::setConst(std::string_view name, const ConstValue& value)
{
    // Creates the entry or reuses the existing one, so every field has to be set again here.
    Entry& entry = mEntries[std::string(name)];
    entry.mIsEnum = false;
    entry.mValue = value;
    entry.mMembers.clear();
}

void BasicConstTable::setEnum(std::string_view name,
                              const std::vector<std::pair<std::string, ConstValue>>& members)
{
    Entry& entry = mEntries[std::string(name)];
    entry.mIsEnum = true;
    entry.mValue = {};
    entry.mMembers.clear();
    // When a member name occurs twice, the later value replaces the earlier one.
    for (const auto& [memberName, memberValue] : members)
        entry.mMembers[memberName] = memberValue;
}

} // namespace Sq
