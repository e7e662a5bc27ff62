#pragma once

// What the application tells its peers about itself at engine start-up, and the default with its
// 64-bit id. Data containers that one thread at a time uses; the start-up parameters carry a copy.

#include "nimbral/data/DataContainerOf.hpp"
#include "nimbral/data/DataMembers.hpp"

namespace nimbral::sonvel
{
// What the application tells its peers about itself at engine start-up.
class ApplicationDescriptor : public DataContainerOf<ApplicationDescriptor>
{
public:
    NIMBRAL_DYNAMIC_TYPE(ApplicationDescriptor, "nimbral::sonvel::ApplicationDescriptor", DataContainer)

    // Whether a peer with the other descriptor may join this application: by default, when both
    // are of one class.
    virtual bool IsCompatible(const ApplicationDescriptor& other) const noexcept
    {
        return GetMostDerivedTypeId(*this) == GetMostDerivedTypeId(other);
    }
};

// The application's 64-bit id, in 64 raw bits.
class DefaultApplicationDescriptor
    : public DataContainerOf<DefaultApplicationDescriptor, ApplicationDescriptor>
{
public:
    NIMBRAL_DYNAMIC_TYPE(DefaultApplicationDescriptor, "nimbral::sonvel::DefaultApplicationDescriptor",
                         ApplicationDescriptor)

    auto Members() noexcept { return std::tie(applicationId); }
    // Of the same class and with the same application id.
    bool IsCompatible(const ApplicationDescriptor& other) const noexcept override
    {
        return ApplicationDescriptor::IsCompatible(other) &&
               static_cast<const DefaultApplicationDescriptor&>(other).applicationId.Get() ==
                   applicationId.Get();
    }

    UInt64Member applicationId{this};
};
} // namespace nimbral::sonvel
