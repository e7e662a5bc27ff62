#pragma once

// What a logic names as its physical object (`tLogic::fPhysical`): an interface known by its
// class token, down-cast only through its class query. The standard physics object and the
// walking character derive from it.

#include "engine/base/core/Types.hpp"

namespace Ekr
{
// Identifies one class of the physical family: the address of a static of its own.
struct tPhysicalClassToken
{
    const char* mName;
};

class tPhysical
{
public:
    static const tPhysicalClassToken cClassToken;

    virtual ~tPhysical() = default;
    // The object when the token is its class's or any base's, else null.
    virtual tPhysical* fQueryDerived(const tPhysicalClassToken& token) noexcept
    {
        return &token == &cClassToken ? this : nullptr;
    }
};

// The object as class T when it answers T's token, else null.
template <class T>
T* fPhysicalCast(tPhysical* physical) noexcept
{
    return physical != nullptr && physical->fQueryDerived(T::cClassToken) != nullptr
               ? static_cast<T*>(physical)
               : nullptr;
}
} // namespace Ekr
