#pragma once

// How types are described. Every described type T has a specialisation of `tDescribe<T>`
// whose `fDescriptor()` builds its descriptor on first use (once, never destroyed) from
// constant base and member lists:
//
//     template <>
//     const Rtti::tClassDescriptor& Rtti::tDescribe<lip::tBinaryFileBase>::fDescriptor()
//     {
//         using T = lip::tBinaryFileBase;
//         static constexpr tBaseDescriptor cBases[] = {fUndescribedBase<tSerializableBaseClass>(
//                                                           0, "Rtti::tSerializableBaseClass"), {}};
//         static constexpr tMemberDescriptor cMembers[] = {EKR_RTTI_MEMBER(T, mSignature, "tSignature"), {}};
//         return fBuildClassDescriptor<T>("tBinaryFileBase", tClassIdSource::fFixed(...), 1, cBases,
//         cMembers);
//     }
//
// A member's type fixes its descriptor, its built-in and pointer flags and its element count:
// `lip::Ptr<U>` is a pointer to U, `U[N]` is N elements of U (or, through
// EKR_RTTI_FIXED_ARRAY_MEMBER, one "tFixedArray" value), a scalar is built in, any other type is
// a record described by its own `tDescribe`.

#include "engine/base/debug/FatalError.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/core/tNeverDestroyed.hpp"
#include "engine/rtti/tClassDescriptor.hpp"

#include <cstddef>
#include <type_traits>

namespace Ekr::lip
{
template <typename T>
class Ptr;
} // namespace Ekr::lip

namespace Ekr::Rtti
{
// Primary template: every described type specialises it (or its fDescriptor member).
template <typename T>
struct tDescribe
{
    static const tClassDescriptor& fDescriptor();
};

template <typename T>
const tClassDescriptor& fDescriptorOf()
{
    return tDescribe<std::remove_cv_t<T>>::fDescriptor();
}

template <typename T>
tClassId fClassIdOf()
{
    return fDescriptorOf<T>().fClassId();
}

// Names of types that are named as bases or members but not described themselves; each gets
// an empty descriptor of its own.
struct tSerializableBaseClass;
struct tThreadSafeRefCounter;

template <typename tTag>
const tClassDescriptor& fUndescribedType()
{
    static tNeverDestroyed<tClassDescriptor> sDescriptor;
    return sDescriptor.fGet();
}

// The built-in types: C++ scalars, with `char` standing for "byte" (the same class id as
// "u8", a descriptor of its own) and `void` for the pointee of untyped pointers.
template <typename T>
struct tBuiltIn
{
    static constexpr bool cIs = false;
};

#define EKR_RTTI_BUILT_IN(type, text)                                                                        \
    template <>                                                                                              \
    struct tBuiltIn<type>                                                                                    \
    {                                                                                                        \
        static constexpr bool cIs = true;                                                                    \
        static constexpr const char* cName = text;                                                           \
    };                                                                                                       \
    template <>                                                                                              \
    const tClassDescriptor& tDescribe<type>::fDescriptor();
EKR_RTTI_BUILT_IN(void, "void")
EKR_RTTI_BUILT_IN(u8, "u8")
EKR_RTTI_BUILT_IN(char, "byte")
EKR_RTTI_BUILT_IN(s8, "s8")
EKR_RTTI_BUILT_IN(u16, "u16")
EKR_RTTI_BUILT_IN(s16, "s16")
EKR_RTTI_BUILT_IN(u32, "u32")
EKR_RTTI_BUILT_IN(s32, "s32")
EKR_RTTI_BUILT_IN(f32, "f32")
EKR_RTTI_BUILT_IN(u64, "u64")
EKR_RTTI_BUILT_IN(f64, "f64")
#undef EKR_RTTI_BUILT_IN

// UTF-16 characters ("lchar") are described as "u16".
template <>
struct tBuiltIn<char16_t>
{
    static constexpr bool cIs = true;
};
template <>
struct tDescribe<char16_t>
{
    static const tClassDescriptor& fDescriptor() { return tDescribe<u16>::fDescriptor(); }
};

// The built-in accessors by name.
inline const tClassDescriptor& fBuiltInTypeVoid()
{
    return fDescriptorOf<void>();
}
inline const tClassDescriptor& fBuiltInTypeU8()
{
    return fDescriptorOf<u8>();
}
inline const tClassDescriptor& fBuiltInTypeByte()
{
    return fDescriptorOf<char>();
}
inline const tClassDescriptor& fBuiltInTypeS8()
{
    return fDescriptorOf<s8>();
}
inline const tClassDescriptor& fBuiltInTypeU16()
{
    return fDescriptorOf<u16>();
}
inline const tClassDescriptor& fBuiltInTypeS16()
{
    return fDescriptorOf<s16>();
}
inline const tClassDescriptor& fBuiltInTypeU32()
{
    return fDescriptorOf<u32>();
}
inline const tClassDescriptor& fBuiltInTypeS32()
{
    return fDescriptorOf<s32>();
}
inline const tClassDescriptor& fBuiltInTypeF32()
{
    return fDescriptorOf<f32>();
}
inline const tClassDescriptor& fBuiltInTypeU64()
{
    return fDescriptorOf<u64>();
}
inline const tClassDescriptor& fBuiltInTypeF64()
{
    return fDescriptorOf<f64>();
}

// What a member's declared C++ type says about it.
template <typename M>
struct tMemberTraits
{
    using tElement = M;
    static constexpr u32 cCount = 1;
    static constexpr u32 cIsPointer = 0;
    static constexpr tMemberKind cKind = tMemberKind::cValue;
};

// A member declared as N elements: N records or values of U in place (N pointers declared
// this way are N pointer records, each to one element).
template <typename U, std::size_t N>
struct tMemberTraits<U[N]>
{
    static_assert(!std::is_array_v<U>, "a member array has one dimension");
    using tElement = U;
    static constexpr u32 cCount = static_cast<u32>(N);
    static constexpr u32 cIsPointer = 0;
    static constexpr tMemberKind cKind = tMemberKind::cValue;
};

template <typename U>
struct tMemberTraits<lip::Ptr<U>>
{
    using tElement = U;
    static constexpr u32 cCount = 1;
    static constexpr u32 cIsPointer = 1;
    static constexpr tMemberKind cKind = tMemberKind::cPointer;
};

// A member record of declared C++ type M at `offset`. The kind may be overridden for members
// whose stored bytes the loader owns (run-time counters, handles).
template <typename M>
constexpr tMemberDescriptor fDescribeMember(u32 offset, const char* typeName, const char* name,
                                            tMemberKind kind = tMemberTraits<M>::cKind,
                                            const char* access = "public")
{
    using tTraits = tMemberTraits<M>;
    using tElement = std::remove_cv_t<typename tTraits::tElement>;
    tMemberDescriptor member;
    member.mOffset = offset;
    member.mTypeName = typeName;
    member.mAccess = access;
    member.mTypeOf = &fDescriptorOf<tElement>;
    member.mIsBuiltIn = tBuiltIn<tElement>::cIs && !std::is_void_v<tElement> ? 1 : 0;
    member.mIsPointer = tTraits::cIsPointer;
    member.mCount = tTraits::cCount;
    member.mName = name;
    member.mKind = kind;
    return member;
}

// A member declared as N elements of U but laid out as one fixed-array value (the original's
// "tFixedArray<U,N>" member): one element of the array type, whose own descriptor holds the N.
template <typename M>
constexpr tMemberDescriptor fFixedArrayMember(u32 offset, const char* typeName, const char* name)
{
    static_assert(std::is_array_v<M>, "a fixed-array member is declared as an array");
    tMemberDescriptor member = fDescribeMember<M>(offset, typeName, name);
    member.mTypeOf = &fDescriptorOf<M>;
    member.mIsBuiltIn = 0;
    member.mCount = 1;
    return member;
}

// A member that holds one stored pointer inside a wrapper value ("tLoadInPlacePtrWrapper<U>"):
// relocated as a pointer, described as a value of the wrapper type.
constexpr tMemberDescriptor fPointerWrapperMember(tMemberDescriptor member)
{
    member.mIsPointer = 0;
    member.mKind = tMemberKind::cPointer;
    return member;
}

// A four-byte run-time handle reported as a pointer to `tPointee` ("void*" run-time pointers,
// platform handles): the walk treats it as a slot.
template <typename tPointee>
constexpr tMemberDescriptor fSlotMember(u32 offset, const char* typeName, const char* name)
{
    tMemberDescriptor member = fDescribeMember<u32>(offset, typeName, name, tMemberKind::cSlot);
    member.mTypeOf = &fDescriptorOf<tPointee>;
    member.mIsBuiltIn = tBuiltIn<tPointee>::cIs && !std::is_void_v<tPointee> ? 1 : 0;
    member.mIsPointer = 1;
    return member;
}

// A member of a type that is named but not described: the empty descriptor of `tTag`.
template <typename tTag>
constexpr tMemberDescriptor fUndescribedMember(u32 offset, const char* typeName, const char* name)
{
    tMemberDescriptor member;
    member.mOffset = offset;
    member.mTypeName = typeName;
    member.mAccess = "public";
    member.mTypeOf = &fUndescribedType<tTag>;
    member.mCount = 1;
    member.mName = name;
    return member;
}

template <typename B>
constexpr tBaseDescriptor fDescribeBase(u32 offset, const char* typeName)
{
    return {offset, typeName, "public", &fDescriptorOf<B>};
}

template <typename tTag>
constexpr tBaseDescriptor fUndescribedBase(u32 offset, const char* typeName)
{
    return {offset, typeName, "public", &fUndescribedType<tTag>};
}

// Builds the descriptor of a native class (one with virtual functions, never stored in a file)
// once and returns it: its size, bases and members are those of the object in memory. The
// lists must end with an all-zero record.
template <typename T, std::size_t B, std::size_t M>
const tClassDescriptor& fBuildNativeClassDescriptor(const char* name, tClassIdSource id, u32 isSerializable,
                                                    const tBaseDescriptor (&bases)[B],
                                                    const tMemberDescriptor (&members)[M])
{
    static tNeverDestroyed<tClassDescriptor> sDescriptor(static_cast<u32>(sizeof(T)),
                                                         static_cast<u32>(alignof(T)), id, name, 0,
                                                         isSerializable, bases, members);
    if (bases[B - 1].mTypeOf != nullptr || members[M - 1].mTypeOf != nullptr)
    {
        fFatalError("A descriptor list lacks its terminating record");
    }
    return sDescriptor.fGet();
}

// Builds the descriptor of the record T once and returns it; the lists must end with an
// all-zero record.
template <typename T, std::size_t B, std::size_t M>
const tClassDescriptor& fBuildClassDescriptor(const char* name, tClassIdSource id, u32 isSerializable,
                                              const tBaseDescriptor (&bases)[B],
                                              const tMemberDescriptor (&members)[M])
{
    static_assert(std::is_standard_layout_v<T>, "a described record is standard-layout");
    return fBuildNativeClassDescriptor<T>(name, id, isSerializable, bases, members);
}

// "tFixedArray": N elements of U in place, one descriptor per element type and count.
template <typename U, std::size_t N>
struct tDescribe<U[N]>
{
    static const tClassDescriptor& fDescriptor()
    {
        static constexpr tBaseDescriptor cBases[] = {{}};
        static constexpr tMemberDescriptor cMembers[] = {fDescribeMember<U[N]>(0, "t", "mItems"), {}};
        return fBuildClassDescriptor<U[N]>("tFixedArray", tClassIdSource::fRunTime(), 0, cBases, cMembers);
    }
};

// A start-up registration: builds the given descriptors, and everything they reach, before the
// entry point.
class tRegistration
{
public:
    template <std::size_t N>
    explicit tRegistration(const tDescriptorAccessor (&roots)[N]) noexcept
    {
        fBuildReachable(roots, static_cast<u32>(N));
    }
};
} // namespace Ekr::Rtti

// A member record of `type::member` with its declared type as written.
#define EKR_RTTI_MEMBER(type, member, typeName)                                                              \
    ::Ekr::Rtti::fDescribeMember<decltype(type::member)>(static_cast<::Ekr::u32>(offsetof(type, member)),    \
                                                         typeName, #member)
// The same with the loader's kind for it (run-time counters).
#define EKR_RTTI_MEMBER_AS(type, member, typeName, kind)                                                     \
    ::Ekr::Rtti::fDescribeMember<decltype(type::member)>(static_cast<::Ekr::u32>(offsetof(type, member)),    \
                                                         typeName, #member, kind)
// A member declared as an array and described as one fixed-array value.
#define EKR_RTTI_FIXED_ARRAY_MEMBER(type, member, typeName)                                                  \
    ::Ekr::Rtti::fFixedArrayMember<decltype(type::member)>(static_cast<::Ekr::u32>(offsetof(type, member)),  \
                                                           typeName, #member)
// The base held as the record's member `base`.
#define EKR_RTTI_BASE(type, typeName)                                                                        \
    ::Ekr::Rtti::fDescribeBase<decltype(type::base)>(static_cast<::Ekr::u32>(offsetof(type, base)), typeName)
// Declares that a type's descriptor is defined in a source file.
#define EKR_RTTI_DECLARE(type)                                                                               \
    template <>                                                                                              \
    const ::Ekr::Rtti::tClassDescriptor& ::Ekr::Rtti::tDescribe<type>::fDescriptor();
