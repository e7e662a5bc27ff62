#pragma once

// The interned texts of sync events (source files, functions, contexts). They have a table and
// a lock of their own, apart from the engine's names and paths, so that logging threads do not
// contend with the rest of the engine. Equal texts give equal handles; an empty or null text
// gives the null handle.

#include "engine/base/text/tInternHandle.hpp"

#include <string_view>

namespace Ekr
{
tInternTable& fSyncStringTable() noexcept;

class tSyncStrPtr : public tInternHandle<&fSyncStringTable>
{
public:
    tSyncStrPtr() noexcept = default;
    explicit tSyncStrPtr(const char* text) noexcept
    {
        if (text != nullptr && *text != 0)
        {
            fAssignText(text);
        }
    }
    explicit tSyncStrPtr(std::string_view text) noexcept
    {
        if (!text.empty())
        {
            fAssignText(text);
        }
    }
};
} // namespace Ekr
