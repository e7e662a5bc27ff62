#pragma once

// The renderer's debug geometry: boxes and spheres that any thread adds during a frame, kept
// under one lock until the frame is drawn and cleared, and the source of its text's fonts. Installed as the
// engine's debug geometry while the application's screen exists.

#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/threads/tCriticalSection.hpp"
#include "engine/scene/tDebugGeometry.hpp"

namespace Ekr
{
class tDevice;
class tResource;
class tResourceDepot;

namespace Gfx
{
class tDebugGeometry final : public Ekr::tDebugGeometry
{
public:
    struct tCounts
    {
        u32 mBoxes = 0;
        u32 mOrientedBoxes = 0;
        u32 mSpheres = 0;
    };

    // Where its text finds the font of a slot: the counted font resource, null when none.
    using tFontSource = const tRefCounterPtr<tResource>& (*)(s32 slot);

    // The depot and device to draw with; both null detach it from the renderer.
    void fSetup(tResourceDepot* depot, tDevice* device) noexcept;
    tDevice* fDevice() const noexcept { return mDevice; }
    tResourceDepot* fDepot() const noexcept { return mDepot; }
    // Null: text has no fonts.
    void fSetFontSource(tFontSource source) noexcept;
    tFontSource fFontSource() const noexcept;

    void fAddAabb(const Math::tAabbf& box, const Math::tVec4f& colour) override;
    void fAddShapeRenderable(const Math::tObbf& box, const Math::tVec4f& colour) override;
    void fAddSphere(const Math::tSpheref& sphere, const Math::tVec4f& colour) override;

    tCounts fCounts() const;
    void fClear();

private:
    mutable tCriticalSection mLock;
    tCounts mCounts;
    tResourceDepot* mDepot = nullptr;
    tDevice* mDevice = nullptr;
    tFontSource mFontSource = nullptr;
};
} // namespace Gfx
} // namespace Ekr
