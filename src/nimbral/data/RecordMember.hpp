#pragma once

// A data container held in place inside another, whose members appear in the walk where it stands.
// It owns the record and is used as its container is.

#include "nimbral/data/DataContainer.hpp"

namespace nimbral
{
// A container held in place (a peer descriptor inside a ticket, say): it has no stream form of its
// own, and its members appear in the walk where the record stands, without a header. The record
// itself is never visited.
template <class Container>
class RecordMember : public DataMember
{
public:
    using DataMember::DataMember;

    Container& Get() noexcept { return mValue; }
    const Container& Get() const noexcept { return mValue; }
    Container* operator->() noexcept { return &mValue; }
    const Container* operator->() const noexcept { return &mValue; }
    // Copies member by member: only the members that change are touched.
    void CopyFrom(const RecordMember& other) noexcept { mValue.AssignFrom(other.mValue); }
    void Set(const Container& value) noexcept { mValue.AssignFrom(value); }

    void Accept(DataVisitor& visitor) noexcept override { mValue.Accept(visitor); }
    bool Serialize(BitStream&) const noexcept override { return true; }
    EResult Deserialize(BitStream&) noexcept override { return EResult::Ok; }

private:
    Container mValue;
};
} // namespace nimbral
