#pragma once

// Where the root movies' 1280 x 720 stage shows on a back buffer of any size: the largest centred
// 16:9 area in whole pixels, the stage scaled into it (pillar-boxed on wider screens, letter-boxed
// on narrower ones, the offsets rounded down).

#include <cmath>

namespace GameTests
{
struct tStageFit
{
    double mLeft = 0.0;
    double mTop = 0.0;
    double mScale = 1.0;

    tStageFit(double width, double height)
    {
        if (width * 9.0 > height * 16.0)
        {
            const double wide = std::floor(height * 16.0 / 9.0 + 0.5);
            mLeft = std::floor((width - wide) * 0.5);
            mScale = wide / 1280.0;
        }
        else
        {
            const double high = std::floor(width * 9.0 / 16.0 + 0.5);
            mTop = std::floor((height - high) * 0.5);
            mScale = width / 1280.0;
        }
    }

    // The back buffer's pixel of a stage point.
    int fX(double x) const { return static_cast<int>(mLeft + x * mScale); }
    int fY(double y) const { return static_cast<int>(mTop + y * mScale); }
};
} // namespace GameTests
