#include "engine/math/Math.hpp"

namespace Ekr::Math
{
u32 fBinomial(u32 n, u32 k) noexcept
{
    if (n == 0)
        return 0;
    const u32 smaller = fMin(k, n - k); // k > n wraps n - k; the product then reaches 0 at i = n
    u64 result = 1;
    for (u32 i = 0; i < smaller && result != 0; ++i)
        result = result * (n - i) / (i + 1);
    return static_cast<u32>(result);
}
} // namespace Ekr::Math
