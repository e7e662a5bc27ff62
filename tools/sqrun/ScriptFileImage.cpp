/*
 * Gets the code out of a script-file image by running the engine's in-place loader on a private
 * copy of the bytes. The signature check first separates other input from images, then the loader
 * accepts or refuses the copy, and only an accepted file has its code copied out before it is
 * unloaded.
 */
#include "ScriptFileImage.hpp"

#include "ImageSignature.hpp"
#include "engine/resource/lip/tPinList.hpp"
#include "engine/resource/lip/tScriptFile.hpp"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace SqRun
{
namespace
{
// Evaluated at compile time, so a signature that differs from the engine's in a byte or in length
// stops the build.
constexpr bool sameSignature()
{
    for (std::size_t i = 0; i < sizeof cImageSignature; ++i)
    {
        if (cImageSignature[i] != Ekr::lip::cSignature[i])
            return false;
    }
    return sizeof cImageSignature == sizeof Ekr::lip::cSignature;
}
static_assert(sameSignature() && cImageSignatureOffset == offsetof(Ekr::lip::tBinaryFileBase, mSignature),
              "sqrun must know the engine's image signature");
} // namespace

ImageKind readScriptFileImage(const std::string& bytes, std::string& code, std::string& message)
{
    using namespace Ekr;
    // Other input is no error: code and message stay untouched.
    if (!hasImageSignature(bytes))
        return ImageKind::None;
    // The signature needs just 12 bytes, so a cut-off file can pass that check and still lack a
    // full header.
    if (bytes.size() < sizeof(lip::tBinaryFileBase))
    {
        message = "not a script file: shorter than its header";
        return ImageKind::Refused;
    }
    // The loader works on a 16-byte aligned block of exactly the file's size.
    const std::size_t room = (bytes.size() + 15) / 16 * 16;
    // aligned_alloc wants a size that is a multiple of the alignment, hence the rounding: 100
    // bytes get a block of 112. The loader is still told the real size.
    std::unique_ptr<u8, decltype(&std::free)> block(static_cast<u8*>(std::aligned_alloc(16, room)),
                                                    &std::free);
    if (!block)
    {
        message = "out of memory";
        return ImageKind::Refused;
    }
    std::memcpy(block.get(), bytes.data(), bytes.size());
    tPinList pins;
    const lip::tLoadResult result = fLoadInPlaceFile(block.get(), bytes.size(), lip::cScriptFileType, pins);
    if (result != lip::tLoadResult::cOk)
    {
        message = std::string("not a script file: ") + lip::fLoadResultName(result);
        return ImageKind::Refused;
    }
    auto& file = *reinterpret_cast<lip::tScriptFile*>(block.get());
    const char* begin = reinterpret_cast<const char*>(file.mByteCode.fBegin());
    // A file without a code array gives empty code, and the result is still Code.
    const std::size_t size = begin == nullptr ? 0 : file.mByteCode.fCount();
    // The copy has to be made before the unload and before the block is freed, as begin points
    // into it.
    code.assign(begin, size);
    // Text ends at its zero byte.
    if ((file.mFlags & lip::tScriptFile::cFlagByteCode) == 0)
        code = std::string(code.c_str());
    fUnloadInPlaceFile(file.base, pins);
    return ImageKind::Code;
}
} // namespace SqRun
