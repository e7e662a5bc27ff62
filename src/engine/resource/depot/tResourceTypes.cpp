#include "engine/resource/depot/tResourceTypes.hpp"

#include "engine/base/core/tNeverDestroyed.hpp"
#include "engine/rtti/tDescribe.hpp"

#include <atomic>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Ekr
{
namespace
{
// Rows of class id 0 are raw bytes.
constexpr tFileTypeRow cFileTypes[] = {
    {0x0D00A932, ".fxml", ".fxb"},
    {0xDD7F2370, ".", ".geob"},
    {0x26980D95, ".derml", ".derb"},
    {0x26980D95, ".", ".mtlb"},
    {0x84E879BE, ".png", ".pngb"},
    {0x84E879BE, ".tga", ".tgab"},
    {0x84E879BE, ".bmp", ".bmpb"},
    {0x84E879BE, ".dds", ".ddsb"},
    {0x84E879BE, ".tatml", ".tatb"},
    {0x84E879BE, ".", ".texb"},
    {0xB164C06C, ".fntml", ".fntb"},
    {0x08139E89, ".nut", ".nutb"},
    {0x08139E89, ".goaml", ".nutb"},
    {0xE3DDD58D, ".animap", ".animapb"},
    {0xD246627F, ".anipk", ".anib"},
    {0xCB91A25F, ".momap", ".momapb"},
    {0x2F5D3B8F, ".sklml", ".sklb"},
    {0xA687305F, ".tab", ".tabb"},
    {0xD5CB5860, ".locml", ".locb"},
    {0x54EEDB93, ".mshml", ".mshb"},
    {0x54EEDB93, ".ekrml", ".ekrb"},
    {0xF28E6F5E, ".sacml", ".sacb"},
    {0x806571E6, ".xml", ".xmlb"},
    {0x65FDEE83, ".swf", ".swfb"},
    {0x7CE467F5, ".ttf", ".ttfb"},
    {0, ".", ".ini"},
    {0, ".", ".tmp"},
    {0, ".", ".wem"},
    {0, ".", ".wav"},
    {0, ".", ".wmv"},
    {0, ".", ".bnk"},
    {0, ".", ".ogv"},
    {0, ".", ".bikb"},
    {0, ".", ".buildstamp"},
    {0, ".", ".log"},
    {0, ".", ".txt"},
    {0, ".", ".json"},
    {0, ".", ".nutb"},
    {0, ".", ".dat"},
    {0, ".", ".sfo"},
    {0, ".", ".trp"},
    {0, ".", ".jpg"},
};
static_assert(std::size(cFileTypes) == 42);

// Every row's compiled extension, then its source extension, in table order: an extension met
// again points at the later row.
const std::unordered_map<std::string_view, const tFileTypeRow*>& fExtensionMap()
{
    static tNeverDestroyed<std::unordered_map<std::string_view, const tFileTypeRow*>> map(
        []
        {
            std::unordered_map<std::string_view, const tFileTypeRow*> built;
            for (const tFileTypeRow& row : cFileTypes)
            {
                built[row.mCompiledExtension] = &row;
                built[row.mSourceExtension] = &row;
            }
            return built;
        }());
    return map.fGet();
}

// The extension of the path's file name from its last dot; the whole name without one.
std::string_view fExtensionOf(std::string_view path) noexcept
{
    const std::size_t slash = path.find_last_of("/\\");
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? name : name.substr(dot);
}

Rtti::tClassId fRowClassId(const tFileTypeRow& row) noexcept
{
    return row.mClassId != 0 ? row.mClassId : fRawFileClassId();
}

using tRegistry = std::unordered_map<Rtti::tClassId, tResourceTypeInfo>;

// The registry and its address each on cache lines of their own, the address set at the first
// use: every load and unload looks its type up, and a function's static and its guard may lie
// on a line that another thread writes all the time (the handle table's counts, next to them
// in memory).
struct alignas(64) tRegistryAddress
{
    std::atomic<tRegistry*> mRegistry{nullptr};
};
constinit tRegistryAddress gRegistryAddress;

struct alignas(64) tRegistryStorage
{
    tNeverDestroyed<tRegistry> mRegistry;
};

tRegistry& fRegistry()
{
    if (tRegistry* registry = gRegistryAddress.mRegistry.load(std::memory_order_acquire))
    {
        return *registry;
    }
    static tRegistryStorage storage;
    gRegistryAddress.mRegistry.store(&storage.mRegistry.fGet(), std::memory_order_release);
    return storage.mRegistry.fGet();
}

// The resource types of the engine's file classes, without hooks until their file code is
// registered; textures read their header first.
struct tStandardType
{
    Rtti::tClassId mClassId;
    u16 mFlags;
    u16 mSizeWordOffset;
};
constexpr tStandardType cStandardTypes[] = {
    {0xF28E6F5E, 2, 0}, {0xD5CB5860, 2, 0},   {0xA687305F, 2, 0}, {0x08139E89, 2, 0}, {0x2F5D3B8F, 2, 0},
    {0xD246627F, 2, 0}, {0x54EEDB93, 2, 0},   {0x65FDEE83, 2, 0}, {0x806571E6, 2, 0}, {0x7CE467F5, 2, 0},
    {0xCB91A25F, 2, 0}, {0xE3DDD58D, 2, 0},   {0x1B32C6E1, 2, 0}, {0xB164C06C, 2, 0}, {0xDD7F2370, 2, 0},
    {0x26980D95, 2, 0}, {0x84E879BE, 3, 108}, {0x0D00A932, 2, 0},
};

struct tRegisterStandardTypes
{
    tRegisterStandardTypes() noexcept
    {
        for (const tStandardType& type : cStandardTypes)
        {
            // Hooks registered before this runs (another file's start-up) are kept.
            const tResourceTypeInfo* before = fFindResourceType(type.mClassId);
            tResourceTypeInfo record = before != nullptr ? *before : tResourceTypeInfo();
            record.mFlags = type.mFlags;
            record.mSizeWordOffset = type.mSizeWordOffset;
            fRegisterResourceType(type.mClassId, record);
        }
    }
} const cRegisterStandardTypes;

// The path with its last `drop` characters replaced by `append`; the path itself when it has
// fewer than `minimum` characters or `condition` refuses its text.
template <typename tCondition>
tFilePathPtr fSwap(const tFilePathPtr& path, std::size_t minimum, tCondition&& condition, std::size_t drop,
                   const char* append) noexcept
{
    const std::string_view text = path.fView();
    if (text.size() < minimum || !condition(text))
    {
        return path;
    }
    std::string built(text.substr(0, text.size() - drop));
    built += append;
    return tFilePathPtr(tFilePathPtr::cNoNormalize, built);
}
} // namespace

Rtti::tClassId fRawFileClassId() noexcept
{
    return Rtti::fDescriptorOf<void>().fClassId();
}

const tFileTypeRow* fFileTypeTable(u32& count) noexcept
{
    count = static_cast<u32>(std::size(cFileTypes));
    return cFileTypes;
}

tResourceId fResourceIdFromPath(const tFilePathPtr& path) noexcept
{
    if (path.fEmpty())
    {
        return {};
    }
    const std::string_view text = path.fView();
    const std::string_view extension = fExtensionOf(text);
    const auto found = fExtensionMap().find(extension);
    if (found == fExtensionMap().end())
    {
        return {};
    }
    std::string compiled(text.substr(0, text.size() - extension.size()));
    compiled += found->second->mCompiledExtension;
    return {fRowClassId(*found->second), tFilePathPtr(tFilePathPtr::cNoNormalize, compiled)};
}

tFilePathPtr fSourcePathFromPath(const tFilePathPtr& path) noexcept
{
    const std::string_view text = path.fView();
    const std::string_view extension = fExtensionOf(text);
    const auto found = fExtensionMap().find(extension);
    if (text.empty() || found == fExtensionMap().end() ||
        std::string_view(found->second->mSourceExtension).size() <= 1)
    {
        return {};
    }
    std::string source(text.substr(0, text.size() - extension.size()));
    source += found->second->mSourceExtension;
    return tFilePathPtr(tFilePathPtr::cNoNormalize, source);
}

tFilePathPtr fAddBinarySuffix(const tFilePathPtr& path) noexcept
{
    return fSwap(
        path, 1, [](std::string_view t) { return t.back() != 'b'; }, 0, "b");
}

tFilePathPtr fAddBinarySuffixAfterB(const tFilePathPtr& path) noexcept
{
    return fSwap(
        path, 2, [](std::string_view t) { return t.back() == 'b' && t[t.size() - 2] != 'b'; }, 0, "b");
}

tFilePathPtr fReplaceMlWithB(const tFilePathPtr& path) noexcept
{
    return fSwap(
        path, 3, [](std::string_view t) { return t.back() != 'b'; }, 2, "b");
}

tFilePathPtr fRemoveBinarySuffix(const tFilePathPtr& path) noexcept
{
    return fSwap(
        path, 1, [](std::string_view t) { return t.back() == 'b'; }, 1, "");
}

tFilePathPtr fRemoveDoubleB(const tFilePathPtr& path) noexcept
{
    return fSwap(
        path, 2, [](std::string_view t) { return t.ends_with("bb"); }, 1, "");
}

tFilePathPtr fReplaceBWithMl(const tFilePathPtr& path) noexcept
{
    return fSwap(
        path, 3, [](std::string_view t) { return t.back() == 'b'; }, 1, "ml");
}

tFilePathPtr fReplaceBWithPk(const tFilePathPtr& path) noexcept
{
    return fSwap(
        path, 3, [](std::string_view t) { return t.back() == 'b'; }, 1, "pk");
}

void fRegisterResourceType(Rtti::tClassId classId, const tResourceTypeInfo& record) noexcept
{
    tResourceTypeInfo stored = record;
    stored.mFlags |= tResourceTypeInfo::cRegistered;
    fRegistry()[classId] = stored;
}

const tResourceTypeInfo* fFindResourceType(Rtti::tClassId classId) noexcept
{
    tRegistry& registry = fRegistry();
    const auto found = registry.find(classId);
    return found != registry.end() ? &found->second : nullptr;
}

void fUnregisterResourceType(Rtti::tClassId classId) noexcept
{
    fRegistry().erase(classId);
}
} // namespace Ekr
