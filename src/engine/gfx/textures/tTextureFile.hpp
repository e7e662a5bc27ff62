#pragma once

// The texture resource: a compiled texture file becomes a device texture when it has loaded,
// filled at once from the file in memory or mip by mip through streamed reads (at most 15 in
// flight, largest mips first), and is released when the file unloads. Texture references and
// material constant blocks bind it with the sampler its usage implies.
//
// Texture files are outside input: the header, every image's mip list and every mip's byte
// range and size are checked against the texture's description and the loaded bytes before
// anything reaches the device; a file that fails a check fails its load.

#include "engine/base/core/tRefCounter.hpp"
#include "engine/gfx/textures/TextureFileRecords.hpp"
#include "engine/gfx/textures/tTextureStagingData.hpp"
#include "engine/scene/render/tTextureReference.hpp"

#include <string>
#include <string_view>

namespace Ekr
{
class tDevice;
class tResource;
class tExplicitResourceLoader;
} // namespace Ekr

namespace Ekr::Gfx
{
// The side object of a loaded texture file: the device texture, the view references read, and
// the staging buffers of mips being streamed.
class tTextureFileRuntime
{
public:
    tRefCounterPtr<tTexturePlatformHandle> mHandle;
    tTextureFile mView;
    tRefCounterPtr<tTextureStagingData> mStaging;
    tRefCounterPtr<tDevice> mDevice;
};

// Mip reads one streaming pass may issue.
inline constexpr u32 cTextureReadBudget = 15;

// Registers the texture file class and its load hooks (once) and installs the texture references'
// resolver (each call).
void fRegisterTextureFileClasses() noexcept;

// How many times both sides halve while both stay above 512.
u32 fMipDropLimit(u32 width, u32 height) noexcept;
// Top mips sampling skips: 0 for lookups (usages 3 and 8), else min(detail, drop limit).
f32 fMipLodBias(const lip::tTextureFile& file, u32 textureDetail) noexcept;
// The texture detail (mip levels to drop) the screen was made with; 0 until it says.
void fSetTextureDetail(u32 levels) noexcept;
u32 fTextureDetail() noexcept;

// Type, usage and format of a source image from its file name's suffix letter ("_d.png") and
// the settings text's line for the file ("foo_d.png = dxt5"). False when the name breaks the
// convention or no valid format line names it; type and usage are filled from the letter
// even then.
bool fTextureSettingsFromPath(std::string_view path, std::string_view settings, u32& outType, u32& outUsage,
                              u32& outFormat);
// The default kind, usage and format of a suffix letter (either case); false for others.
bool fTextureSuffixDefaults(char letter, u32& outType, u32& outUsage, u32& outFormat) noexcept;

// Bytes of mip `level` of a texture of the format; 0 for formats textures cannot hold.
u64 fTextureMipBytes(u32 format, u32 width, u32 height, u32 level) noexcept;
// The checks of a loaded header: kind, usage, format, sizes, mip lists, every mip's byte range
// past the header and inside the file's `fileBytes` (for a streamed file, whose pixels are read
// later, more than the `headerBytes` in memory), and the sizes held to the bytes: every image
// brings its top mip, and the mips together take no more than the file's pixel bytes. A
// render target, which brings no pixels, takes at most `cMaxRenderTargetFileBytes`. False with
// the reason in `why` (when given) for a file that fails one.
bool fCheckTextureFile(const lip::tTextureFile& file, u64 headerBytes, u64 fileBytes,
                       const char** why = nullptr) noexcept;
// The device bytes a render-target file may ask for: 4096 x 4096 pixels of four bytes.
inline constexpr u64 cMaxRenderTargetFileBytes = 64ull << 20;

// Bytes in kilobytes, as the memory statistics print them.
f32 fBytesToKilobytes(u64 bytes) noexcept;
// The memory line of a texture ("Total - 0.38 MB Main - 256.00 KB Vid - 128.00 / 128.00 KB"):
// main memory is the header kept, video memory every mip of every image; returns the latter.
u64 fStatsLine(const lip::tTextureFile& file, std::string& out);

// The device texture of a loaded file; null before its load hook ran or after the unload.
tTexturePlatformHandle* fTextureFileHandle(const lip::tTextureFile& file) noexcept;
// The view texture references read.
const tTextureFile* fTextureFileView(const lip::tTextureFile& file) noexcept;

// The load hook proper: makes the device texture and fills it by the resource's loader (whole
// file, streamed, or not at all); called again by the streaming loader when its reads are in.
bool fOnTextureFileLoaded(lip::tTextureFile& file, tResource* resource, u64 loadedBytes);
// Releases the device texture and marks every mip not loaded, so a reload starts afresh.
void fOnFileUnloaded(lip::tTextureFile& file) noexcept;
} // namespace Ekr::Gfx
