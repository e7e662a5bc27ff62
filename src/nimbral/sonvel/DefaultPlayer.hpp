#pragma once

#include "nimbral/protocol/PlayerDescriptor.hpp"

namespace nimbral
{
// The player description used unless the game registers its own: a name and a value.
class DefaultPlayer : public sonvel::PlayerDescriptor
{
public:
    NIMBRAL_DYNAMIC_TYPE(DefaultPlayer, "nimbral::DefaultPlayer", sonvel::PlayerDescriptor)

    // The value starts touched, so that a new player sends it.
    DefaultPlayer() noexcept { value.Touch(); }

    void Accept(DataVisitor& visitor) noexcept override
    {
        key.Accept(visitor);
        name.Accept(visitor);
        value.Accept(visitor);
    }
    // The value is touched only when it differs.
    void AssignFrom(const DataContainer& other) noexcept override
    {
        const auto& source = static_cast<const DefaultPlayer&>(other);
        value.Set(source.value.Get());
        name.Set(source.name.Get().CStr());
        PlayerDescriptor::AssignFrom(other);
    }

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
