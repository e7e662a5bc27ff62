#pragma once

// The engine's handle of an immutable, shared name: dev variables, resources, data-table
// columns, script members and much else. Every distinct text is interned once per process;
// the null handle reads as the empty text but differs from the handle of the empty text.

#include "engine/base/core/Types.hpp"
#include "engine/base/text/tInternHandle.hpp"

#include <iosfwd>
#include <string>
#include <string_view>

namespace Ekr
{
tInternTable& fStringInternTable() noexcept;

class tStringPtr : public tInternHandle<&fStringInternTable>
{
public:
    using tBase = tInternHandle<&fStringInternTable>;

    tStringPtr() noexcept = default;
    tStringPtr(const tBase& handle) noexcept : tBase(handle) {}
    tStringPtr(tBase&& handle) noexcept : tBase(std::move(handle)) {}
    // A null text gives the null handle; any other, the empty one included, is interned.
    explicit tStringPtr(const char* text) noexcept
    {
        if (text != nullptr)
        {
            fAssignText(text);
        }
    }
    explicit tStringPtr(std::string_view text) noexcept { fAssignText(text); }
    explicit tStringPtr(const std::string& text) noexcept { fAssignText(text); }
    tStringPtr(const char* begin, const char* end) noexcept
    {
        fAssignText({begin, std::size_t(end - begin)});
    }

    static tStringPtr fIntern(const char* text) noexcept { return tStringPtr(text); }

    // Whether this text begins with the other's; false when either handle is null.
    bool fStartsWith(const tStringPtr& other) const noexcept;
    // Whether the other text occurs in this one; false when either handle is null.
    bool fContains(const tStringPtr& other) const noexcept;
};
static_assert(sizeof(tStringPtr) == 4, "handles are stored in four-byte fields");

std::ostream& operator<<(std::ostream& stream, const tStringPtr& text);
} // namespace Ekr
