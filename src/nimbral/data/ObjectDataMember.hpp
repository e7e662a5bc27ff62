#pragma once

// The data member that holds an application payload of any factory class, chosen at run time. It
// owns the payload it holds and is used as its container is.

#include "nimbral/data/ContainerRefMember.hpp"

namespace nimbral
{
// Holds one data container of any class the factory makes, chosen at run time: the application
// payloads whose class only the two applications know. Its stream form is the reference's (marker
// 0xAB, type id, the held members); it starts touched, and a change of it sends a memento whole
// again, since the held class decides which members follow.
class ObjectDataMember : public ContainerRefMember
{
public:
    explicit ObjectDataMember(DataContainer* owner = nullptr,
                              ObjectFactory* factory = ObjectFactory::GetDefault()) noexcept
        : ContainerRefMember(owner, DataContainer::GetStaticType(), factory)
    {
        SetTouched(true);
    }
    bool RequiresFullRefresh() const noexcept override { return true; }
};
} // namespace nimbral
