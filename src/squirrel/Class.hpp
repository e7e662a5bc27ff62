#pragma once

// Classes and their instances. A class keeps its members in one table from name to a member index:
// fields (copied into every instance) and methods (shared; static members are stored as methods).
// Metamethods declared in the class body are kept apart, by kind. A class is locked once it has an
// instance: members cannot be added any more.

#include "squirrel/Object.hpp"
#include "squirrel/Table.hpp"

#include <cstdint>
#include <vector>

namespace Sq
{

// The metamethods of classes and delegates, in the order of their names in SharedState.
enum class MetaMethod : std::uint8_t
{
    Add,
    Sub,
    Mul,
    Div,
    Modulo,
    Unm,
    Set,
    Get,
    TypeOf,
    NextI,
    Cmp,
    Call,
    Cloned,
    NewSlot,
    DelSlot,
    ToString,
    NewMember,
    Inherited,
    Count
};

struct ClassMember
{
    ObjectPtr mValue;
    ObjectPtr mAttributes;
};

class Class final : public Collectable
{
public:
    // A new class; inherits the members, metamethods and type tag of base when given.
    static Class* create(SharedState* shared, Class* base);

    // The member index stored in the members table: kind flag and position.
    static constexpr SQInteger cFieldFlag = 0x02000000;
    static constexpr SQInteger cMethodFlag = 0x01000000;
    static constexpr SQInteger cIndexMask = 0x00FFFFFF;

    // Adds or replaces a member; false when the class is locked.
    bool newSlot(SharedState& shared, const SQObject& key, const SQObject& value, bool isStatic);
    // The value of a member (a field's default value or a method), without instances.
    bool get(const SQObject& key, ObjectPtr& value) const;
    // Changes an existing member's value; false when there is none.
    bool set(const SQObject& key, const SQObject& value);
    bool setAttributes(const SQObject& key, const SQObject& attributes);
    // The attributes of a member; false when there is no such member.
    bool attributes(const SQObject& key, ObjectPtr& attributes) const;
    // The member after iterator position `position`, for foreach; -1 at the end.
    std::int32_t next(std::int32_t position, ObjectPtr& key, ObjectPtr& value) const;
    bool isDerivedFrom(const Class* base) const noexcept;
    const ObjectPtr& metaMethod(MetaMethod m) const noexcept { return mMetaMethods[static_cast<int>(m)]; }

    void finalize() noexcept override;
    void traverse(RefVisitor& visitor) const noexcept override;

    Class* mBase = nullptr; // counted
    Table* mMembers;        // counted
    std::vector<ClassMember> mFields;
    std::vector<ClassMember> mMethods;
    ObjectPtr mMetaMethods[static_cast<int>(MetaMethod::Count)];
    ObjectPtr mAttributes;
    ObjectPtr mConstructor; // cached "constructor" method
    SQUserPointer mTypeTag = nullptr;
    SQRELEASEHOOK mHook = nullptr;
    bool mLocked = false;

private:
    explicit Class(SharedState* shared) : Collectable(shared) {}
    ClassMember* member(const SQObject& key) const;
    ~Class() override;
};

class Instance final : public Collectable
{
public:
    // A new instance of the class with the field defaults; locks the class.
    static Instance* create(SharedState* shared, Class* cls);
    Instance* clone() const;

    bool get(const SQObject& key, ObjectPtr& value) const
    {
        const ObjectPtr* v = find(key);
        if (v == nullptr)
            return false;
        value = readThrough(*v);
        return true;
    }
    // The field or method of that name, or null (a weak reference in it not read through); inline, as
    // member access runs it on every use.
    const ObjectPtr* find(const SQObject& key) const noexcept
    {
        if (mClass == nullptr || mClass->mMembers == nullptr)
            return nullptr;
        const ObjectPtr* index = mClass->mMembers->find(key);
        if (index == nullptr)
            return nullptr;
        const SQInteger i = index->_unVal.nInteger;
        if (i & Class::cFieldFlag)
        {
            const std::uint32_t f = static_cast<std::uint32_t>(i & Class::cIndexMask);
            return f < mFieldCount ? &mFields[f] : nullptr;
        }
        return &mClass->mMethods[static_cast<std::uint32_t>(i & Class::cIndexMask)].mValue;
    }
    // The field of that name, or null when the key names no field; inline, as field assignment runs it on
    // every use.
    ObjectPtr* field(const SQObject& key) noexcept
    {
        if (mClass == nullptr || mClass->mMembers == nullptr)
            return nullptr;
        const ObjectPtr* index = mClass->mMembers->find(key);
        if (index == nullptr || !(index->_unVal.nInteger & Class::cFieldFlag))
            return nullptr;
        const std::uint32_t f = static_cast<std::uint32_t>(index->_unVal.nInteger & Class::cIndexMask);
        return f < mFieldCount ? &mFields[f] : nullptr;
    }
    // Changes a field; false when the key is no field.
    bool set(const SQObject& key, const SQObject& value)
    {
        ObjectPtr* f = field(key);
        if (f == nullptr)
            return false;
        *f = value;
        return true;
    }
    bool instanceOf(const Class* cls) const noexcept { return mClass->isDerivedFrom(cls); }

    void finalize() noexcept override;
    void traverse(RefVisitor& visitor) const noexcept override;

    Class* mClass; // counted
    SQUserPointer mUserPointer = nullptr;
    SQRELEASEHOOK mHook = nullptr;
    std::uint32_t mFieldCount;
    ObjectPtr mFields[1]; // mFieldCount values

private:
    explicit Instance(SharedState* shared) : Collectable(shared) {}
    ~Instance() override;
    void destroy() noexcept override;
};

} // namespace Sq
