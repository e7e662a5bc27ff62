/*
 * Supplies the one process-wide table behind every tStringPtr and the few text operations that
 * must tell a null handle from an empty text.
 */
#include "engine/base/text/tStringPtr.hpp"

#include "engine/base/core/tNeverDestroyed.hpp"

#include <ostream>

namespace Ekr
{
tInternTable& fStringInternTable() noexcept
{
    // Seeded with the empty text, so it has an entry before any handle asks for one.
    static tNeverDestroyed<tInternTable> table("tStringPtrString",
                                               std::initializer_list<std::string_view>{""});
    return table.fGet();
}

bool tStringPtr::fStartsWith(const tStringPtr& other) const noexcept
{
    return !fNull() && !other.fNull() && fView().starts_with(other.fView());
}

bool tStringPtr::fContains(const tStringPtr& other) const noexcept
{
    return !fNull() && !other.fNull() && fView().find(other.fView()) != std::string_view::npos;
}

std::ostream& operator<<(std::ostream& stream, const tStringPtr& text)
{
    return stream << text.fView();
}
} // namespace Ekr
