#include "squirrel/SharedState.hpp"

#include "squirrel/ConstTable.hpp"
#include "squirrel/Table.hpp"

#include <vector>

namespace Sq
{

namespace
{

constexpr const char* cMetaMethodNames[] = {
    "_add",   "_sub", "_mul",  "_div",    "_modulo",  "_unm",     "_set",      "_get",       "_typeof",
    "_nexti", "_cmp", "_call", "_cloned", "_newslot", "_delslot", "_tostring", "_newmember", "_inherited",
};
static_assert(sizeof(cMetaMethodNames) / sizeof(cMetaMethodNames[0]) == static_cast<int>(MetaMethod::Count));

// The compiler's view of the VM's constant table: constants are its scalar slots, enumerations its
// table slots.
class ScriptConstTable final : public ConstTable
{
public:
    explicit ScriptConstTable(SharedState& shared) : mShared(shared) {}

    Found find(std::string_view name, ConstValue& value) const override
    {
        ObjectPtr v;
        if (!table()->get(mShared.string(name), v))
            return Found::None;
        if (v._type == OT_TABLE)
            return Found::Enumeration;
        return toConst(v, value) ? Found::Value : Found::None;
    }

    bool findMember(std::string_view enumeration, std::string_view member, ConstValue& value) const override
    {
        ObjectPtr e;
        ObjectPtr v;
        return table()->get(mShared.string(enumeration), e) && e._type == OT_TABLE &&
               e._unVal.pTable->get(mShared.string(member), v) && toConst(v, value);
    }

    void setConst(std::string_view name, const ConstValue& value) override
    {
        table()->newSlot(mShared.string(name), toObject(value));
    }

    void setEnum(std::string_view name,
                 const std::vector<std::pair<std::string, ConstValue>>& members) override
    {
        ObjectPtr e(OT_TABLE, Table::create(&mShared, static_cast<std::uint32_t>(members.size())));
        for (const auto& [member, value] : members)
            e._unVal.pTable->newSlot(mShared.string(member), toObject(value));
        table()->newSlot(mShared.string(name), e);
    }

private:
    Table* table() const { return mShared.mConstTable._unVal.pTable; }

    static bool toConst(const SQObject& v, ConstValue& value)
    {
        switch (v._type)
        {
            case OT_NULL:
                value = ConstValue();
                return true;
            case OT_BOOL:
                value = ConstValue();
                value.mKind = ConstValue::Kind::Bool;
                value.mInteger = v._unVal.nInteger != 0;
                return true;
            case OT_INTEGER:
                value = ConstValue::integer(v._unVal.nInteger);
                return true;
            case OT_FLOAT:
                value = ConstValue::real(v._unVal.fFloat);
                return true;
            case OT_STRING:
                value = ConstValue::string(std::string(v._unVal.pString->view()));
                return true;
            default:
                return false;
        }
    }

    ObjectPtr toObject(const ConstValue& value) const
    {
        switch (value.mKind)
        {
            case ConstValue::Kind::Null:
                return ObjectPtr();
            case ConstValue::Kind::Bool:
                return ObjectPtr(value.mInteger != 0);
            case ConstValue::Kind::Integer:
                return ObjectPtr(value.mInteger);
            case ConstValue::Kind::Float:
                return ObjectPtr(value.mFloat);
            case ConstValue::Kind::String:
                return mShared.string(value.mString);
        }
        return ObjectPtr();
    }

    SharedState& mShared;
};

} // namespace

SharedState::SharedState()
{
    for (int i = 0; i < static_cast<int>(MetaMethod::Count); ++i)
        mMetaMethodNames[i] = string(cMetaMethodNames[i]);
    mConstructorName = string("constructor");
    mConstTable = ObjectPtr(OT_TABLE, Table::create(this, 0));
    for (ObjectPtr& d : mDefaultDelegates)
        d = ObjectPtr(OT_TABLE, Table::create(this, 0));
    mConstView = std::make_unique<ScriptConstTable>(*this);
}

SharedState::~SharedState()
{
    mNativeRefs.clear();
    mConstTable.setNull();
    for (ObjectPtr& d : mDefaultDelegates)
        d.setNull();
    finalizeAll();
    for (ObjectPtr& m : mMetaMethodNames)
        m.setNull();
    mConstructorName.setNull();
}

MetaMethod SharedState::metaMethodOf(const SQObject& key) const noexcept
{
    if (key._type != OT_STRING || key._unVal.pString->mLength < 2 || key._unVal.pString->mData[0] != '_')
        return MetaMethod::Count;
    for (int i = 0; i < static_cast<int>(MetaMethod::Count); ++i)
    {
        if (rawEqual(key, mMetaMethodNames[i]))
            return static_cast<MetaMethod>(i);
    }
    return MetaMethod::Count;
}

void SharedState::addRef(const SQObject& o)
{
    if (!isRefCounted(o._type))
        return;
    auto [it, added] = mNativeRefs.try_emplace(o._unVal.pRefCounted, NativeRef{ObjectPtr(o), 0});
    ++it->second.mCount;
}

bool SharedState::releaseRef(const SQObject& o)
{
    if (!isRefCounted(o._type))
        return true;
    auto it = mNativeRefs.find(o._unVal.pRefCounted);
    if (it == mNativeRefs.end())
        return false;
    if (--it->second.mCount > 0)
        return false;
    // Erase before the object may be freed.
    ObjectPtr last = std::move(it->second.mObject);
    mNativeRefs.erase(it);
    return true;
}

void SharedState::finalizeAll() noexcept
{
    // Hold every object while the others are emptied, then let them go.
    std::vector<ObjectPtr> all;
    for (Collectable* c = mChain; c != nullptr; c = c->mNext)
        all.emplace_back(OT_TABLE, c);
    for (ObjectPtr& o : all)
        static_cast<Collectable*>(o._unVal.pRefCounted)->finalize();
    all.clear();
}

} // namespace Sq
