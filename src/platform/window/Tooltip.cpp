/*
 * Adding, reading and clearing all go through one process-wide recording, made on first use and
 * shared by every owner window.
 */
#include "platform/window/Tooltip.hpp"

#include "platform/kernel/Recording.hpp"

namespace Platform
{
namespace
{
tRecording<tTooltipRequest>& fTooltipRecording()
{
    static auto* tooltips = new tRecording<tTooltipRequest>; // lives as long as the process
    return *tooltips;
}
} // namespace

tLResult fAddTooltip(tWindow owner, const tRect& area, std::string_view text)
{
    // Copies the viewed characters, so the caller's buffer need only last for this call.
    fTooltipRecording().fAdd({owner, area, std::string(text)});
    return 0;
}

std::vector<tTooltipRequest> fTooltipRequests()
{
    return fTooltipRecording().fItems();
}

void fClearTooltipRequests()
{
    fTooltipRecording().fClear();
}
} // namespace Platform
