#pragma once

// Tooltips on windows. This layer draws none: each tooltip asked for is recorded with its
// owner window, its area (client pixels) and its text, and the add-tool message answers 0,
// as it does when the tool could not be added.

#include "platform/window/Window.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace Platform
{
struct tTooltipRequest
{
    tWindow mOwner = nullptr;
    tRect mArea;
    std::string mText;
};

// The add-tool message's answer.
tLResult fAddTooltip(tWindow owner, const tRect& area, std::string_view text);

// The tooltips asked for since the start or the last clear, in order.
std::vector<tTooltipRequest> fTooltipRequests();
void fClearTooltipRequests();
} // namespace Platform
