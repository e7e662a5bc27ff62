#pragma once

// Data containers, the classes whose members replicate between peers, with their member base and
// the visitors that walk, touch and collect members. A container owns its members; one thread at a
// time uses it (events carry containers between threads as copies).

#include "nimbral/data/TouchedMask.hpp"
#include "nimbral/types/DynamicType.hpp"

namespace nimbral
{
class BitStream;
class DataMember;

// The id of the object's most derived class: the last entry of its run-time type.
U32 GetMostDerivedTypeId(const TypedObject& object) noexcept;

// Walks the members of a container: each member's Accept calls Visit, which numbers the members in
// visiting order and hands each to the kind's own step, saying whether the mask selects it. A full
// mask selects every member, however many the walk visits. Any other mask has 128 bits for a window
// of an 8-bit counter: member i is selected when i mod 256 is below 128 and bit i mod 256 is set, so
// members 128 to 255 of a longer walk are never selected.
class DataVisitor : public TypedObject
{
public:
    NIMBRAL_DYNAMIC_TYPE(DataVisitor, "nimbral::DataVisitor", void)
    static constexpr U32 WINDOW = 256;

    explicit DataVisitor(const TouchedMask& mask) noexcept : mMask(mask), mEveryMember(mask.IsFull()) {}
    ~DataVisitor() override = default;

    void Visit(DataMember& member) noexcept
    {
        const U32 slot = mCount % WINDOW;
        OnMember(member, slot, mEveryMember || mMask.Test(slot));
        ++mCount;
    }
    U32 GetCount() const noexcept { return mCount; }
    TouchedMask& GetMask() noexcept { return mMask; }
    const TouchedMask& GetMask() const noexcept { return mMask; }
    EResult GetResult() const noexcept { return mResult; }

protected:
    // The slot is the member's bit in the mask window.
    virtual void OnMember(DataMember& member, U32 slot, bool selected) noexcept = 0;

    TouchedMask mMask;
    U32 mCount = 0;
    EResult mResult = EResult::Ok;

private:
    bool mEveryMember;
};

// A class whose members replicate: it walks its members with a visitor and assigns itself from a
// container of its own class. Members set the container's touched flag when they change.
class DataContainer : public TypedObject
{
public:
    NIMBRAL_DYNAMIC_TYPE(DataContainer, "nimbral::DataContainer", void)

    DataContainer() noexcept = default;
    DataContainer(const DataContainer&) = delete;
    DataContainer& operator=(const DataContainer& other) noexcept
    {
        mTouched = other.mTouched;
        return *this;
    }

    // Calls Accept on every member, always in the same order.
    virtual void Accept(DataVisitor& visitor) noexcept = 0;
    // Assigns the members from a container of the same class (the caller has checked the class).
    virtual void AssignFrom(const DataContainer& other) noexcept = 0;

    bool IsTouched() const noexcept { return mTouched != 0; }
    void SetTouched(bool touched) noexcept { mTouched = touched ? 1 : 0; }
    U8* GetTouchedFlag() noexcept { return &mTouched; }

private:
    U8 mTouched = 0;
};

// The usual AssignFrom of a container class: plain assignment from the other object.
template <class Container>
void AssignDataContainer(Container& destination, const DataContainer& source) noexcept
{
    destination = static_cast<const Container&>(source);
}

// The base of every data member: its own touched flag and a pointer to the container's.
class DataMember
{
public:
    explicit DataMember(DataContainer* owner) noexcept
        : mContainerTouched(owner ? owner->GetTouchedFlag() : nullptr)
    {
    }
    virtual ~DataMember() = default;
    DataMember(const DataMember&) = delete;
    // Assignment copies the touched flag and keeps the member bound to its own container.
    DataMember& operator=(const DataMember& other) noexcept
    {
        mTouched = other.mTouched;
        return *this;
    }

    // Scalar kinds are one visit; compound kinds (arrays, references, records) go on into what
    // they hold.
    virtual void Accept(DataVisitor& visitor) noexcept { visitor.Visit(*this); }
    // Frees what the member holds.
    virtual void Reset() noexcept {}
    // Whether a change of the member makes a memento send all its members again (members whose
    // shape changes with their value).
    virtual bool RequiresFullRefresh() const noexcept { return false; }
    // False when the stream has no room for the whole member (the stream is then unchanged).
    virtual bool Serialize(BitStream& stream) const noexcept = 0;
    // Ok, or Failed when the stream holds no valid member.
    virtual EResult Deserialize(BitStream& stream) noexcept = 0;

    bool IsTouched() const noexcept { return mTouched != 0; }
    void SetTouched(bool touched) noexcept { mTouched = touched ? 1 : 0; }
    // The byte a change of the member sets besides its own flag (its container's, or one a memento
    // keeps for a set of members); null for none.
    void SetWrittenFlag(U8* written) noexcept { mContainerTouched = written; }
    // Sets the member's flag and the container's.
    void Touch() noexcept
    {
        mTouched = 1;
        if (mContainerTouched)
            *mContainerTouched = 1;
    }

private:
    U8* mContainerTouched;
    U8 mTouched = 0;
};

// Sets the touched flags of the members the mask selects.
class TouchDataVisitor : public DataVisitor
{
public:
    NIMBRAL_DYNAMIC_TYPE(TouchDataVisitor, "nimbral::TouchDataVisitor", DataVisitor)
    using DataVisitor::DataVisitor;

protected:
    void OnMember(DataMember& member, U32 slot, bool selected) noexcept override;
};

// Sets the mask bit of every touched member (the mask starts empty).
class RetrieveTouchedDataVisitor : public DataVisitor
{
public:
    NIMBRAL_DYNAMIC_TYPE(RetrieveTouchedDataVisitor, "nimbral::RetrieveTouchedDataVisitor", DataVisitor)
    using DataVisitor::DataVisitor;

protected:
    void OnMember(DataMember& member, U32 slot, bool selected) noexcept override;
};

// Writes the members the mask selects. After the first member that does not fit nothing more is
// written, and the result is Failed.
class SerializeDataVisitor : public DataVisitor
{
public:
    NIMBRAL_DYNAMIC_TYPE(SerializeDataVisitor, "nimbral::SerializeDataVisitor", DataVisitor)
    SerializeDataVisitor(const TouchedMask& mask, BitStream& stream) noexcept
        : DataVisitor(mask), mStream(stream)
    {
    }

protected:
    void OnMember(DataMember& member, U32 slot, bool selected) noexcept override;

private:
    BitStream& mStream;
};

// Reads the members the mask selects and touches them. After the first member that fails nothing more
// is read, and the result is that failure.
class DeserializeDataVisitor : public DataVisitor
{
public:
    NIMBRAL_DYNAMIC_TYPE(DeserializeDataVisitor, "nimbral::DeserializeDataVisitor", DataVisitor)
    DeserializeDataVisitor(const TouchedMask& mask, BitStream& stream) noexcept
        : DataVisitor(mask), mStream(stream)
    {
    }

protected:
    void OnMember(DataMember& member, U32 slot, bool selected) noexcept override;

private:
    BitStream& mStream;
};

// Clears the touched flag of every member.
class ClearTouchDataVisitor : public DataVisitor
{
public:
    NIMBRAL_DYNAMIC_TYPE(ClearTouchDataVisitor, "nimbral::ClearTouchDataVisitor", DataVisitor)
    ClearTouchDataVisitor() noexcept;

protected:
    void OnMember(DataMember& member, U32 slot, bool selected) noexcept override;
};

// Points every member's written flag at one byte outside the container (a memento's), clearing
// the members' touched flags when asked.
class RemoteTouchDataVisitor : public DataVisitor
{
public:
    NIMBRAL_DYNAMIC_TYPE(RemoteTouchDataVisitor, "nimbral::RemoteTouchDataVisitor", DataVisitor)
    RemoteTouchDataVisitor(U8* written, bool clear) noexcept;

protected:
    void OnMember(DataMember& member, U32 slot, bool selected) noexcept override;

private:
    U8* mWritten;
    bool mClear;
};

// Copies a container of the same class and marks every member of the copy touched; Failed, changing
// nothing, for containers of different classes.
EResult CopyDataContainer(DataContainer& destination, const DataContainer& source) noexcept;
// Copies the source; exactly the members touched in the source count as touched in the copy.
EResult CopyTouchedData(DataContainer& destination, const DataContainer& source) noexcept;
// Writes every member; Failed when the stream had no room for one of them.
EResult SerializeDataContainer(DataContainer& container, BitStream& stream) noexcept;
// Reads every member and touches it; Failed when a member cannot be read.
EResult DeserializeDataContainer(DataContainer& container, BitStream& stream) noexcept;
// Same class and the same written bits.
bool AreDataContainersEqual(DataContainer& first, DataContainer& second) noexcept;
} // namespace nimbral
