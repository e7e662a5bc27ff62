#pragma once

// The recording back end of the device layer: a device whose contexts record every call, keep
// what is bound and work on the resources' CPU storage. See D3d11.hpp.

#include "platform/gfx/D3d11.hpp"

namespace Platform
{
namespace D3d11
{
// A recording device of the given feature level, with its immediate context.
tDevice* fCreateRecordingDevice(std::uint32_t level);
} // namespace D3d11
} // namespace Platform
