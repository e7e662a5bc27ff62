#include "ScriptFileImage.hpp"

#include "engine/resource/lip/tPinList.hpp"
#include "engine/resource/lip/tScriptFile.hpp"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace SqRun
{
ImageKind readScriptFileImage(const std::string& bytes, std::string& code, std::string& message)
{
    using namespace Ekr;
    if (bytes.size() < sizeof(lip::tBinaryFileBase) ||
        std::memcmp(bytes.data() + offsetof(lip::tBinaryFileBase, mSignature), lip::cSignature,
                    sizeof(lip::cSignature)) != 0)
        return ImageKind::None;
    // The loader works on a 16-byte aligned block of exactly the file's size.
    const std::size_t room = (bytes.size() + 15) / 16 * 16;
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
    const std::size_t size = begin == nullptr ? 0 : file.mByteCode.fCount();
    code.assign(begin, size);
    // Text ends at its zero byte.
    if ((file.mFlags & lip::tScriptFile::cFlagByteCode) == 0)
        code = std::string(code.c_str());
    fUnloadInPlaceFile(file.base, pins);
    return ImageKind::Code;
}
} // namespace SqRun
