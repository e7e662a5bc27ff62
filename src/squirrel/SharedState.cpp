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
    mOutOfMemoryText = string("not enough memory");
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
    mOutOfMemoryText.setNull();
    for (void*& block : mSpareTableNodes)
    {
        ::operator delete(block);
        block = nullptr;
    }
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

namespace
{

Collectable* collectable(const SQObject& o) noexcept
{
    return isCollectable(o._type) ? static_cast<Collectable*>(o._unVal.pRefCounted) : nullptr;
}

// A visitor of the container objects that values refer to.
class ChainVisitor : public RefVisitor
{
public:
    using RefVisitor::visit;
    void visit(const SQObject& o) noexcept final
    {
        if (Collectable* c = collectable(o))
            visit(c);
    }

protected:
    ~ChainVisitor() = default;
};

// Takes the references that objects of the chain hold from their counts.
class SubtractInternal final : public ChainVisitor
{
public:
    using ChainVisitor::visit;
    void visit(Collectable* c) noexcept override { --c->mGcRefs; }
};

// Marks what a reached object refers to as reached, and queues it to be walked in turn.
class Reach final : public ChainVisitor
{
public:
    explicit Reach(std::vector<Collectable*>& pending) : mPending(pending) {}
    using ChainVisitor::visit;
    void visit(Collectable* c) noexcept override
    {
        if (!c->mGcReached)
        {
            c->mGcReached = true;
            mPending.push_back(c);
        }
    }

private:
    std::vector<Collectable*>& mPending;
};

// Counts the garbage as the original VM's collector does: it sweeps its chain of unreached objects
// (newest first), emptying each it reaches, and an object that another one's emptying leaves without
// references is freed on the spot and leaves the chain uncounted. So a cycle of two tables counts one.
// Reached objects are marked by a negative work count; a garbage object's work count is its references
// not yet dropped, and its mark says it is empty.
class DropReferences final : public ChainVisitor
{
public:
    explicit DropReferences(std::vector<Collectable*>& freed) : mFreed(freed) {}
    using ChainVisitor::visit;
    void visit(Collectable* c) noexcept override
    {
        if (c->mGcRefs > 0 && --c->mGcRefs == 0 && !c->mGcReached)
            mFreed.push_back(c);
    }

private:
    std::vector<Collectable*>& mFreed;
};

std::uint32_t countAsSwept(Collectable* chain, const std::vector<Collectable*>& garbage)
{
    for (Collectable* c = chain; c != nullptr; c = c->mNext)
        c->mGcRefs = c->mGcReached ? -1 : static_cast<std::int64_t>(c->mRefs);
    std::uint32_t count = 0;
    std::vector<Collectable*> emptied;
    DropReferences drop(emptied);
    for (Collectable* c : garbage)
    {
        if (c->mGcReached)
            continue;
        ++count;
        emptied.push_back(c);
        while (!emptied.empty())
        {
            Collectable* e = emptied.back();
            emptied.pop_back();
            if (e->mGcReached)
                continue;
            e->mGcReached = true;
            e->traverse(drop);
        }
    }
    return count;
}

// Empties the objects and lets them go. Each is held while the others are emptied, so that none is
// freed before all of them are empty.
void finalizeTogether(const std::vector<Collectable*>& objects) noexcept
{
    for (Collectable* c : objects)
        c->addRef();
    for (Collectable* c : objects)
        c->finalize();
    for (Collectable* c : objects)
        c->release();
}

} // namespace

std::uint32_t SharedState::collectGarbage()
{
    // An object is alive when something other than the objects of the chain holds a reference to it:
    // a VM thread the host or a script holds, native references, the shared tables, values on the
    // native stack. Its count less the references from inside the chain tells, so no list of roots is
    // needed. Everything such an object reaches is alive too; the rest is only kept by cycles.
    for (Collectable* c = mChain; c != nullptr; c = c->mNext)
    {
        c->mGcRefs = c->mRefs;
        c->mGcReached = false;
    }
    SubtractInternal subtract;
    for (Collectable* c = mChain; c != nullptr; c = c->mNext)
        c->traverse(subtract);
    std::vector<Collectable*> pending;
    Reach reach(pending);
    for (Collectable* c = mChain; c != nullptr; c = c->mNext)
    {
        if (c->mGcRefs > 0)
            reach.visit(c);
    }
    while (!pending.empty())
    {
        Collectable* c = pending.back();
        pending.pop_back();
        c->traverse(reach);
    }

    std::vector<Collectable*> garbage;
    for (Collectable* c = mChain; c != nullptr; c = c->mNext)
    {
        if (!c->mGcReached)
            garbage.push_back(c);
    }
    const std::uint32_t count = countAsSwept(mChain, garbage);
    finalizeTogether(garbage);
    return count;
}

void SharedState::finalizeAll() noexcept
{
    std::vector<Collectable*> all;
    for (Collectable* c = mChain; c != nullptr; c = c->mNext)
        all.push_back(c);
    finalizeTogether(all);
}

} // namespace Sq
