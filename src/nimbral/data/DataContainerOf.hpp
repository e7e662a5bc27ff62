#pragma once

// The walk and the copy of a container class made from one list of its members, and the copyable
// container held by value in events. No state of their own beyond the container's; used as the
// container is.

#include "nimbral/data/DataContainer.hpp"

#include <tuple>
#include <type_traits>
#include <utility>

namespace nimbral
{
// The walk and the copy of a container class made from one list of its members, so that the two
// can never disagree: Derived names its own members, in wire order, with
//     auto Members() noexcept { return std::tie(first, second, ...); }
// (none: no Members at all). Accept walks the base's members first, then these; AssignFrom copies
// them in the same order, each member by its kind's CopyFrom, so exactly the members whose value
// changes are touched.
template <class Derived, class Base = DataContainer>
class DataContainerOf : public Base
{
public:
    void Accept(DataVisitor& visitor) noexcept override
    {
        if constexpr (!std::is_same_v<Base, DataContainer>)
            Base::Accept(visitor);
        std::apply([&visitor](auto&... members) { (members.Accept(visitor), ...); },
                   static_cast<Derived&>(*this).Members());
    }

    // The caller has checked that the other container is of this class.
    void AssignFrom(const DataContainer& other) noexcept override
    {
        if constexpr (!std::is_same_v<Base, DataContainer>)
            Base::AssignFrom(other);
        auto mine = static_cast<Derived&>(*this).Members();
        auto theirs = const_cast<Derived&>(static_cast<const Derived&>(other)).Members();
        CopyEach(mine, theirs, std::make_index_sequence<std::tuple_size_v<decltype(mine)>>());
    }

    // The empty list of a class that adds no members.
    std::tuple<> Members() noexcept { return {}; }

private:
    template <class Tuple, size_t... I>
    static void CopyEach(Tuple& mine, const Tuple& theirs, std::index_sequence<I...>) noexcept
    {
        (std::get<I>(mine).CopyFrom(std::get<I>(theirs)), ...);
    }
};
} // namespace nimbral

namespace nimbral
{
// A container of class T held by value in an object that is copied (an event, say): copies assign
// the members through AssignFrom, so each member stays bound to its own container.
template <class T>
class CopyableContainer : public T
{
public:
    CopyableContainer() noexcept = default;
    CopyableContainer(const CopyableContainer& other) noexcept : T() { this->AssignFrom(other); }
    CopyableContainer& operator=(const CopyableContainer& other) noexcept
    {
        if (this != &other)
            this->AssignFrom(other);
        return *this;
    }
    CopyableContainer& operator=(const T& other) noexcept
    {
        this->AssignFrom(other);
        return *this;
    }
};
} // namespace nimbral
