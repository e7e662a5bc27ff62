#pragma once

// The constant table the compiler resolves `const` and `enum` names through. The VM keeps one per VM
// (scripts see it through getconsttable()); the compiler reads it and adds the constants and
// enumerations that scripts declare, so they stay visible to every script compiled later.

#include "squirrel/squirrel.h"

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Sq
{

// A value the compiler can place in code as a literal.
struct ConstValue
{
    enum class Kind
    {
        Null,
        Bool,
        Integer,
        Float,
        String,
    };

    static ConstValue integer(SQInteger value) { return {Kind::Integer, value, 0.0f, {}}; }
    static ConstValue real(SQFloat value) { return {Kind::Float, 0, value, {}}; }
    static ConstValue string(std::string value) { return {Kind::String, 0, 0.0f, std::move(value)}; }
    bool operator==(const ConstValue&) const = default;

    Kind mKind = Kind::Null;
    SQInteger mInteger = 0; // also the Bool value (0 or 1)
    SQFloat mFloat = 0.0f;
    std::string mString;
};

class ConstTable
{
public:
    enum class Found
    {
        None,
        Value,       // a constant: the value was written
        Enumeration, // an enumeration: its members are read with findMember
    };

    virtual ~ConstTable() = default;

    virtual Found find(std::string_view name, ConstValue& value) const = 0;
    // A member of the enumeration `enumeration`; false when it has no such member.
    virtual bool findMember(std::string_view enumeration, std::string_view member,
                            ConstValue& value) const = 0;
    // Declares a constant, replacing whatever the name held.
    virtual void setConst(std::string_view name, const ConstValue& value) = 0;
    // Declares an enumeration with its members in order, replacing whatever the name held.
    virtual void setEnum(std::string_view name,
                         const std::vector<std::pair<std::string, ConstValue>>& members) = 0;
};

// A constant table of its own, for compiling without a VM (tools and tests).
class BasicConstTable final : public ConstTable
{
public:
    Found find(std::string_view name, ConstValue& value) const override;
    bool findMember(std::string_view enumeration, std::string_view member, ConstValue& value) const override;
    void setConst(std::string_view name, const ConstValue& value) override;
    void setEnum(std::string_view name,
                 const std::vector<std::pair<std::string, ConstValue>>& members) override;

private:
    struct Entry
    {
        bool mIsEnum = false;
        ConstValue mValue;
        std::map<std::string, ConstValue, std::less<>> mMembers;
    };
    std::map<std::string, Entry, std::less<>> mEntries;
};

} // namespace Sq
