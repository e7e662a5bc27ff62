/*
 * Defines tPlane's triangle constructor where tTriangle is a complete type, for f32 and f64.
 */
#include "engine/math/tPlane.hpp"

#include "engine/math/tTriangle.hpp"

namespace Ekr::Math
{
template <class t>
tPlane<t>::tPlane(const tTriangle<t>& triangle) noexcept : tPlane(triangle.fUnitNormal(), triangle.mA)
{
}

template struct tPlane<f32>;
template struct tPlane<f64>;
} // namespace Ekr::Math
