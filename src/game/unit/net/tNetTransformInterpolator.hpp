#pragma once

// The glide of a copy towards the transforms its owner sends: from where the copy is when a
// transform arrives to that transform, linearly over `Network_InterpolationTimeS` seconds (dev
// variable, 0.2 by default, 0.01 to 1), the orientation blended along the shorter arc and made
// unit again. A transform that arrives mid-glide restarts the glide from the blended value, so
// the copy never jumps. One lives in every hero and vehicle component.
//
// The senders' side: a transform goes out again only when an element of its 3x4 matrix moved by
// more than 0.1 from the one sent last (`fTransformMoved`); what goes is the translation and the
// orientation made from the rotation part (`tNetTransform`).

#include "engine/base/core/Types.hpp"
#include "engine/math/tMatrix3.hpp"
#include "engine/math/tQuaternion.hpp"
#include "engine/math/tVector.hpp"

#include <cmath>

namespace Gav
{
class tNetTransformInterpolator
{
public:
    // The glide time in seconds, as the dev variable holds it.
    static Ekr::f32 fGlideTime() noexcept;
    static void fSetGlideTime(Ekr::f32 seconds) noexcept;

    // Placed without a glide: start, current and target all become the transform.
    void fReset(const Ekr::Math::tVec3f& position, const Ekr::Math::tQuatf& orientation) noexcept;
    // A new glide from the current value to the transform.
    void fSetTarget(const Ekr::Math::tVec3f& position, const Ekr::Math::tQuatf& orientation) noexcept;
    // Advances the glide by dt seconds; past the glide time it holds the target exactly.
    void fUpdate(Ekr::f32 dt) noexcept;

    const Ekr::Math::tVec3f& fPosition() const noexcept { return mPosition; }
    const Ekr::Math::tQuatf& fOrientation() const noexcept { return mOrientation; }
    const Ekr::Math::tVec3f& fTargetPosition() const noexcept { return mTargetPosition; }
    Ekr::f32 fElapsed() const noexcept { return mElapsed; }
    // The current orientation and position as a transform.
    Ekr::Math::tMat3f fXForm() const noexcept;

private:
    Ekr::Math::tVec3f mStartPosition{0.0f, 0.0f, 0.0f};
    Ekr::Math::tVec3f mPosition{0.0f, 0.0f, 0.0f};
    Ekr::Math::tVec3f mTargetPosition{0.0f, 0.0f, 0.0f};
    Ekr::Math::tQuatf mStartOrientation = Ekr::Math::tQuatf::cIdentity;
    Ekr::Math::tQuatf mOrientation = Ekr::Math::tQuatf::cIdentity;
    Ekr::Math::tQuatf mTargetOrientation = Ekr::Math::tQuatf::cIdentity;
    Ekr::f32 mElapsed = 0.0f;
};

// How far a matrix element may move before its transform is sent again.
constexpr Ekr::f32 cNetTransformTolerance = 0.1f;

// True when every one of the twelve elements lies within the tolerance of the other's.
bool fMatricesWithin(const Ekr::Math::tMat3f& a, const Ekr::Math::tMat3f& b, Ekr::f32 tolerance) noexcept;

// A transform as it travels: the translation (three floats), then the orientation (four floats,
// x, y, z, w). A transform read from a peer that is not finite fails the stream.
struct tNetTransform
{
    static constexpr Ekr::u32 cWireBytes = 28;

    Ekr::Math::tVec3f mPosition{0.0f, 0.0f, 0.0f};
    Ekr::Math::tQuatf mOrientation = Ekr::Math::tQuatf::cIdentity;

    static tNetTransform fOf(const Ekr::Math::tMat3f& matrix) noexcept;
    bool fIsFinite() const noexcept
    {
        return std::isfinite(mPosition.x) && std::isfinite(mPosition.y) && std::isfinite(mPosition.z) &&
               std::isfinite(mOrientation.x) && std::isfinite(mOrientation.y) && std::isfinite(mOrientation.z) &&
               std::isfinite(mOrientation.w);
    }

    template <typename tArchive>
    void fArchive(tArchive& archive)
    {
        archive.fF32(mPosition.x);
        archive.fF32(mPosition.y);
        archive.fF32(mPosition.z);
        archive.fF32(mOrientation.x);
        archive.fF32(mOrientation.y);
        archive.fF32(mOrientation.z);
        archive.fF32(mOrientation.w);
        if constexpr (tArchive::cReading)
        {
            if (archive.fOk() && !fIsFinite())
            {
                archive.fStream().fSetFailed();
            }
        }
    }
};
} // namespace Gav
