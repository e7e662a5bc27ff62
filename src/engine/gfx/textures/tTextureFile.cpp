/*
 * Brings texture files from their loaded bytes to textures on the device. A static registrar
 * announces the record class, the file type and the resolver that texture references use. A loaded
 * file has its header checked first; then its runtime object, holding the device texture and the
 * view handed to references, is made, and its pixels are uploaded at once or, under the explicit
 * loader, read in passes, each started by the completion of the last. The state kept in each mip
 * tells the passes where to go on. Unloading destroys the runtime and resets those states.
 */
#include "engine/gfx/textures/tTextureFile.hpp"

#include "engine/base/alloc/tAllocStamp.hpp"
#include "engine/base/text/StringUtil.hpp"
#include "engine/gfx/device/tDevice.hpp"
#include "engine/gfx/textures/TextureAccess.hpp"
#include "engine/gfx/textures/TextureFormats.hpp"
#include "engine/gfx/textures/TextureHandles.hpp"
#include "engine/resource/depot/LoadFailureReport.hpp"
#include "engine/resource/depot/tExplicitResourceLoader.hpp"
#include "engine/resource/depot/tLoadInPlaceResourceBuffer.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/resource/depot/tStandardResourceLoader.hpp"
#include "engine/resource/lip/tLoadInPlaceResourceType.hpp"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <mutex>

namespace Ekr::Gfx
{
namespace
{
// Relaxed access is enough: the number stands alone and publishes no other data. fTextureFileView
// reads it on each call, so a change shows the next time a view is asked for.
std::atomic<u32> gTextureDetail{0};

// Formats a texture file may hold: the ones with a row pitch.
bool fIsFileFormat(u32 format) noexcept
{
    // The format byte comes from the file, so it is tested here before a pitch is worked out from
    // it: 4, 6 and everything from 10 up are refused.
    return format <= 9 && format != 4 && format != 6;
}

// The kinds, usages and default formats of the suffix letters.
struct tSuffix
{
    char mLetter;
    u8 mType;
    u8 mUsage;
    u8 mFormat;
};
// Searched by lower-case letter, and no letter appears twice. 'n', for example, stands for type 0,
// usage 4 and format 3; 'r' is the only row of type 1.
constexpr tSuffix cSuffixes[] = {{'d', 0, 0, 1}, {'s', 0, 1, 1}, {'i', 0, 2, 1}, {'g', 0, 3, 1},
                                 {'n', 0, 4, 3}, {'o', 0, 5, 5}, {'r', 1, 6, 1}, {'t', 0, 7, 0},
                                 {'f', 0, 8, 5}, {'x', 0, 9, 0}, {'h', 0, 10, 5}};

// The format names of the settings text.
struct tFormatName
{
    std::string_view mName;
    u32 mFormat;
};
// Each number here also passes fIsFileFormat; a name added with a format that does not would give
// settings no texture file can follow.
constexpr tFormatName cFormatNames[] = {{"8888", 0}, {"dxt1", 1}, {"dxt3", 2}, {"dxt5", 3},
                                        {"a8", 5},   {"4444", 7}, {"88", 8},   {"1616", 9}};

// Names compare as whole words, without regard to case.
bool fEqualNoCase(std::string_view a, std::string_view b) noexcept
{
    // The sizes are compared first, so "dxt" does not match "dxt1". The copies give the C-string
    // comparison the terminating zero that a view may lack.
    return a.size() == b.size() && StringUtil::fCompareNoCaseN(std::string(a).c_str(), std::string(b).c_str(),
                                                               static_cast<u32>(a.size())) == 0;
}

tTextureFileRuntime* fRuntime(const lip::tTextureFile& file) noexcept
{
    // Null before fOnTextureFileLoaded has made the runtime, so callers test it. The runtime can
    // be changed even through a const file, which fTextureFileView makes use of.
    return file.mPlatformHandle.fGet();
}

// Bytes of one mip of the file's texture.
u64 fExpectedMipBytes(const lip::tTextureFile& file, u32 level) noexcept
{
    return fTextureMipBytes(file.mFormat, file.mWidth, file.mHeight, level);
}

void fUploadMip(tTextureFileRuntime& runtime, const lip::tTextureFile& file, u32 image, u32 level,
                const u8* data, u32 bytes)
{
    // Without a device or a texture the upload is skipped silently and the caller still marks the
    // mip resident: that state means no work is left, not that the pixels are on the device.
    if (runtime.mHandle && runtime.mDevice)
    {
        fUploadLevel(*runtime.mDevice, *runtime.mHandle, file.mFormat, image, level, data, bytes);
    }
}

// One streaming pass: uploads the mips whose reads have arrived and issues further reads until
// the budget is spent; the loader calls back when the reads issued here are in.
void fStreamPass(lip::tTextureFile& file, tResource& resource, tExplicitResourceLoader& loader);

void fOnTextureReadsDone(void* user, tResource& resource)
{
    // The user pointer is the file that fStreamPass gave to the loader. The loader's class is
    // asked for again here, and a resource with no loader, or one of another class, ends the
    // streaming quietly.
    const tResourceLoader* loader = resource.fLoader();
    auto* file = static_cast<lip::tTextureFile*>(user);
    if (loader == nullptr || file == nullptr)
    {
        return;
    }
    if (const tResourceLoader* explicitLoader = loader->fIsA(tExplicitResourceLoader::fClassId()))
    {
        fStreamPass(*file, resource,
                    *const_cast<tExplicitResourceLoader*>(
                        static_cast<const tExplicitResourceLoader*>(explicitLoader)));
    }
}

void fStreamPass(lip::tTextureFile& file, tResource& resource, tExplicitResourceLoader& loader)
{
    // A mip goes from not loaded to read issued to resident. A pass takes every issued read as
    // arrived, so it may run only at the start or once all reads of the last pass are in. With a
    // budget of 2 and five mips, pass 1 issues 0 and 1, pass 2 uploads them and issues 2 and 3,
    // pass 3 uploads those and issues 4, and pass 4 uploads 4 and issues nothing.
    tTextureFileRuntime* runtime = fRuntime(file);
    if (runtime == nullptr)
    {
        return;
    }
    // Set before the first read is issued, so the loader knows whom to call however soon the reads
    // finish.
    loader.fSetCompletion(&file, &fOnTextureReadsDone);
    if (!runtime->mStaging)
    {
        // Kept in the runtime and not on the stack, as the reads write into these buffers after
        // this function has returned.
        runtime->mStaging = new tTextureStagingData(file.mImages.fCount());
    }
    u32 budget = cTextureReadBudget;
    for (u32 i = 0; i < file.mImages.fCount(); ++i)
    {
        const lip::Array<lip::tTextureSurfacePointer>& mips = file.mImages[i].mMipMapBuffers;
        for (u32 j = 0; j < mips.fCount(); ++j)
        {
            lip::tTextureSurfacePointer& mip = mips[j];
            if (mip.mState == lip::cSurfaceReadIssued)
            {
                if (runtime->mHandle && runtime->mDevice)
                {
                    runtime->mStaging->fUploadStaged(*runtime->mDevice, *runtime->mHandle, file.mFormat, i,
                                                     j);
                }
                // Freed whether or not there was a device to upload to, so that at most one budget
                // of buffers is held between passes.
                runtime->mStaging->fFree(i, j);
                mip.mState = lip::cSurfaceResident;
            }
            else if (mip.mState == lip::cSurfaceNotLoaded && mip.mBufferSize == 0)
            {
                // fCheckTextureFile lets mips of size 0 through below the top one; they have
                // nothing to read and cost no budget.
                mip.mState = lip::cSurfaceResident;
            }
            else if (mip.mState == lip::cSurfaceNotLoaded)
            {
                u8* staging = runtime->mStaging->fStagingBuffer(i, j, mips.fCount(), mip.mBufferSize);
                if (staging == nullptr)
                {
                    // With no buffer to read into, the mip is passed over for good: marked
                    // resident, it is not tried again by later passes.
                    mip.mState = lip::cSurfaceResident;
                    continue;
                }
                // The mip's offset counts from the start of the texture file, so the read's own
                // base offset is added to reach its place in what the loader opened.
                tAsyncFilePtr read = loader.fIssueRead();
                read->fRead({staging, mip.mBufferSize, 0, mip.mBufferSize,
                             read->fBaseOffset() + mip.mBufferOffset, 0},
                            resource.fLoadPriority());
                mip.mState = lip::cSurfaceReadIssued;
                if (--budget == 0)
                {
                    // Stopping here misses no arrived mip: the walk has the same order in each
                    // pass, so issued mips lie ahead of those not yet loaded.
                    return;
                }
            }
        }
    }
}

bool fFinishTextureLoad(lip::tLoadInPlaceFileBase& base, tResource* owner)
{
    auto* file = lip::cast<lip::tTextureFile>(&base.base);
    const tLoadInPlaceResourceBuffer* buffer = owner != nullptr ? owner->fBuffer() : nullptr;
    if (file == nullptr)
    {
        return false;
    }
    // With no buffer the size is 0, which fCheckTextureFile refuses, as no header fits in 0 bytes.
    return fOnTextureFileLoaded(*file, owner, buffer != nullptr ? buffer->fSize() : 0);
}

void fUnloadTextureFile(lip::tLoadInPlaceFileBase& base, tResource*)
{
    if (auto* file = lip::cast<lip::tTextureFile>(&base.base))
    {
        fOnFileUnloaded(*file);
    }
}

// Stands above the registrar because objects of one source file are initialised in order: the
// hooks are filled in before their address is handed out.
const tLoadInPlaceFileOps cTextureFileOps = []
{
    tLoadInPlaceFileOps ops;
    ops.mFinishLoad = &fFinishTextureLoad;
    ops.mOnFileUnload = &fUnloadTextureFile;
    return ops;
}();

const tTextureFile* fResolveTexture(const tResource& resource)
{
    const auto* file = resource.fFileAs<lip::tTextureFile>(Rtti::FixedId::tTextureFile);
    // Null both when the resource holds no texture file and when the file has no runtime yet, so a
    // reference sees no difference between the two.
    return file != nullptr ? fTextureFileView(*file) : nullptr;
}

void fRegisterTextureFileRecords()
{
    Rtti::fRegisterRecordClass(Rtti::FixedId::tTextureFile,
                               fFileRecordClass<lip::tTextureFile>(&cTextureFileOps));
    tLoadInPlaceFileType type;
    type.mFileType = Rtti::FixedId::tTextureFile;
    // The lowest and highest version are the same, so files of exactly one version are taken.
    type.mMinVersion = lip::cTextureFileVersion;
    type.mMaxVersion = lip::cTextureFileVersion;
    type.mRoot = &Rtti::fDescriptorOf<lip::tTextureFile>;
    fRegisterLoadInPlaceResourceType(Rtti::FixedId::tTextureFile, type);
    tTextureReference::fSetTextureFileResolver(&fResolveTexture);
}

struct tTextureFileRegistrar
{
    // Runs during static initialisation, before main. Calling the function again later is
    // harmless, as the records are registered only once.
    tTextureFileRegistrar() noexcept { fRegisterTextureFileClasses(); }
} const cTextureFileRegistrar;
} // namespace

void fRegisterTextureFileClasses() noexcept
{
    // A once_flag is initialised at compile time, so it is ready even when the registrar calls in
    // during static initialisation.
    static std::once_flag once;
    std::call_once(once, &fRegisterTextureFileRecords);
    // The references' resolver is put back each time: a test may have replaced it.
    tTextureReference::fSetTextureFileResolver(&fResolveTexture);
}

u32 fMipDropLimit(u32 width, u32 height) noexcept
{
    u32 limit = 0;
    // Both sides must exceed 512: 2048 x 1024 is halved once to 1024 x 512 and stops at 1, 4096 x
    // 4096 gives 3, and 4096 x 256 gives 0.
    while (width > 512 && height > 512)
    {
        width /= 2;
        height /= 2;
        ++limit;
    }
    return limit;
}

f32 fMipLodBias(const lip::tTextureFile& file, u32 textureDetail) noexcept
{
    if (file.mSemantic == lip::cTextureSemanticLookup || file.mSemantic == lip::cTextureSemanticClamped)
    {
        return 0.f;
    }
    // The setting asks for levels to drop and the size limits them: a detail of 2 on a 2048 x 1024
    // texture gives min(2, 1) = 1. The two semantics above keep their top level at any setting.
    return static_cast<f32>(std::min(textureDetail, fMipDropLimit(file.mWidth, file.mHeight)));
}

void fSetTextureDetail(u32 levels) noexcept
{
    gTextureDetail.store(levels, std::memory_order_relaxed);
}

u32 fTextureDetail() noexcept
{
    return gTextureDetail.load(std::memory_order_relaxed);
}

bool fTextureSuffixDefaults(char letter, u32& outType, u32& outUsage, u32& outFormat) noexcept
{
    // The cast to unsigned char matters: tolower is undefined for the negative values a plain char
    // can hold. The outputs stay untouched when no letter matches, which fTextureSettingsFromPath
    // relies on.
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    for (const tSuffix& suffix : cSuffixes)
    {
        if (suffix.mLetter == lower)
        {
            outType = suffix.mType;
            outUsage = suffix.mUsage;
            outFormat = suffix.mFormat;
            return true;
        }
    }
    return false;
}

bool fTextureSettingsFromPath(std::string_view path, std::string_view settings, u32& outType, u32& outUsage,
                              u32& outFormat)
{
    // These values remain if the path has no usable suffix. With one, the suffix's defaults are
    // returned, and true only if the settings also name a known format. For "a\wall_n.tga" and the
    // line "wall_n.tga = dxt1", 'n' gives type 0, usage 4 and format 3, then the line changes the
    // format to 1.
    outType = lip::cTextureTypeNone;
    outUsage = lip::cTextureSemanticNone;
    outFormat = 0x402;
    const std::size_t slash = path.rfind('\\');
    if (slash == std::string_view::npos)
    {
        return false;
    }
    const std::string_view name = path.substr(slash + 1);
    const std::size_t underscore = name.rfind('_');
    // The last underscore must be followed by one letter and then a dot. The size test comes
    // first, so that neither index runs past the name.
    if (underscore == std::string_view::npos || underscore + 2 >= name.size() ||
        name[underscore + 2] != '.' || !std::isalpha(static_cast<unsigned char>(name[underscore + 1])))
    {
        return false;
    }
    u32 format = 0;
    if (!fTextureSuffixDefaults(name[underscore + 1], outType, outUsage, format))
    {
        return false;
    }
    // Stored before the settings are searched, so each false return below still leaves the
    // suffix's format.
    outFormat = format;
    const std::string text(settings);
    const char* found = StringUtil::fFindNoCase(text.c_str(), std::string(name).c_str());
    if (found == nullptr)
    {
        return false;
    }
    // The position found in the copy holds for the view too, as both have the same characters.
    const std::size_t at = static_cast<std::size_t>(found - text.c_str());
    std::string_view line = settings.substr(at + name.size());
    line = line.substr(0, line.find('\n'));
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos)
    {
        return false;
    }
    std::string_view word = line.substr(equals + 1);
    while (!word.empty() && (word.front() == ' ' || word.front() == '\t'))
    {
        word.remove_prefix(1);
    }
    // Ending the word at '\r' as well keeps files with Windows line ends working. With no blank
    // after the word the search gives npos, which min turns into its full size.
    word = word.substr(0, std::min(word.find_first_of(" \t\r"), word.size()));
    for (const tFormatName& candidate : cFormatNames)
    {
        if (fEqualNoCase(word, candidate.mName))
        {
            outFormat = candidate.mFormat;
            return true;
        }
    }
    return false;
}

u64 fTextureMipBytes(u32 format, u32 width, u32 height, u32 level) noexcept
{
    // Shifting a 32-bit side by 32 or more is undefined, hence the limit on the level.
    if (!fIsFileFormat(format) || level >= 32)
    {
        return 0;
    }
    const u32 w = std::max(width >> level, 1u);
    const u32 h = std::max(height >> level, 1u);
    // Block formats store rows of 4 x 4 blocks, with a started block counted whole: a height of 6
    // is 3 at level 1, and (3 + 3) / 4 = 1 row. The product is taken in 64 bits, so large sides do
    // not wrap.
    const u32 rows = fIsBlockCompressedFormat(format) ? (h + 3) / 4 : h;
    return static_cast<u64>(fRowPitch(w, format)) * rows;
}

bool fCheckTextureFile(const lip::tTextureFile& file, u64 headerBytes, u64 fileBytes,
                       const char** why) noexcept
{
    // The reasons are string literals, so the pointer handed out stays valid after the return.
    const auto refuse = [why](const char* reason)
    {
        if (why != nullptr)
        {
            *why = reason;
        }
        return false;
    };
    // The later steps lean on this one: a mip count of at least 1 and a format with a pitch, and a
    // header no larger than the file, without which the subtraction at the end would wrap. For a
    // streamed file headerBytes is what is in memory and fileBytes the whole file.
    if (file.mType > lip::cTextureTypeCube || file.mSemantic >= lip::cTextureSemanticCount ||
        !fIsFileFormat(file.mFormat) || file.mWidth == 0 || file.mHeight == 0 || file.mMipMapCount == 0 ||
        file.mHeaderSize < sizeof(lip::tTextureFile) || file.mHeaderSize > headerBytes ||
        file.mHeaderSize > fileBytes)
    {
        return refuse("its header is broken");
    }
    // No more mips than halvings of the larger side.
    u32 levels = 1;
    // A side of 5 goes 5, 2, 1, so a 5 x 3 texture may have three mips: 5 x 3, 2 x 1 and 1 x 1.
    for (u32 side = std::max<u32>(file.mWidth, file.mHeight); side > 1; side /= 2)
    {
        ++levels;
    }
    if (file.mMipMapCount > levels)
    {
        return refuse("it has more mips than its sides halve");
    }
    const u32 images = file.mImages.fCount();
    const bool renderTarget = file.mSemantic == lip::cTextureSemanticRenderTarget;
    // An atlas is 2D with 1 to 2048 images; otherwise a cube has six and other types one. A render
    // target that is no atlas may list any number, and its slices are then counted from its type.
    if (file.mIsAtlas != 0 ? (images == 0 || images > 2048 || file.mType != lip::cTextureType2d)
                           : (images != (file.mType == lip::cTextureTypeCube ? 6u : 1u) && !renderTarget))
    {
        return refuse("its image count does not fit its kind");
    }
    if (renderTarget)
    {
        // A render target brings no pixels that could hold its size to the file.
        const u64 slices = file.mIsAtlas != 0 ? images : file.mType == lip::cTextureTypeCube ? 6u : 1u;
        if (fExpectedMipBytes(file, 0) * slices > cMaxRenderTargetFileBytes)
        {
            return refuse("it is a render target larger than 64 MB");
        }
    }
    // Every mip lies in the file past the header, and all of them together take no more than
    // the file's pixel bytes: mips that share bytes cannot make a small file a large texture.
    u64 pixelBytes = 0;
    for (u32 i = 0; i < images; ++i)
    {
        const lip::Array<lip::tTextureSurfacePointer>& mips = file.mImages[i].mMipMapBuffers;
        // Equal counts also guarantee that mips[0] below exists, as the header's mip count is not
        // 0. A render target may leave its lists short or empty, but mips it does list are still
        // checked.
        if (mips.fCount() != file.mMipMapCount && !renderTarget)
        {
            return refuse("a mip list does not match the mip count");
        }
        // Mips of size 0 are skipped, but the top mip of each image holds most of the texture's
        // bytes: without it the header's size is held to nothing the file brings.
        if (!renderTarget && mips[0].mBufferSize == 0)
        {
            return refuse("an image has no pixels for its top mip");
        }
        for (u32 j = 0; j < mips.fCount(); ++j)
        {
            const lip::tTextureSurfacePointer& mip = mips[j];
            if (mip.mBufferSize == 0)
            {
                continue;
            }
            if (mip.mBufferSize != fExpectedMipBytes(file, j))
            {
                return refuse("a mip's size does not match the texture's");
            }
            // Widened before adding: in 32 bits an offset of 0xFFFFFFF0 and a size of 0x20 would
            // wrap to 0x10 and seem to lie inside the file.
            const u64 end = static_cast<u64>(mip.mBufferOffset) + mip.mBufferSize;
            if (mip.mBufferOffset < file.mHeaderSize || end > fileBytes)
            {
                return refuse("a mip lies outside the file");
            }
            pixelBytes += mip.mBufferSize;
        }
    }
    // Two mips that both point at the same 1000 bytes add up to 2000, and are refused in a file
    // with 1000 bytes past its header.
    if (pixelBytes > fileBytes - file.mHeaderSize)
    {
        return refuse("its mips add up to more bytes than the file holds");
    }
    return true;
}

f32 fBytesToKilobytes(u64 bytes) noexcept
{
    return static_cast<f32>(bytes) / 1024.f;
}

u64 fStatsLine(const lip::tTextureFile& file, std::string& out)
{
    u64 video = 0;
    for (u32 i = 0; i < file.mImages.fCount(); ++i)
    {
        for (const lip::tTextureSurfacePointer& mip : file.mImages[i].mMipMapBuffers)
        {
            // Adds up the sizes the file lists, not what the device allocated. A header of 1024
            // bytes with 3072 bytes of mips prints 0.00 MB, 1.00 KB and 3.00 / 3.00 KB, and 3072
            // is returned.
            video += mip.mBufferSize;
        }
    }
    const u64 main = file.mHeaderSize;
    const f64 kilobytes = static_cast<f64>(fBytesToKilobytes(video));
    char line[160];
    std::snprintf(line, sizeof(line), "Total - %.2f MB Main - %.2f KB Vid - %.2f / %.2f KB",
                  static_cast<f64>(static_cast<f32>(main + video) / 1048576.f),
                  static_cast<f64>(fBytesToKilobytes(main)), kilobytes, kilobytes);
    out = line;
    return video;
}

tTexturePlatformHandle* fTextureFileHandle(const lip::tTextureFile& file) noexcept
{
    const tTextureFileRuntime* runtime = fRuntime(file);
    // The pointer is borrowed: the runtime keeps the reference, and fOnFileUnloaded destroys the
    // runtime.
    return runtime != nullptr ? runtime->mHandle.fGetRawPtr() : nullptr;
}

const tTextureFile* fTextureFileView(const lip::tTextureFile& file) noexcept
{
    tTextureFileRuntime* runtime = fRuntime(file);
    if (runtime == nullptr)
    {
        return nullptr;
    }
    // The bias follows the screen's current detail setting.
    runtime->mView.mSamplerValue = fMipLodBias(file, fTextureDetail());
    // Points into the runtime, so all callers share one view, and it must not be kept past the
    // file's unloading.
    return &runtime->mView;
}

bool fOnTextureFileLoaded(lip::tTextureFile& file, tResource* resource, u64 loadedBytes)
{
    const tResourceLoader* loader = resource != nullptr ? resource->fLoader() : nullptr;
    const tResourceLoader* streaming =
        loader != nullptr ? loader->fIsA(tExplicitResourceLoader::fClassId()) : nullptr;
    // A loader that is neither explicit nor standard makes the texture but uploads nothing here,
    // and its mips keep their states. No loader at all counts as a whole file in memory.
    const bool whole = loader == nullptr || loader->fIsA(tStandardResourceLoader::fClassId()) != nullptr;
    // A streamed file's mips are read later from the file itself, whose size the loader knows.
    const u64 fileBytes = streaming != nullptr
                              ? static_cast<const tExplicitResourceLoader*>(streaming)->fDataSize()
                              : loadedBytes;
    const char* why = nullptr;
    // Comes before anything is made, because the texture's size and the upload addresses below are
    // taken from the header as they stand.
    if (!fCheckTextureFile(file, loadedBytes, fileBytes, &why))
    {
        fWarnRefusedFile(resource, "texture", why);
        return false;
    }
    tTextureFileRuntime* runtime = fRuntime(file);
    if (runtime == nullptr)
    {
        runtime = file.mPlatformHandle.fCreate();
        if (runtime == nullptr)
        {
            return false;
        }
    }
    // A file that already has its texture keeps it, and goes straight on to its pixels.
    if (!runtime->mHandle)
    {
        // With no device the load still succeeds: the view is filled in around a null handle and
        // the uploads are skipped.
        runtime->mDevice = tDevice::fInstance();
        if (runtime->mDevice)
        {
            // What the device allocates for the texture is accounted to the resource.
            const tScopedAllocStamp stamp(
                tAllocStamp("", "src/engine/gfx/textures/tTextureFile.cpp", __LINE__, "TextureVram", 0,
                            resource != nullptr ? resource->fGetPath().fCStr() : nullptr));
            runtime->mHandle = fCreateTexture2D(
                *runtime->mDevice, file.mWidth, file.mHeight, file.mMipMapCount, file.mSemantic, file.mFormat,
                file.mType == lip::cTextureTypeCube, cTextureBindSampled, cTextureUsageDefault,
                file.mIsAtlas != 0 ? file.mImages.fCount() : 0);
        }
        tTextureFile& view = runtime->mView;
        view.mPlatformHandle = runtime->mHandle.fGetRawPtr();
        const bool lookup = file.mSemantic == lip::cTextureSemanticLookup;
        view.mFilterMode = lookup ? 2 : 0;
        view.mAddressMode =
            lookup || file.mSemantic == lip::cTextureSemanticClamped ? cAddressModeClamp : cAddressModeWrap;
        view.mSubTexCountX = file.mSubTexCountX;
        view.mSubTexCountY = file.mSubTexCountY;
        view.mSubTexWidth = file.mSubTexWidth;
        view.mSubTexHeight = file.mSubTexHeight;
    }
    if (file.mSemantic == lip::cTextureSemanticRenderTarget)
    {
        return true;
    }
    if (streaming != nullptr && resource != nullptr)
    {
        // Only the first pass runs here, so true is returned while mips may still be on their way;
        // the loader's completion callback does the rest.
        fStreamPass(
            file, *resource,
            *const_cast<tExplicitResourceLoader*>(static_cast<const tExplicitResourceLoader*>(streaming)));
        return true;
    }
    if (!whole)
    {
        return true;
    }
    // Mip offsets count from the file record itself. The check above held each one to loadedBytes,
    // which for a whole file is also the file size, so the uploads stay inside the buffer.
    const u8* start = reinterpret_cast<const u8*>(&file);
    for (u32 i = 0; i < file.mImages.fCount(); ++i)
    {
        const lip::Array<lip::tTextureSurfacePointer>& mips = file.mImages[i].mMipMapBuffers;
        for (u32 j = 0; j < mips.fCount(); ++j)
        {
            lip::tTextureSurfacePointer& mip = mips[j];
            if (mip.mBufferSize != 0)
            {
                fUploadMip(*runtime, file, i, j, start + mip.mBufferOffset, mip.mBufferSize);
            }
            mip.mState = lip::cSurfaceResident;
        }
    }
    return true;
}

void fOnFileUnloaded(lip::tTextureFile& file) noexcept
{
    // Takes the device texture reference, the view and any staging buffers along with the runtime.
    file.mPlatformHandle.fDestroy();
    for (u32 i = 0; i < file.mImages.fCount(); ++i)
    {
        for (lip::tTextureSurfacePointer& mip : file.mImages[i].mMipMapBuffers)
        {
            // The states live in the file's record, not in the runtime. Left as resident, they
            // would make a later stream pass skip every mip and leave the new texture without
            // pixels.
            mip.mState = lip::cSurfaceNotLoaded;
        }
    }
}
} // namespace Ekr::Gfx

namespace Ekr::Rtti
{
// Describes the record to the type system under its nested name. The state is marked as a runtime
// member, since loading and unloading set it; the offset and size come from the file. Both lists
// end with an empty entry.
template <>
const tClassDescriptor& tDescribe<lip::tTextureSurfacePointer>::fDescriptor()
{
    using T = lip::tTextureSurfacePointer;
    static constexpr tBaseDescriptor cBases[] = {{}};
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mBufferOffset, "u32"),
        EKR_RTTI_MEMBER(T, mBufferSize, "u32"),
        EKR_RTTI_MEMBER_AS(T, mState, "u32", tMemberKind::cRuntime),
        {}};
    return fBuildClassDescriptor<T>("tTextureFile::tSurfacePointer", tClassIdSource::fRunTime(), 0, cBases,
                                    cMembers);
}

template <>
const tClassDescriptor& tDescribe<lip::tTextureImage>::fDescriptor()
{
    using T = lip::tTextureImage;
    static constexpr tBaseDescriptor cBases[] = {{}};
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mMipMapBuffers, "tDynamicArray<tSurfacePointer>"), {}};
    return fBuildClassDescriptor<T>("tTextureFile::tImage", tClassIdSource::fRunTime(), 0, cBases, cMembers);
}

// Ties the C++ record to the fixed id under which it is registered above. The type strings spell
// out each member's width, so a change to the struct has to be made here too, padding included.
template <>
const tClassDescriptor& tDescribe<lip::tTextureFile>::fDescriptor()
{
    using T = lip::tTextureFile;
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(T, "tLoadInPlaceFileBase"), {}};
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mImages, "tDynamicArray<tImage>"),
        EKR_RTTI_MEMBER(T, mPlatformHandle, "tLoadInPlaceRuntimePtr<tTexturePlatformHandle>"),
        EKR_RTTI_MEMBER(T, mHeaderSize, "u32"),
        EKR_RTTI_MEMBER(T, mMipMapCount, "u16"),
        EKR_RTTI_MEMBER(T, mWidth, "u16"),
        EKR_RTTI_MEMBER(T, mHeight, "u16"),
        EKR_RTTI_MEMBER(T, mType, "tEnum<tType,u8>"),
        EKR_RTTI_MEMBER(T, mSemantic, "tEnum<tSemantic,u8>"),
        EKR_RTTI_MEMBER(T, mFormat, "tEnum<tFormat,u8>"),
        EKR_RTTI_MEMBER(T, mIsAtlas, "u8"),
        EKR_RTTI_MEMBER(T, mSubTexWidth, "u16"),
        EKR_RTTI_MEMBER(T, mSubTexHeight, "u16"),
        EKR_RTTI_MEMBER(T, mSubTexCountX, "u16"),
        EKR_RTTI_MEMBER(T, mSubTexCountY, "u16"),
        EKR_RTTI_MEMBER(T, _pad0, "u16"),
        {}};
    return fBuildClassDescriptor<T>("tTextureFile", tClassIdSource::fFixed(FixedId::tTextureFile), 1, cBases,
                                    cMembers);
}
} // namespace Ekr::Rtti
