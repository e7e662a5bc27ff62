#pragma once

// Applying a render state on the calling thread's device context: adapted to the pass first,
// then filtered against the thread's last applied state (one 8-byte comparison), then turned
// into rasterizer, blend and depth-stencil state objects. The rasterizer state is rebuilt on
// every apply that passes the filter; blend and depth-stencil only when their bits changed or
// the thread's state is invalid.

#include "engine/scene/render/tRenderState.hpp"
#include "platform/gfx/D3d11.hpp"

namespace Ekr
{
class tDevice;
}

namespace Ekr::Gfx::RenderStateApply
{
// The state adapted to the pass (tRenderState::fAdaptedForPass), then applied.
void fApplyForPass(tDevice& device, const tRenderState& state, u32 passKind, u32 fillOverride);
// Nothing when the thread's state is valid and equal; else the states are built and bound and
// the state becomes the thread's last one.
void fApply(tDevice& device, const tRenderState& state, u32 passKind);
// Builds and binds the states against the thread's last one.
void fApplyToPipeline(tDevice& device, const tRenderState& state, u32 passKind);
// Writes to all eight targets on or off, keeping the rest of the bound blend state.
void fSetColorWriteMask(tDevice& device, bool enable);

// The descriptions a state becomes ("Renderer_Settings_DepthBiasStep" and
// "Renderer_Shadows_FlipFaces" read now).
Platform::D3d11::tRasterizerDesc fRasterizerDesc(const tRenderState& state, u32 passKind);
Platform::D3d11::tBlendDesc fBlendDesc(const tRenderState& state);
Platform::D3d11::tDepthStencilDesc fDepthStencilDesc(const tRenderState& state);
// The device factors of an engine blend-factor code (0-11; others are one), for colour and
// for alpha.
u32 fColorFactor(u8 code) noexcept;
u32 fAlphaFactor(u8 code) noexcept;
} // namespace Ekr::Gfx::RenderStateApply
