#pragma once

// What a 3D user-interface element needs to render its small scene into a texture of the user
// interface: the camera the element's transform places (eye at its position, looking along its
// Z column, its Y column up, a 45-degree perspective lens of the texture's aspect), the texture
// file rendered into and the colour the view is cleared to. The element's target set over the
// texture and its default light are made by the element's own set-up.

#include "engine/math/tMatrix3.hpp"
#include "engine/math/tVector.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/scene/render/tCamera.hpp"

namespace Ekr::Gfx
{
class t3DUIRenderView : public tRefCounter
{
public:
    static constexpr f32 cNear = 1.0f;
    static constexpr f32 cFar = 1000.0f;
    static constexpr f32 cVerticalAngle = 0.7853982f;

    t3DUIRenderView() noexcept = default;

    // The camera for a transform and a texture size; a texture without height counts as square.
    static tCamera fCameraFor(const Math::tMat3f& transform, u32 textureWidth, u32 textureHeight) noexcept;
    // Keeps the texture and places the camera for it.
    void fSetupView(const Math::tMat3f& transform, const tResourcePtr& texture, u32 textureWidth,
                    u32 textureHeight);

    tCamera mCamera;
    tResourcePtr mTexture;
    // Transparent until the element asks for its debug background.
    Math::tVec4f mBackgroundColor{0.0f, 0.0f, 0.0f, 0.0f};
};
} // namespace Ekr::Gfx
