#include "platform/window/Tooltip.hpp"

#include <mutex>

namespace Platform
{
namespace
{
struct tTooltips
{
    std::mutex mLock;
    std::vector<tTooltipRequest> mRequests;
};

tTooltips& fTooltips()
{
    static tTooltips* tooltips = new tTooltips; // lives as long as the process
    return *tooltips;
}
} // namespace

tLResult fAddTooltip(tWindow owner, const tRect& area, std::string_view text)
{
    tTooltips& tooltips = fTooltips();
    std::lock_guard lock(tooltips.mLock);
    tooltips.mRequests.push_back({owner, area, std::string(text)});
    return 0;
}

std::vector<tTooltipRequest> fTooltipRequests()
{
    tTooltips& tooltips = fTooltips();
    std::lock_guard lock(tooltips.mLock);
    return tooltips.mRequests;
}

void fClearTooltipRequests()
{
    tTooltips& tooltips = fTooltips();
    std::lock_guard lock(tooltips.mLock);
    tooltips.mRequests.clear();
}
} // namespace Platform
