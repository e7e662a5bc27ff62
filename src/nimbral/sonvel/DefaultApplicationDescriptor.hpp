#pragma once

#include "nimbral/data/DataContainerOf.hpp"
#include "nimbral/data/DataMembers.hpp"

namespace nimbral::sonvel
{
// What the application tells its peers about itself at engine start-up.
class ApplicationDescriptor : public DataContainerOf<ApplicationDescriptor>
{
public:
    NIMBRAL_DYNAMIC_TYPE(ApplicationDescriptor, "nimbral::sonvel::ApplicationDescriptor", DataContainer)
};

// The application's 64-bit id, in 64 raw bits.
class DefaultApplicationDescriptor
    : public DataContainerOf<DefaultApplicationDescriptor, ApplicationDescriptor>
{
public:
    NIMBRAL_DYNAMIC_TYPE(DefaultApplicationDescriptor, "nimbral::sonvel::DefaultApplicationDescriptor",
                         ApplicationDescriptor)

    auto Members() noexcept { return std::tie(applicationId); }

    UInt64Member applicationId{this};
};
} // namespace nimbral::sonvel
