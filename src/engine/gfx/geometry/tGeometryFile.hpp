#pragma once

// The geometry resource: a compiled geometry file's vertex and index buffers become device
// buffers when it has loaded, made at once from the file in memory or streamed straight into
// locked buffers (at most 10 reads in flight, vertex buffers first), and are destroyed when it
// unloads. Meshes ask it for vertex buffers, for the index buffer and window of a level of
// detail, and for raw vertex data.
//
// Geometry files are outside input: every buffer's byte range, its size against its element
// count and format, every index against the largest index its format states, and every level
// of detail window against its index list are checked before anything reaches the device.

#include "engine/gfx/geometry/GeometryFileRecords.hpp"
#include "engine/gfx/textures/tTextureFile.hpp"

#include <string>

namespace Ekr
{
class tResource;
} // namespace Ekr

namespace Ekr::Gfx
{
class tGeometryBufferVRam;
class tIndexBufferVRam;

// Buffer reads one streaming pass may issue.
inline constexpr u32 cGeometryReadBudget = 10;

// Registers the geometry file class and its load hooks; once.
void fRegisterGeometryFileClasses() noexcept;

// The checks of a loaded header: formats, sizes, ranges inside `availableBytes` (the whole
// file) or past the header (a streamed file), levels of detail.
bool fCheckGeometryFile(const lip::tGeometryFile& file, u64 availableBytes, bool wholeFile) noexcept;

// The load hook proper, called again by the streaming loader when its reads are in.
bool fOnGeometryFileLoaded(lip::tGeometryFile& file, tResource* resource, u64 loadedBytes);
// Destroys every device buffer (vertex buffers first) and marks every buffer not loaded.
void fOnFileUnloaded(lip::tGeometryFile& file) noexcept;

// Counts one request and returns the buffer; null for an index out of range or before load.
tGeometryBufferVRam* fVertexBuffer(lip::tGeometryFile& file, u32 index) noexcept;
// The window of group `group` at detail x in [0, 1] (0 the first window of level 0, 1 the last
// window of the last level, the windows of all levels one sequence) and its index buffer; null
// for a group out of range.
tIndexBufferVRam* fIndexBufferForLod(lip::tGeometryFile& file, u32 group, f32 detail,
                                     lip::tIndexWindow& outWindow) noexcept;
// The buffer's bytes inside the loaded file; null when out of range or not in memory.
const u8* fVertexData(const lip::tGeometryFile& file, u32 index, u64 loadedBytes) noexcept;
// The statistics line ("Total - ... MB Main - ... KB Vid - ... ") and the total bytes.
u64 fMemoryStats(const lip::tGeometryFile& file, std::string& out);
// Index bytes of every level but the last of each group.
u64 fLodIndexBytes(const lip::tGeometryFile& file) noexcept;
} // namespace Ekr::Gfx
