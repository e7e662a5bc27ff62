#pragma once

// What a 3D user-interface element needs to render its small scene into a texture of the user
// interface: the element's scene file, the camera the element's transform places (eye at its
// position, looking along its Z column, its Y column up, a 45-degree perspective lens of the
// texture's aspect), the scene's default light (casting no shadows), the texture file rendered
// into, a target set whose colour target is that texture and whose depth target is its own,
// and the colour the view is cleared to. The element draws its scene into the set.

#include "engine/gfx/targets/tRenderToTexture.hpp"
#include "engine/gfxscene/tLightEntity.hpp"
#include "engine/math/tMatrix3.hpp"
#include "engine/math/tVector.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/scene/render/tCamera.hpp"

namespace Ekr
{
class tResourceDepot;
class tFilePathPtr;
} // namespace Ekr

namespace Ekr::Gfx
{
class tScreen;

class t3DUIRenderView : public tRefCounter
{
public:
    static constexpr f32 cNear = 1.0f;
    static constexpr f32 cFar = 1000.0f;
    static constexpr f32 cVerticalAngle = 0.7853982f;
    // The format bit the view's depth target leaves out of the screen's depth format.
    static constexpr u32 cShaderReadableDepthBit = 0x400;

    t3DUIRenderView() noexcept = default;
    ~t3DUIRenderView() override;
    t3DUIRenderView(const t3DUIRenderView&) = delete;
    t3DUIRenderView& operator=(const t3DUIRenderView&) = delete;

    // The camera for a transform and a texture size; a texture without height counts as square.
    static tCamera fCameraFor(const Math::tMat3f& transform, u32 textureWidth, u32 textureHeight) noexcept;
    // Keeps the texture and places the camera for it.
    void fSetupView(const Math::tMat3f& transform, const tResourcePtr& texture, u32 textureWidth,
                    u32 textureHeight);
    // Keeps the element's scene file and makes its default light; loads the texture of the path
    // (its compiled name) from the depot, waiting for it; makes the target set over it with a
    // depth target in the screen depth's format (less the shader-readable bit) and sample count;
    // places the camera. A texture that does not load leaves the view without a target set.
    void fSetup(tDevice& device, tResourceDepot& depot, const tRenderTarget& screenDepth,
                const tResourcePtr& element, const Math::tMat3f& transform, const tFilePathPtr& texturePath);
    // The same with the screen's device, depot and depth target.
    void fSetup(tScreen& screen, const tResourcePtr& element, const Math::tMat3f& transform,
                const tFilePathPtr& texturePath);

    tResourcePtr mElement;
    tCamera mCamera;
    tRefCounterPtr<tLightEntity> mLight;
    tResourcePtr mTexture;
    tRefCounterPtr<tTexturePlatformHandle> mTextureHandle;
    tRefCounterPtr<tRenderToTexture> mTarget;
    // Transparent until the element asks for its debug background.
    Math::tVec4f mBackgroundColor{0.0f, 0.0f, 0.0f, 0.0f};
};
} // namespace Ekr::Gfx
