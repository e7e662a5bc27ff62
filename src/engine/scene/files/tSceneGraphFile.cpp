/*
 * Describes the scene file's records for the class table, ties the loading of a scene to its
 * object definitions, and spawns the objects. The operation table given at registration has the
 * loader collect sub-resources, create device resources, grow the bounds once the sub-resources
 * are in, and release what was made at unload; these steps walk the object array and pass over
 * null entries. Beside them stand the helpers for compiled and source paths, which share one
 * extension table, the choice of the tile package, and the text for a load's reason.
 */
#include "engine/scene/files/tSceneGraphFile.hpp"

#include "engine/math/MathDescriptors.hpp"
#include "engine/resource/lip/tLoadInPlaceResourceType.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"
#include "engine/rtti/tClassTable.hpp"
#include "engine/scene/files/SceneDepot.hpp"
#include "engine/scene/files/tTilePackage.hpp"

namespace Ekr
{
namespace Rtti
{
using namespace lip;
using tAtmosphere = tSceneGraphDefaultAtmosphere;
// The undescribed base of the entity data array: it takes no room.
struct tUncopyableTag;

// This record takes a run-time id, as do the wind, atmosphere and entity data array records below.
// Fixed ids go to tEntityData and tSceneGraphFile, and the latter is also registered under its id.
template <>
const tClassDescriptor& tDescribe<tSceneGraphDefaultLight>::fDescriptor()
{
    using T = tSceneGraphDefaultLight;
    // A class without bases still needs an array, as C++ has none of length zero; it holds just
    // the empty entry that closes the other lists too.
    static constexpr tBaseDescriptor cBases[] = {{}};
    static constexpr tMemberDescriptor cMembers[] = {EKR_RTTI_MEMBER(T, mFrontColor, "Math::tVec3f"),
                                                     EKR_RTTI_MEMBER(T, mAmbientColor, "Math::tVec3f"),
                                                     EKR_RTTI_MEMBER(T, mDirection, "Math::tVec3f"),
                                                     EKR_RTTI_MEMBER(T, mCastShadow, "b32"),
                                                     {}};
    return fBuildClassDescriptor<T>("tSceneGraphDefaultLight", tClassIdSource::fRunTime(), 0, cBases,
                                    cMembers);
}

template <>
const tClassDescriptor& tDescribe<tSceneGraphDefaultWind>::fDescriptor()
{
    using T = tSceneGraphDefaultWind;
    static constexpr tBaseDescriptor cBases[] = {{}};
    static constexpr tMemberDescriptor cMembers[] = {EKR_RTTI_MEMBER(T, mWindDirection, "Math::tVec2f"),
                                                     EKR_RTTI_MEMBER(T, mWindStrength, "f32"),
                                                     EKR_RTTI_MEMBER(T, mCounterWave, "f32"),
                                                     EKR_RTTI_MEMBER(T, mWavePeriods, "Math::tVec3f"),
                                                     EKR_RTTI_MEMBER(T, mTurbulenceStrength, "f32"),
                                                     EKR_RTTI_MEMBER(T, mTurbulencePeriod, "f32"),
                                                     {}};
    return fBuildClassDescriptor<T>("tSceneGraphDefaultWind", tClassIdSource::fRunTime(), 0, cBases,
                                    cMembers);
}

// The blocks nested in the atmosphere are described under their qualified names, while the
// atmosphere's own member list further down gives the short type names, such as tAO.
template <>
const tClassDescriptor& tDescribe<tAtmosphere::tAO>::fDescriptor()
{
    using T = tAtmosphere::tAO;
    static constexpr tBaseDescriptor cBases[] = {{}};
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, AngleBias, "f32"),     EKR_RTTI_MEMBER(T, RadiusScale, "f32"),
        EKR_RTTI_MEMBER(T, Strength, "f32"),      EKR_RTTI_MEMBER(T, BlurRadius, "u32"),
        EKR_RTTI_MEMBER(T, BlurSharpness, "u32"), {}};
    return fBuildClassDescriptor<T>("tSceneGraphDefaultAtmosphere::tAO", tClassIdSource::fRunTime(), 0,
                                    cBases, cMembers);
}

// One descriptor serves two members: the atmosphere holds this block as Fog and again as VertFog.
template <>
const tClassDescriptor& tDescribe<tAtmosphere::tFog>::fDescriptor()
{
    using T = tAtmosphere::tFog;
    static constexpr tBaseDescriptor cBases[] = {{}};
    static constexpr tMemberDescriptor cMembers[] = {EKR_RTTI_MEMBER(T, Color, "Math::tVec3f"),
                                                     EKR_RTTI_MEMBER(T, Intensity, "f32"),
                                                     EKR_RTTI_MEMBER(T, Start, "f32"),
                                                     EKR_RTTI_MEMBER(T, Range, "f32"),
                                                     EKR_RTTI_MEMBER(T, Min, "f32"),
                                                     EKR_RTTI_MEMBER(T, Max, "f32"),
                                                     {}};
    return fBuildClassDescriptor<T>("tSceneGraphDefaultAtmosphere::tFog", tClassIdSource::fRunTime(), 0,
                                    cBases, cMembers);
}

template <>
const tClassDescriptor& tDescribe<tAtmosphere::tDoF>::fDescriptor()
{
    using T = tAtmosphere::tDoF;
    static constexpr tBaseDescriptor cBases[] = {{}};
    static constexpr tMemberDescriptor cMembers[] = {EKR_RTTI_MEMBER(T, FocalDist, "f32"),
                                                     EKR_RTTI_MEMBER(T, FocalWidth, "f32"),
                                                     EKR_RTTI_MEMBER(T, NearDist, "f32"),
                                                     EKR_RTTI_MEMBER(T, FarDist, "f32"),
                                                     {}};
    return fBuildClassDescriptor<T>("tSceneGraphDefaultAtmosphere::tDoF", tClassIdSource::fRunTime(), 0,
                                    cBases, cMembers);
}

template <>
const tClassDescriptor& tDescribe<tAtmosphere::tHDR>::fDescriptor()
{
    using T = tAtmosphere::tHDR;
    static constexpr tBaseDescriptor cBases[] = {{}};
    static constexpr tMemberDescriptor cMembers[] = {EKR_RTTI_MEMBER(T, Exposure, "f32"),
                                                     EKR_RTTI_MEMBER(T, BloomCutoff, "f32"),
                                                     EKR_RTTI_MEMBER(T, MinAverageLuminance, "f32"),
                                                     EKR_RTTI_MEMBER(T, MaxAverageLuminance, "f32"),
                                                     EKR_RTTI_MEMBER(T, BurnOutLuminance, "f32"),
                                                     EKR_RTTI_MEMBER(T, BloomFactor, "f32"),
                                                     {}};
    return fBuildClassDescriptor<T>("tSceneGraphDefaultAtmosphere::tHDR", tClassIdSource::fRunTime(), 0,
                                    cBases, cMembers);
}

template <>
const tClassDescriptor& tDescribe<tAtmosphere::tFx>::fDescriptor()
{
    using T = tAtmosphere::tFx;
    static constexpr tBaseDescriptor cBases[] = {{}};
    static constexpr tMemberDescriptor cMembers[] = {EKR_RTTI_MEMBER(T, AnimatedLightIntensity, "f32"),
                                                     EKR_RTTI_MEMBER(T, AnimatedLightColor, "Math::tVec3f"),
                                                     EKR_RTTI_MEMBER(T, ParticleIntensity, "f32"),
                                                     EKR_RTTI_MEMBER(T, ParticleColor, "Math::tVec4f"),
                                                     EKR_RTTI_MEMBER(T, TracerTrailIntensity, "f32"),
                                                     EKR_RTTI_MEMBER(T, TracerTrailColor, "Math::tVec4f"),
                                                     {}};
    return fBuildClassDescriptor<T>("tSceneGraphDefaultAtmosphere::tFx", tClassIdSource::fRunTime(), 0,
                                    cBases, cMembers);
}

template <>
const tClassDescriptor& tDescribe<tAtmosphere>::fDescriptor()
{
    using T = tAtmosphere;
    static constexpr tBaseDescriptor cBases[] = {{}};
    static constexpr tMemberDescriptor cMembers[] = {EKR_RTTI_MEMBER(T, AO, "tAO"),
                                                     EKR_RTTI_MEMBER(T, Fog, "tFog"),
                                                     EKR_RTTI_MEMBER(T, VertFog, "tFog"),
                                                     EKR_RTTI_MEMBER(T, DoF, "tDoF"),
                                                     EKR_RTTI_MEMBER(T, HDR, "tHDR"),
                                                     EKR_RTTI_MEMBER(T, Fx, "tFx"),
                                                     {}};
    return fBuildClassDescriptor<T>("tSceneGraphDefaultAtmosphere", tClassIdSource::fRunTime(), 0, cBases,
                                    cMembers);
}

template <>
const tClassDescriptor& tDescribe<tEntityData>::fDescriptor()
{
    using T = tEntityData;
    // The first base has no descriptor and is entered by name at offset 0. The reference counter
    // is an ordinary member of the struct, but is described as a base at that member's offset.
    static constexpr tBaseDescriptor cBases[] = {
        fUndescribedBase<tSerializableBaseClass>(0, "Rtti::tSerializableBaseClass"),
        fDescribeBase<lip::tRefCounter>(static_cast<u32>(offsetof(T, mRefCounter)), "tRefCounter"),
        {}};
    static constexpr tMemberDescriptor cMembers[] = {{}};
    return fBuildClassDescriptor<T>("tEntityData", tClassIdSource::fFixed(FixedId::tEntityData), 1, cBases,
                                    cMembers);
}

template <>
const tClassDescriptor& tDescribe<tEntityDataArray>::fDescriptor()
{
    using T = tEntityDataArray;
    static constexpr tBaseDescriptor cBases[] = {fUndescribedBase<tUncopyableTag>(0, "tUncopyable"), {}};
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mData, "tDynamicArray<tLoadInPlacePtrWrapper<tEntityData> >"), {}};
    return fBuildClassDescriptor<T>("tEntityDataArray", tClassIdSource::fRunTime(), 0, cBases, cMembers);
}

template <>
const tClassDescriptor& tDescribe<tSceneGraphFile>::fDescriptor()
{
    using T = tSceneGraphFile;
    // As with the reference counter of tEntityData, mProperties is a member in the struct and a
    // base in the description, so its offset is given by hand.
    static constexpr tBaseDescriptor cBases[] = {
        EKR_RTTI_BASE(T, "tLoadInPlaceFileBase"),
        fDescribeBase<tEntityDefProperties>(static_cast<u32>(offsetof(T, mProperties)),
                                            "tEntityDefProperties"),
        {}};
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mBounds, "Math::tAabbf"),
        EKR_RTTI_MEMBER(T, mSkeletonBinding, "Math::tMat3f"),
        EKR_RTTI_MEMBER(T, mSkeletonBindingInv, "Math::tMat3f"),
        EKR_RTTI_MEMBER(T, mObjects, "tObjectArray"),
        EKR_RTTI_MEMBER(T, mDefaultLight, "tSceneGraphDefaultLight*"),
        EKR_RTTI_MEMBER(T, mDefaultWind, "tSceneGraphDefaultWind*"),
        EKR_RTTI_MEMBER(T, mDefaultAtmosphere, "tSceneGraphDefaultAtmosphere*"),
        EKR_RTTI_MEMBER(T, mLODSettings, "tSceneLODSettings*"),
        EKR_RTTI_MEMBER(T, mTilePackagePath, "tLoadInPlaceResourceId*"),
        EKR_RTTI_MEMBER(T, mTilePackage, "tLoadInPlaceRuntimeObject<tResourcePtr>"),
        EKR_RTTI_MEMBER(T, mEntityData, "tEntityDataArray*"),
        {}};
    return fBuildClassDescriptor<T>("tSceneGraphFile", tClassIdSource::fFixed(FixedId::tSceneGraphFile), 1,
                                    cBases, cMembers);
}

namespace
{
// The cast is unchecked. It holds because the operations below are registered for the scene file
// class alone.
tSceneGraphFile& fSceneFileOf(tLoadInPlaceFileBase& file) noexcept
{
    return reinterpret_cast<tSceneGraphFile&>(file);
}

// Calls the function for each object definition in array order. Null slots are skipped here, so
// the function takes a reference and needs no test of its own.
template <typename tFunction>
void fForEachSceneObject(tSceneGraphFile& scene, tFunction&& function)
{
    for (u32 i = 0; i < scene.mObjects.fCount(); ++i)
    {
        if (tEntityDef* def = scene.mObjects[i].get())
        {
            function(*def);
        }
    }
}

// The tile package, then whatever each object definition needs, load with the scene.
void fSceneFileCollectSubResources(tLoadInPlaceFileBase& file, tResource* owner, tResourcePtrArray& out)
{
    tSceneGraphFile& scene = fSceneFileOf(file);
    // Without an owner there is no depot to ask, and the tile package is left out; the object
    // definitions are still asked for their resources.
    tResourceDepot* depot = owner != nullptr ? owner->fDepot() : nullptr;
    tResourcePtrArray needed;
    // With a tile-package override installed every canvas uses it: the scene's own package
    // is not loaded.
    const tLoadInPlaceResourceId* tiles = scene.mTilePackagePath.get();
    if (tiles != nullptr && depot != nullptr && !fTilePackageOverride())
    {
        needed.fPushBack(
            depot->fQuery({tiles->mClassId, tFilePathPtr(tFilePathPtr::fShareId(tiles->fPathId()))}));
    }
    // Everything goes into a local list first, so that the test below applies to the tile package
    // and to the objects' resources alike.
    fForEachSceneObject(scene, [&needed](tEntityDef& def) { fCollectResources(def, needed); });
    for (const tResourcePtr& resource : needed)
    {
        // A scene still waiting for what it references may be waiting for this one (scenes
        // placing each other): waiting for it in turn would never end. A file the depot does
        // not have is left out: the scene loads, and spawns nothing of it. A resource placed
        // twice is listed once by the file type.
        if (resource && !resource->fIsWaitingForSubResources())
        {
            out.fPushBack(resource);
        }
    }
}

// Gives the definitions their device resources once the file is accepted; fSceneFileUnload
// releases them again.
void fSceneFileLoadAccepted(tLoadInPlaceFileBase& file, tResource*)
{
    fForEachSceneObject(fSceneFileOf(file), [](tEntityDef& def) { fCreateDeviceResources(def); });
}

// Once everything the objects reference has loaded, the boxes that come from it grow the
// scene's bounds; a failed sub-resource leaves the stored bounds.
void fSceneFileSubResourcesDone(tLoadInPlaceFileBase& file, tResource*, bool allSucceeded)
{
    if (!allSucceeded)
    {
        return;
    }
    tSceneGraphFile& scene = fSceneFileOf(file);
    fForEachSceneObject(scene,
                        [&scene](tEntityDef& def)
                        {
                            // The order of the tests matters. The update may change the
                            // definition's box, so it comes before the box is read, and it runs
                            // even for a definition without geometry, whose box then stays out of
                            // the scene's.
                            if (fHasReferencedBounds(def) && fUpdateReferencedBounds(def) &&
                                fHasGeometry(def) && def.mBounds.fIsValid())
                            {
                                // Growing by both corners takes in the whole box: on an axis where
                                // the scene spans 0 to 10 and the definition 8 to 14, the scene
                                // ends up with 0 to 14. The bounds can only widen here.
                                scene.mBounds.fGrow(def.mBounds.mMin);
                                scene.mBounds.fGrow(def.mBounds.mMax);
                            }
                        });
}

// The visibility sets given to the stored blocks at run time are released with the image.
void fSceneFileUnload(tLoadInPlaceFileBase& file, tResource*)
{
    tSceneGraphFile& scene = fSceneFileOf(file);
    fForEachSceneObject(scene,
                        [](tEntityDef& def)
                        {
                            fReleaseDeviceResources(def);
                            fClear(def.mProperties.mCreationFlags.mVisibilitySet);
                        });
    // The scene has creation flags of its own beside those of its objects, so this set is not
    // covered by the loop above.
    fClear(scene.mProperties.mCreationFlags.mVisibilitySet);
}

// The slots are positional and do not follow the order of running: the collector stands last, yet
// its list has to exist before the sub-resources can be done. Null slots are steps a scene does
// not use.
constexpr tLoadInPlaceFileOps cSceneGraphFileOps{
    nullptr, &fSceneFileLoadAccepted, &fSceneFileSubResourcesDone,
    nullptr, &fSceneFileUnload,       &fSceneFileCollectSubResources};

// Registers twice under the same id: the record class with its descriptor and operations, and the
// resource type under which files of that class are loaded.
struct tSceneGraphFileRegister
{
    tSceneGraphFileRegister() noexcept
    {
        fRegisterRecordClass(FixedId::tSceneGraphFile,
                             fFileRecordClass<tSceneGraphFile>(&cSceneGraphFileOps));
        fRegisterLoadInPlaceResourceType(FixedId::tSceneGraphFile, cSceneGraphFileType);
    }
} const cSceneGraphFileRegister;
} // namespace
} // namespace Rtti

namespace
{
struct tSceneExtension
{
    std::string_view mCompiled;
    std::string_view mSource;
};
// The row order is part of the contract: fIsMeshSourcePath reads row 0 and fIsEkrmlPath row 1, and
// the extension getters hand the rows out by index.
constexpr tSceneExtension cSceneExtensions[] = {{".mshb", ".mshml"}, {".ekrb", ".ekrml"}};

// Replaces a known ending by its partner from the same row. Towards compiled, "maps/a.mshml"
// becomes "maps/a.mshb". A path that already has the wanted ending, or has neither, comes back
// unchanged, and so does "a.MSHML", as the comparison respects case.
std::string fSwapSceneExtension(std::string_view path, bool toCompiled)
{
    for (const tSceneExtension& ext : cSceneExtensions)
    {
        const std::string_view from = toCompiled ? ext.mSource : ext.mCompiled;
        const std::string_view to = toCompiled ? ext.mCompiled : ext.mSource;
        if (path.size() >= from.size() && path.substr(path.size() - from.size()) == from)
        {
            // Keeps what stands before the ending: of the 12 characters of "maps/a.mshml" the
            // ending takes 6, which leaves "maps/a".
            std::string result(path.substr(0, path.size() - from.size()));
            result += to;
            return result;
        }
    }
    return std::string(path);
}
} // namespace

std::string fSceneCompiledPath(std::string_view path)
{
    return fSwapSceneExtension(path, true);
}

std::string fSceneSourcePath(std::string_view path)
{
    return fSwapSceneExtension(path, false);
}

namespace
{
bool fPathEndsWith(std::string_view path, std::string_view ending) noexcept
{
    // The size test has to come first. For a path shorter than the ending the unsigned subtraction
    // would wrap, substr would throw, and since this function is noexcept the program would end.
    return path.size() >= ending.size() && path.substr(path.size() - ending.size()) == ending;
}
} // namespace

// Both rows are named by index. A third row in the table would be picked up by the path swap and
// the extension getters, but not here.
bool fIsSceneCompiledPath(std::string_view path) noexcept
{
    return fPathEndsWith(path, cSceneExtensions[0].mCompiled) ||
           fPathEndsWith(path, cSceneExtensions[1].mCompiled);
}

bool fIsSceneSourcePath(std::string_view path) noexcept
{
    return fIsMeshSourcePath(path) || fIsEkrmlPath(path);
}

bool fIsMeshSourcePath(std::string_view path) noexcept
{
    return fPathEndsWith(path, cSceneExtensions[0].mSource);
}

bool fIsEkrmlPath(std::string_view path) noexcept
{
    return fPathEndsWith(path, cSceneExtensions[1].mSource);
}

// An index past the table gives an empty view, so a caller can count up from 0 until it meets one:
// ".mshb", ".ekrb", then empty.
std::string_view fSceneCompiledExtension(u32 index) noexcept
{
    return index < std::size(cSceneExtensions) ? cSceneExtensions[index].mCompiled : std::string_view();
}

// The same index gives the partner of the ending that fSceneCompiledExtension returns.
std::string_view fSceneSourceExtension(u32 index) noexcept
{
    return index < std::size(cSceneExtensions) ? cSceneExtensions[index].mSource : std::string_view();
}

// Appends the reason to the text, keeping what it already holds, and returns the fixed size of the
// scene file record whichever branch was taken.
u32 fSceneLoadReason(bool hasOwner, u32 loadPriority, std::string& text)
{
    static constexpr const char* cReasons[] = {"!frameblocked", "!loadscreen", "!visiblymissing",
                                               "!levelload", "(preload :))"};
    // Tested first, so a missing owner hides the priority.
    if (!hasOwner)
    {
        text += "?no owner?";
    }
    else if (loadPriority < std::size(cReasons))
    {
        // The priority indexes the list: 0 appends "!frameblocked" and 4 the preload text, while 5
        // or more appends nothing.
        text += cReasons[loadPriority];
    }
    return Rtti::FixedSize::tSceneGraphFile;
}

// Follows the same rule as fSceneFileCollectSubResources: an installed override wins, else the
// scene's own path is looked up. The result is null when the scene names no package or there is no
// scene depot.
tResourcePtr fSceneTilePackage(const lip::tSceneGraphFile& file)
{
    if (tResourcePtr package = fTilePackageOverride())
    {
        return package;
    }
    const lip::tLoadInPlaceResourceId* tiles = file.mTilePackagePath.get();
    tResourceDepot* depot = fSceneDepot();
    if (tiles == nullptr || depot == nullptr)
    {
        return tResourcePtr();
    }
    // Same class id and path as in the collecting step, but asked of the scene depot, as no owning
    // resource is at hand here.
    return depot->fQuery({tiles->mClassId, tFilePathPtr(tFilePathPtr::fShareId(tiles->fPathId()))});
}

// Spawns the objects below the parent in array order, skipping null slots. With a null resource
// nothing is held during the loop, and the caller has to keep the file loaded.
void fSpawnSceneObjects(const lip::tSceneGraphFile& file, tEntity& parent, const tSpawnContext& context,
                        tResource* resource)
{
    // The spawns may release every other reference to the scene.
    const tResourcePtr keep(resource);
    // One request serves all the objects. It holds the addresses of the parent and the context, so
    // both must last until the loop ends.
    const tSpawnRequest request{&parent, &context, resource};
    for (u32 i = 0; i < file.mObjects.fCount(); ++i)
    {
        if (const lip::tEntityDef* def = file.mObjects[i].get())
        {
            fSpawn(*def, request);
        }
    }
}
} // namespace Ekr
