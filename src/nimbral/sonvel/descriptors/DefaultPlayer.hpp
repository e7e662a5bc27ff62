#pragma once

// The player and voice chatter descriptions used unless the game registers its own. Data containers
// registered with the factory on every peer; one thread at a time uses each.

#include "nimbral/protocol/PlayerDescriptor.hpp"

namespace nimbral
{
// The player description used unless the game registers its own: a name and a value.
class DefaultPlayer : public DataContainerOf<DefaultPlayer, sonvel::PlayerDescriptor>
{
public:
    NIMBRAL_DYNAMIC_TYPE(DefaultPlayer, "nimbral::DefaultPlayer", sonvel::PlayerDescriptor)

    // The value starts touched, so that a new player sends it.
    DefaultPlayer() noexcept { value.Touch(); }

    auto Members() noexcept { return std::tie(name, value); }

    TextMember name{this};
    UInt32Member value{this};
};

// The chatter description used unless the game registers its own: one text.
class DefaultChatterDescriptor : public sonvel::ChatterDescriptor
{
public:
    NIMBRAL_DYNAMIC_TYPE(DefaultChatterDescriptor, "nimbral::DefaultChatterDescriptor",
                         sonvel::ChatterDescriptor)

    void Accept(DataVisitor& visitor) noexcept override
    {
        text.Accept(visitor);
        ChatterDescriptor::Accept(visitor);
    }
    void AssignFrom(const DataContainer& other) noexcept override
    {
        ChatterDescriptor::AssignFrom(other);
        text.Set(static_cast<const DefaultChatterDescriptor&>(other).text.Get().CStr());
    }
    // Descriptors of another chatter type are never equal; the texts decide otherwise.
    bool IsEqual(const sonvel::ChatterDescriptor& other) const noexcept override
    {
        if (!IsA<DefaultChatterDescriptor>(other))
            return false;
        return static_cast<const DefaultChatterDescriptor&>(other).text.Get() == text.Get();
    }

    TextMember text{this};
};
} // namespace nimbral
