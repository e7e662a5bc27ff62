#pragma once

// Run-time types: the static descriptor of each class (built once, on first use, then only read by
// any thread), the typed-object base every event, result and data container derives from, and the
// IsA tests. A descriptor is never freed; an object owns nothing through its type.

#include "nimbral/base/NameId.hpp"

#include "vorn/text/String.hpp"

namespace nimbral
{
class LogContext;

// The run-time type of a class: the name ids of its whole chain, the root first and the class
// itself last. One static descriptor per class, built on first use.
class DynamicType
{
public:
    static constexpr Vorn::U32 MAX_DEPTH = 8;

    DynamicType() noexcept = default;
    // Built at once (a class's static descriptor, made once however many threads ask first).
    DynamicType(const char* name, const DynamicType* parent) noexcept { Init(name, parent); }

    // Builds the descriptor once: the parent's entries, then the name's id.
    void Init(const char* name, const DynamicType* parent) noexcept;
    bool IsBuilt() const noexcept { return mName != nullptr; }
    const char* GetName() const noexcept { return mName; }
    Vorn::U32 GetDepth() const noexcept { return mDepth; }
    const NameId& GetEntry(Vorn::U32 index) const noexcept { return mEntries[index]; }

    // True when the id is anywhere in the chain. On a miss with verbose set it logs the id and the
    // chain on the "dynamictype" channel of the context.
    bool IsAKindOf(const NameId& id, LogContext* context = nullptr, bool verbose = false) const noexcept;
    // The constant-time test: this chain holds the other's id at the other's depth.
    bool Contains(const DynamicType& other) const noexcept
    {
        return mDepth >= other.mDepth && other.mDepth > 0 &&
               mEntries[other.mDepth - 1].GetId() == other.mEntries[other.mDepth - 1].GetId();
    }
    // "<0x%8.8x - name>" for each entry, root first.
    Vorn::String ToString() const noexcept;

private:
    const char* mName = nullptr;
    Vorn::U32 mDepth = 0;
    NameId mEntries[MAX_DEPTH];
};

// The start-up check of a set of type names: only the 32-bit ids are ever compared, so two names
// with one CRC-32 would be one class. True when two names of the set share an id, or when the name
// registry holds another text under the id of one of them (a class elsewhere in the process);
// first and second then name the clash.
bool FindTypeNameClash(const char* const* names, Vorn::U32 count, const char*& first,
                       const char*& second) noexcept;

// The base of every object that answers its run-time type.
class TypedObject
{
public:
    virtual ~TypedObject() = default;
    virtual const DynamicType& GetType() const noexcept = 0;
    // The root has no type of its own: every chain starts with its first typed class.
    static const DynamicType* GetStaticType() noexcept { return nullptr; }
};

// Whether the object is a T or derives from it.
template <class T, class Object>
bool IsA(const Object& object) noexcept
{
    return object.GetType().Contains(T::GetStaticType());
}
template <class T, class Object>
bool IsAKindOf(const Object& object) noexcept
{
    return IsA<T>(object);
}
// Whether the object's own type is T: a derived class does not pass for its base.
inline bool IsExactly(const DynamicType& own, const DynamicType& type) noexcept
{
    return own.GetDepth() == type.GetDepth() && own.Contains(type);
}
template <class T, class Object>
bool IsExactlyA(const Object& object) noexcept
{
    return IsExactly(object.GetType(), T::GetStaticType());
}
} // namespace nimbral

// Declares a class's static descriptor and its override of GetType. The parent is a class with a
// descriptor of its own, or void for a root.
#define NIMBRAL_DYNAMIC_TYPE(Class, TypeName, Parent)                                                        \
    static const ::nimbral::DynamicType& GetStaticType() noexcept                                            \
    {                                                                                                        \
        static const ::nimbral::DynamicType type(TypeName, ::nimbral::Detail::ParentType<Parent>());         \
        return type;                                                                                         \
    }                                                                                                        \
    static const ::nimbral::DynamicType& GetClassTypeId() noexcept                                           \
    {                                                                                                        \
        return GetStaticType();                                                                              \
    }                                                                                                        \
    static const char* GetClassTypeName() noexcept                                                           \
    {                                                                                                        \
        return TypeName;                                                                                     \
    }                                                                                                        \
    const ::nimbral::DynamicType& GetType() const noexcept override                                          \
    {                                                                                                        \
        return GetStaticType();                                                                              \
    }

// Marks a class that only shares fields between classes of a run-time type without being one of
// its own: type tests against it do not compile (the classes deriving from it name their typed
// base as the parent of their descriptor).
#define NIMBRAL_NO_DYNAMIC_TYPE()                                                                            \
    static const ::nimbral::DynamicType& GetStaticType() noexcept = delete;                                  \
    static const ::nimbral::DynamicType& GetClassTypeId() noexcept = delete;

namespace nimbral::Detail
{
template <class Parent>
const DynamicType* ParentType() noexcept
{
    if constexpr (std::is_void_v<Parent>)
        return nullptr;
    else
        return &Parent::GetStaticType();
}
} // namespace nimbral::Detail
