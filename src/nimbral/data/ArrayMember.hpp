#pragma once

// Array members of data containers: arrays of scalar, reference or record elements with their
// stream form. An array owns its elements; like every member it is used by the thread that uses its
// container.

#include "nimbral/data/DataContainer.hpp"
#include "nimbral/data/ObjectFactory.hpp"

#include "vorn/containers/Vector.hpp"

#include <type_traits>

namespace nimbral
{
// The common part of arrays of members. Stream form of the header: the sentinel, then the count
// in 7 bits; the elements follow in the walk, each in its own form. The 7-bit count carries at
// most 127 elements: a longer array does not fit, and writing it fails, leaving it as it is.
class ArrayMemberBase : public DataMember
{
public:
    static constexpr U32 MAX_COUNT = 127;

    using DataMember::DataMember;
    // The elements are owned: an array is copied element by element (CopyFrom), never assigned.
    ArrayMemberBase& operator=(const ArrayMemberBase&) = delete;
    // Its element count changes the memento's member walk.
    bool RequiresFullRefresh() const noexcept override { return true; }

    virtual U32 GetCount() const noexcept = 0;
    // Adds new elements at the end or destroys elements from the end; false when an element cannot
    // be made (those made so far stay).
    virtual bool Resize(U32 count) noexcept = 0;
    virtual void VisitElements(DataVisitor& visitor) noexcept = 0;
    // Destroys every element, touching the array when it held any.
    void Clear() noexcept;

    // The destroyed elements' resources go with them.
    void Reset() noexcept override { Resize(0); }
    // The header, then the elements in index order. A read resizes the array in the header's
    // visit, so the elements read next are there.
    void Accept(DataVisitor& visitor) noexcept override
    {
        visitor.Visit(*this);
        VisitElements(visitor);
    }
    bool Serialize(BitStream& stream) const noexcept override;
    // A count other than the array's touches the array and resizes it.
    EResult Deserialize(BitStream& stream) noexcept override;
};

// An array of members of one kind: scalar members, references (each to a class of the base the
// array is given) or record elements, members that walk members of their own.
template <class Element>
class ArrayMember : public ArrayMemberBase
{
public:
    explicit ArrayMember(DataContainer* owner, const DynamicType* elementBase = nullptr,
                         ObjectFactory* factory = ObjectFactory::GetDefault()) noexcept
        : ArrayMemberBase(owner), mElementBase(elementBase), mFactory(factory), mElements(GetAllocator())
    {
    }
    ~ArrayMember() override { Resize(0); }

    U32 GetCount() const noexcept override { return mElements.Count(); }
    Element& operator[](U32 index) noexcept { return *mElements[index]; }
    const Element& operator[](U32 index) const noexcept { return *mElements[index]; }

    bool Resize(U32 count) noexcept override
    {
        while (mElements.Count() > count)
        {
            DeleteObject(mElements.Back());
            mElements.PopBack();
        }
        while (mElements.Count() < count)
        {
            Element* element = MakeElement();
            if (!element || !mElements.PushBack(element))
            {
                DeleteObject(element);
                return false;
            }
        }
        return true;
    }

    void VisitElements(DataVisitor& visitor) noexcept override
    {
        for (Element* element : mElements)
            element->Accept(visitor);
    }

    // Takes the other's count (touching the array when it differs), then copies each element.
    void CopyFrom(const ArrayMember& other) noexcept
    {
        if (GetCount() != other.GetCount())
        {
            Touch();
            Resize(other.GetCount());
        }
        for (U32 i = 0; i < GetCount() && i < other.GetCount(); ++i)
            mElements[i]->CopyFrom(*other.mElements[i]);
    }

private:
    Element* MakeElement() noexcept
    {
        if constexpr (std::is_constructible_v<Element, DataContainer*, const DynamicType&, ObjectFactory*>)
            return mElementBase ? NewObject<Element>(nullptr, *mElementBase, mFactory) : nullptr;
        else
            return NewObject<Element>(nullptr);
    }

    const DynamicType* mElementBase;
    ObjectFactory* mFactory;
    Vorn::Vector<Element*> mElements;
};
} // namespace nimbral
