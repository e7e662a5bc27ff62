/*
 * Connects effect files to the resource loader and gives callers the means to spawn them, find
 * them and convert their paths. fRegisterFxFile enters the classes and the table of hooks; the
 * loader then works through those hooks, which cast the file base to tFxFile and visit its
 * definitions with fForEachDefinition. Device objects are made on acceptance and released on
 * unload, while the bounds wait for the referenced resources. A static object runs the
 * registration during static initialisation.
 */
#include "engine/fx/tFxFile.hpp"

#include "engine/fx/tAnimatedLightDef.hpp"
#include "engine/fx/tBinaryGraph.hpp"
#include "engine/fx/tEffectRefEntityDef.hpp"
#include "engine/fx/tKeyframeGraphRecord.hpp"
#include "engine/fx/tMeshSystemDef.hpp"
#include "engine/fx/tParticleAttractorDef.hpp"
#include "engine/fx/tParticleSystemDef.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/resource/lip/tLoadInPlaceResourceType.hpp"

namespace Ekr
{
namespace
{
// The cast relies on the base being the first member of tFxFile, so both share one address.
lip::tFxFile& fFxFileOf(lip::tLoadInPlaceFileBase& file) noexcept
{
    return reinterpret_cast<lip::tFxFile&>(file);
}

template <typename tVisit>
void fForEachDefinition(const lip::tFxFile& file, tVisit&& visit)
{
    for (const lip::Ptr<lip::tEntityDef>& object : file.mObjects)
    {
        // Null entries are dropped here, so visitors can take a reference. The const_cast lets the
        // read-only callers share this walk with the hooks that change a definition.
        if (lip::tEntityDef* def = const_cast<lip::tEntityDef*>(object.get()))
        {
            visit(*def);
        }
    }
}

void fFxFileLoadAccepted(lip::tLoadInPlaceFileBase& file, tResource*)
{
    fForEachDefinition(fFxFileOf(file), [](lip::tEntityDef& def) { fCreateDeviceResources(def); });
}

void fFxFileSubResourcesDone(lip::tLoadInPlaceFileBase& file, tResource*, bool allSucceeded)
{
    // On failure the box is left alone, as the bounds of the definitions may depend on what did
    // not load.
    if (allSucceeded)
    {
        fUnionChildBounds(fFxFileOf(file));
    }
}

void fFxFileUnload(lip::tLoadInPlaceFileBase& file, tResource*)
{
    fForEachDefinition(fFxFileOf(file), [](lip::tEntityDef& def) { fReleaseDeviceResources(def); });
}

void fFxFileCollectSubResources(lip::tLoadInPlaceFileBase& file, tResource*, tResourcePtrArray& out)
{
    fForEachDefinition(fFxFileOf(file), [&out](const lip::tEntityDef& def) { fCollectResources(def, out); });
}

// The entries are matched by position, so their order must follow tLoadInPlaceFileOps; a null
// marks a hook this file type does not supply.
constexpr tLoadInPlaceFileOps cFxFileOps{nullptr,
                                         &fFxFileLoadAccepted,
                                         &fFxFileSubResourcesDone,
                                         nullptr,
                                         &fFxFileUnload,
                                         &fFxFileCollectSubResources,
                                         nullptr,
                                         nullptr};

bool fEndsWith(std::string_view path, std::string_view ending) noexcept
{
    // The size test has to come first: for a shorter path the subtraction would wrap and substr
    // would throw inside a noexcept function. The comparison is case-sensitive.
    return path.size() >= ending.size() && path.substr(path.size() - ending.size()) == ending;
}

std::string fSwapExtension(std::string_view path, std::string_view from, std::string_view to)
{
    if (!fEndsWith(path, from))
    {
        return std::string(path);
    }
    // For "a.fxml" this keeps 6 - 5 = 1 character, and adding ".fxb" gives "a.fxb".
    std::string result(path.substr(0, path.size() - from.size()));
    result += to;
    return result;
}
} // namespace

void fUnionChildBounds(lip::tFxFile& file) noexcept
{
    fForEachDefinition(file,
                       [&file](const lip::tEntityDef& def)
                       {
                           // A definition without geometry, such as an attractor, must not widen
                           // the box. An invalid box is skipped too, because growing by its two
                           // corners would turn an empty box into real extent.
                           if (fHasGeometry(def) && def.mBounds.fIsValid())
                           {
                               file.mBounds.fGrow(def.mBounds.mMin);
                               file.mBounds.fGrow(def.mBounds.mMax);
                           }
                       });
}

void fSpawnAll(const lip::tFxFile& file, const tSpawnRequest& request)
{
    fForEachDefinition(file, [&request](const lip::tEntityDef& def) { fSpawn(def, request); });
}

const lip::tFxFile* fLoadedFxFile(const tResource* resource) noexcept
{
    // The tests run in this order so that a null resource is not touched and the file is asked for
    // only after loading; the id names the type expected.
    return resource != nullptr && resource->fIsLoaded()
               ? resource->fFileAs<lip::tFxFile>(Rtti::FixedId::tFxFile)
               : nullptr;
}

bool fIsFxPath(std::string_view path) noexcept
{
    return fEndsWith(path, cFxCompiledExtension) || fEndsWith(path, cFxSourceExtension);
}

std::string fFxCompiledPath(std::string_view path)
{
    return fSwapExtension(path, cFxSourceExtension, cFxCompiledExtension);
}

std::string fFxSourcePath(std::string_view path)
{
    return fSwapExtension(path, cFxCompiledExtension, cFxSourceExtension);
}

namespace Rtti
{
template <>
const tClassDescriptor& tDescribe<lip::tFxFile>::fDescriptor()
{
    using T = lip::tFxFile;
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(T, "tLoadInPlaceFileBase"), {}};
    // The empty last entry ends the list, as in cBases, so new members go before it.
    static constexpr tMemberDescriptor cMembers[] = {EKR_RTTI_MEMBER(T, mObjects, "tObjectArray"),
                                                     EKR_RTTI_MEMBER(T, mLifetime, "f32"),
                                                     EKR_RTTI_MEMBER(T, mFlags, "u32"),
                                                     EKR_RTTI_MEMBER(T, mBounds, "Math::tAabbf"),
                                                     {}};
    return fBuildClassDescriptor<T>("tFxFile", tClassIdSource::fFixed(FixedId::tFxFile), 1, cBases, cMembers);
}

namespace
{
// Constructing this one object registers the class without a call from start-up code.
struct tFxFileRegister
{
    tFxFileRegister() noexcept { fRegisterFxFile(); }
} const cFxFileRegister;
} // namespace
} // namespace Rtti

void fRegisterFxFile() noexcept
{
    // The graph and definition classes are entered along with the file class, since an effect
    // image holds records of these types and loading has to recognise their ids.
    fRegisterBinaryGraphs();
    fRegisterKeyframeGraphs();
    fRegisterParticleSystemDef();
    fRegisterParticleAttractorDef();
    fRegisterMeshSystemDef();
    fRegisterAnimatedLightDef();
    fRegisterEffectRefEntityDef();
    Rtti::fRegisterRecordClass(Rtti::FixedId::tFxFile, fFileRecordClass<lip::tFxFile>(&cFxFileOps));
    fRegisterLoadInPlaceResourceType(Rtti::FixedId::tFxFile, lip::cFxFileType);
}
} // namespace Ekr
