#pragma once

#include "nimbral/data/DataMembers.hpp"

namespace nimbral::sonvel
{
// What the application tells its peers about itself at engine start-up.
class ApplicationDescriptor : public DataContainer
{
public:
    NIMBRAL_DYNAMIC_TYPE(ApplicationDescriptor, "nimbral::sonvel::ApplicationDescriptor", DataContainer)
};

class DefaultApplicationDescriptor : public ApplicationDescriptor
{
public:
    NIMBRAL_DYNAMIC_TYPE(DefaultApplicationDescriptor, "nimbral::sonvel::DefaultApplicationDescriptor",
                         ApplicationDescriptor)

    void Accept(DataVisitor& visitor) noexcept override { name.Accept(visitor); }
    void AssignFrom(const DataContainer& other) noexcept override { AssignDataContainer(*this, other); }

    TextMember name{this};
};
} // namespace nimbral::sonvel
