/*
 * Builds script classes and their instances, and lets the garbage collector walk and break the
 * references they hold. A name looked up in mMembers yields a number whose flag and position pick
 * an entry of mFields or mMethods. A derived class starts with copies of its base's table and
 * vectors, so a lookup does not climb the base chain. Instance::create copies the field defaults
 * into the new object and locks the class, while methods are still read through the class.
 */
#include "squirrel/Class.hpp"

#include "squirrel/SharedState.hpp"
#include "squirrel/Table.hpp"

#include <cstdlib>
#include <new>

namespace Sq
{

namespace
{

bool isFunction(const SQObject& o)
{
    return o._type == OT_CLOSURE || o._type == OT_NATIVECLOSURE;
}

} // namespace

// Table and vectors are copied together, so an index in the cloned table names the same entry in
// the copied vectors. With two inherited fields, the next new field gets position 2.
Class* Class::create(SharedState* shared, Class* base)
{
    Class* c = new Class(shared);
    if (base != nullptr)
    {
        base->addRef();
        c->mBase = base;
        c->mMembers = base->mMembers->clone();
        c->mFields = base->mFields;
        c->mMethods = base->mMethods;
        for (int i = 0; i < static_cast<int>(MetaMethod::Count); ++i)
            c->mMetaMethods[i] = base->mMetaMethods[i];
        c->mConstructor = base->mConstructor;
        c->mTypeTag = base->mTypeTag;
        c->mHook = base->mHook;
    }
    else
    {
        c->mMembers = Table::create(shared, 0);
    }
    c->mMembers->addRef();
    return c;
}

Class::~Class()
{
    finalize();
}

// The pointers are cleared before their release and the vectors swapped into locals, so code run
// by a release does not meet a pointer to a dying object. The destructor can then run this a
// second time without effect.
void Class::finalize() noexcept
{
    if (mMembers != nullptr)
    {
        Table* members = mMembers;
        mMembers = nullptr;
        members->release();
    }
    if (mBase != nullptr)
    {
        Class* base = mBase;
        mBase = nullptr;
        base->release();
    }
    std::vector<ClassMember> fields;
    std::vector<ClassMember> methods;
    fields.swap(mFields);
    methods.swap(mMethods);
    for (ObjectPtr& m : mMetaMethods)
        m.setNull();
    mAttributes.setNull();
    mConstructor.setNull();
}

void Class::traverse(RefVisitor& visitor) const noexcept
{
    if (mBase != nullptr)
        visitor.visit(mBase);
    if (mMembers != nullptr)
        visitor.visit(mMembers);
    for (const std::vector<ClassMember>* members : {&mFields, &mMethods})
    {
        for (const ClassMember& m : *members)
        {
            visitor.visit(m.mValue);
            visitor.visit(m.mAttributes);
        }
    }
    for (const ObjectPtr& m : mMetaMethods)
        visitor.visit(m);
    visitor.visit(mAttributes);
    visitor.visit(mConstructor);
}

bool Class::newSlot(SharedState& shared, const SQObject& key, const SQObject& value, bool isStatic)
{
    // A field added once an instance exists would have no slot in it. A locked class refuses
    // replacements here too, though set still changes existing values.
    if (mLocked || mMembers == nullptr)
        return false;
    const ObjectPtr* existing = mMembers->find(key);
    if (existing != nullptr && (existing->_unVal.nInteger & cFieldFlag))
    {
        // The field keeps its position and stays a field, even when the new value is a function or
        // isStatic is given.
        mFields[existing->_unVal.nInteger & cIndexMask].mValue = value;
        return true;
    }
    if (isFunction(value) || isStatic)
    {
        // A function named like a metamethod goes to mMetaMethods alone, so get and next do not
        // find it.
        const MetaMethod mm = isFunction(value) ? shared.metaMethodOf(key) : MetaMethod::Count;
        if (mm != MetaMethod::Count)
        {
            mMetaMethods[static_cast<int>(mm)] = value;
            return true;
        }
        if (existing == nullptr)
        {
            // The position is that of the entry pushed next: with two methods present, 0x01000000
            // | 2 gives 0x01000002, and cIndexMask brings back 2. Adding the slot first leaves
            // mMethods untouched on failure.
            if (!mMembers->newSlot(key, makeInteger(cMethodFlag | static_cast<SQInteger>(mMethods.size()))))
                return false;
            mMethods.push_back(ClassMember{ObjectPtr(value), ObjectPtr()});
        }
        else
        {
            mMethods[existing->_unVal.nInteger & cIndexMask].mValue = value;
        }
        if (rawEqual(key, shared.mConstructorName))
            mConstructor = value;
        return true;
    }
    if (!mMembers->newSlot(key, makeInteger(cFieldFlag | static_cast<SQInteger>(mFields.size()))))
        return false;
    mFields.push_back(ClassMember{ObjectPtr(value), ObjectPtr()});
    // The name now leads to a field, so an inherited constructor must not stay cached.
    if (rawEqual(key, shared.mConstructorName))
        mConstructor.setNull();
    return true;
}

bool Class::get(const SQObject& key, ObjectPtr& value) const
{
    if (mMembers == nullptr)
        return false;
    const ObjectPtr* index = mMembers->find(key);
    if (index == nullptr)
        return false;
    const SQInteger i = index->_unVal.nInteger;
    value = readThrough((i & cFieldFlag) ? mFields[i & cIndexMask].mValue : mMethods[i & cIndexMask].mValue);
    return true;
}

// Existing instances see a new method value, as they read methods through the class; a new field
// default reaches just the instances created later.
bool Class::set(const SQObject& key, const SQObject& value)
{
    if (mMembers == nullptr)
        return false;
    const ObjectPtr* index = mMembers->find(key);
    if (index == nullptr)
        return false;
    const SQInteger i = index->_unVal.nInteger;
    ((i & cFieldFlag) ? mFields[i & cIndexMask] : mMethods[i & cIndexMask]).mValue = value;
    if (!(i & cFieldFlag) && rawEqual(key, mShared->mConstructorName))
        mConstructor = value;
    return true;
}

// The pointer leads into mFields or mMethods and is valid until that vector grows.
ClassMember* Class::member(const SQObject& key) const
{
    if (mMembers == nullptr)
        return nullptr;
    const ObjectPtr* index = mMembers->find(key);
    if (index == nullptr)
        return nullptr;
    const SQInteger i = index->_unVal.nInteger;
    const std::vector<ClassMember>& members = (i & cFieldFlag) ? mFields : mMethods;
    return const_cast<ClassMember*>(&members[static_cast<std::size_t>(i & cIndexMask)]);
}

bool Class::setAttributes(const SQObject& key, const SQObject& attributes)
{
    ClassMember* m = member(key);
    if (m == nullptr)
        return false;
    m->mAttributes = attributes;
    return true;
}

bool Class::attributes(const SQObject& key, ObjectPtr& attributes) const
{
    const ClassMember* m = member(key);
    if (m == nullptr)
        return false;
    attributes = m->mAttributes;
    return true;
}

std::int32_t Class::next(std::int32_t position, ObjectPtr& key, ObjectPtr& value) const
{
    if (mMembers == nullptr)
        return -1;
    ObjectPtr index;
    const std::int32_t next = mMembers->next(position, key, index);
    if (next >= 0)
    {
        const SQInteger i = index._unVal.nInteger;
        value =
            readThrough((i & cFieldFlag) ? mFields[i & cIndexMask].mValue : mMethods[i & cIndexMask].mValue);
    }
    return next;
}

// A class counts as derived from itself; a null base gives false.
bool Class::isDerivedFrom(const Class* base) const noexcept
{
    for (const Class* c = this; c != nullptr; c = c->mBase)
    {
        if (c == base)
            return true;
    }
    return false;
}

// Locking stops at the first locked class, since its bases were locked along with it.
Instance* Instance::create(SharedState* shared, Class* cls)
{
    const std::uint32_t count = static_cast<std::uint32_t>(cls->mFields.size());
    // sizeof(Instance) already holds one ObjectPtr, so three fields need room for two more.
    // Without fields that one slot still exists, with mFieldCount 0.
    void* memory = std::malloc(sizeof(Instance) + sizeof(ObjectPtr) * (count > 1 ? count - 1 : 0));
    if (memory == nullptr)
        throw std::bad_alloc();
    Instance* inst = new (memory) Instance(shared);
    // mFields[0] is constructed by the constructor; the others are placed here.
    for (std::uint32_t i = 1; i < count; ++i)
        new (&inst->mFields[i]) ObjectPtr();
    inst->mFieldCount = count;
    for (std::uint32_t i = 0; i < count; ++i)
        inst->mFields[i] = cls->mFields[i].mValue;
    cls->addRef();
    inst->mClass = cls;
    // An instance locks its class and every base class.
    for (Class* c = cls; c != nullptr && !c->mLocked; c = c->mBase)
        c->mLocked = true;
    return inst;
}

Instance* Instance::clone() const
{
    // The defaults from create are overwritten with a shallow copy. The user pointer is shared but
    // mHook is not copied, so destroying the copy does not run the original's hook on it.
    Instance* inst = create(mShared, mClass);
    for (std::uint32_t i = 0; i < mFieldCount && i < inst->mFieldCount; ++i)
        inst->mFields[i] = mFields[i];
    inst->mUserPointer = mUserPointer;
    return inst;
}

Instance::~Instance()
{
    // The hook is cleared before the call so that it cannot run twice, and it runs ahead of this
    // finalize call, which drops the fields and the class.
    if (mHook != nullptr)
    {
        const SQRELEASEHOOK hook = mHook;
        mHook = nullptr;
        hook(mUserPointer, 0);
    }
    finalize();
    // Slots placed by hand in create need their destructors called by hand; mFields[0] is a
    // declared member and is destroyed automatically. finalize must therefore leave mFieldCount as
    // it is.
    for (std::uint32_t i = 1; i < mFieldCount; ++i)
        mFields[i].~ObjectPtr();
}

// The block came from malloc in create, so it goes back through free, not delete.
void Instance::destroy() noexcept
{
    this->~Instance();
    std::free(this);
}

void Instance::finalize() noexcept
{
    for (std::uint32_t i = 0; i < mFieldCount; ++i)
        mFields[i].setNull();
    if (mClass != nullptr)
    {
        Class* c = mClass;
        mClass = nullptr;
        c->release();
    }
}

void Instance::traverse(RefVisitor& visitor) const noexcept
{
    if (mClass != nullptr)
        visitor.visit(mClass);
    for (std::uint32_t i = 0; i < mFieldCount; ++i)
        visitor.visit(mFields[i]);
}

} // namespace Sq
