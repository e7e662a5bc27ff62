#pragma once

// The typed value a logic event may carry: a string, an integer, a bool, a script object or a
// vector. A handler casts the context to the kind it expects and gets null for any other kind.
// Contexts are counted; the script classes of the event layer own the contexts they make and
// only refer to those they are handed.
//
// Every kind is described to the reflection system (registered before the entry point): the
// base and the string, integer and bool kinds have fixed class ids, the object and vector kinds
// run-time ones; each describes its value as the member "mValue".

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/math/tVector.hpp"
#include "engine/rtti/tClassId.hpp"
#include "engine/rtti/tDescribe.hpp"
#include "engine/script/tScriptObject.hpp"

#include <vector>

namespace Ekr
{
class tEventContext;
class tStringEventContext;
class tIntEventContext;
class tBoolEventContext;
class tObjectEventContext;
class tVec3fEventContext;
} // namespace Ekr

EKR_RTTI_DECLARE(Ekr::tEventContext)
EKR_RTTI_DECLARE(Ekr::tStringEventContext)
EKR_RTTI_DECLARE(Ekr::tIntEventContext)
EKR_RTTI_DECLARE(Ekr::tBoolEventContext)
EKR_RTTI_DECLARE(Ekr::tObjectEventContext)
EKR_RTTI_DECLARE(Ekr::tVec3fEventContext)

namespace Ekr
{
// Where contexts are saved and restored: a byte block of little-endian 32-bit words and
// length-prefixed texts, read from the front.
class tEventContextArchive
{
public:
    tEventContextArchive() noexcept = default;
    // Reads the given bytes.
    explicit tEventContextArchive(std::vector<u8> bytes) noexcept : mBytes(std::move(bytes)), mReading(true)
    {
    }

    bool fIsReading() const noexcept { return mReading; }
    // Writes the word, or reads it (0 past the end).
    void fWord(u32& word);
    void fString(tStringPtr& text);
    const std::vector<u8>& fBytes() const noexcept { return mBytes; }

private:
    std::vector<u8> mBytes;
    u32 mReadAt = 0;
    bool mReading = false;
};

class tEventContext : public tRefCounter
{
public:
    static constexpr Rtti::tClassId cClassId = 0x93FF1B7D;
    static Rtti::tClassId fKindClassId() noexcept { return cClassId; }

    tEventContext() noexcept = default;
    ~tEventContext() override = default;

    virtual Rtti::tClassId fClassId() const noexcept { return cClassId; }
    virtual u32 fSize() const noexcept { return sizeof(tEventContext); }
    virtual const Rtti::tClassDescriptor& fClassDescriptor() const noexcept
    {
        return Rtti::fDescriptorOf<tEventContext>();
    }
    // The object when the id is its kind's or the base's, else null.
    virtual tEventContext* fQueryDerived(Rtti::tClassId id) noexcept
    {
        return id == cClassId ? this : nullptr;
    }
    virtual void fSerialize(tEventContextArchive&) {}
};

// The context as kind T, null when it is of another kind or missing.
template <typename T>
T* fEventContextCast(tEventContext* context) noexcept
{
    return context != nullptr && context->fQueryDerived(T::fKindClassId()) != nullptr
               ? static_cast<T*>(context)
               : nullptr;
}

// One kind: its value after the base, its class id and its class query.
template <typename tSelf, typename tValue>
class tEventContextOf : public tEventContext
{
public:
    tEventContextOf() noexcept = default;
    explicit tEventContextOf(const tValue& value) : mValue(value) {}

    Rtti::tClassId fClassId() const noexcept override { return tSelf::fKindClassId(); }
    u32 fSize() const noexcept override { return sizeof(tSelf); }
    const Rtti::tClassDescriptor& fClassDescriptor() const noexcept override
    {
        return Rtti::fDescriptorOf<tSelf>();
    }
    tEventContext* fQueryDerived(Rtti::tClassId id) noexcept override
    {
        return id == tSelf::fKindClassId() || id == cClassId ? this : nullptr;
    }

    tValue mValue{};
};

class tStringEventContext : public tEventContextOf<tStringEventContext, tStringPtr>
{
public:
    using tEventContextOf::tEventContextOf;
    // A new context holds the empty text.
    tStringEventContext() : tEventContextOf(tStringPtr("")) {}
    static Rtti::tClassId fKindClassId() noexcept { return 0x536C745E; }
    void fSerialize(tEventContextArchive& archive) override { archive.fString(mValue); }
};

class tIntEventContext : public tEventContextOf<tIntEventContext, s32>
{
public:
    using tEventContextOf::tEventContextOf;
    static Rtti::tClassId fKindClassId() noexcept { return 0x99A7774D; }
    void fSerialize(tEventContextArchive& archive) override;
};

class tBoolEventContext : public tEventContextOf<tBoolEventContext, bool>
{
public:
    using tEventContextOf::tEventContextOf;
    static Rtti::tClassId fKindClassId() noexcept { return 0x60303F9B; }
    // Stored as a word; any non-zero word reads back as true.
    void fSerialize(tEventContextArchive& archive) override;
};

// Not saved: a script object means nothing outside the VM it lives in.
class tObjectEventContext : public tEventContextOf<tObjectEventContext, tScriptObject>
{
public:
    using tEventContextOf::tEventContextOf;
    static Rtti::tClassId fKindClassId() noexcept;
};

class tVec3fEventContext : public tEventContextOf<tVec3fEventContext, Math::tVec3f>
{
public:
    using tEventContextOf::tEventContextOf;
    tVec3fEventContext() : tEventContextOf(Math::tVec3f(0.f, 0.f, 0.f)) {}
    static Rtti::tClassId fKindClassId() noexcept;
};
} // namespace Ekr
