#pragma once

// The stored form of a scene (".ekrb", and meshes as ".mshb"): the property block of the
// scene as an entity, its bounds and skeleton binding, the entity definitions it spawns, the
// optional default light, wind, atmosphere and level-of-detail records, its tile package and
// per-entity data.

#include "engine/resource/lip/tLoadInPlaceFileBase.hpp"
#include "engine/resource/lip/tLoadInPlaceFileBase.hpp"
#include "engine/scene/files/tEntityDef.hpp"

#include <string>

namespace Ekr
{
namespace lip
{
struct tSceneGraphDefaultLight
{
    Math::tVec3f mFrontColor;
    Math::tVec3f mAmbientColor;
    Math::tVec3f mDirection;
    u32 mCastShadow;
};

struct tSceneGraphDefaultWind
{
    Math::tVec2f mWindDirection;
    f32 mWindStrength;
    f32 mCounterWave;
    Math::tVec3f mWavePeriods;
    f32 mTurbulenceStrength;
    f32 mTurbulencePeriod;
};

struct tSceneGraphDefaultAtmosphere
{
    struct tAO
    {
        f32 AngleBias, RadiusScale, Strength;
        u32 BlurRadius, BlurSharpness;
    };
    struct tFog
    {
        Math::tVec3f Color;
        f32 Intensity, Start, Range, Min, Max;
    };
    struct tDoF
    {
        f32 FocalDist, FocalWidth, NearDist, FarDist;
    };
    struct tHDR
    {
        f32 Exposure, BloomCutoff, MinAverageLuminance, MaxAverageLuminance, BurnOutLuminance, BloomFactor;
    };
    struct tFx
    {
        f32 AnimatedLightIntensity;
        Math::tVec3f AnimatedLightColor;
        f32 ParticleIntensity;
        Math::tVec4f ParticleColor;
        f32 TracerTrailIntensity;
        Math::tVec4f TracerTrailColor;
    };
    tAO AO;
    tFog Fog;
    tFog VertFog;
    tDoF DoF;
    tHDR HDR;
    tFx Fx;
};

// Per-entity data is read by the entity kinds that use it; the file only carries it.
struct tEntityData
{
    Rtti::tClassId mClassId;
    // Counted at run time; an entity data record inside an image is never freed by its count.
    tRefCounter mRefCounter;
};

static_assert(sizeof(tEntityData) == Rtti::FixedSize::tEntityData && alignof(tEntityData) == 4);
static_assert(offsetof(tEntityData, mRefCounter) == 4);

struct tEntityDataArray
{
    Array<Ptr<tEntityData>> mData;
};

struct tSceneGraphFile
{
    tLoadInPlaceFileBase base;
    tEntityDefProperties mProperties;
    Math::tAabbf mBounds;
    Math::tMat3f mSkeletonBinding;
    Math::tMat3f mSkeletonBindingInv;
    Array<Ptr<tEntityDef>> mObjects;
    Ptr<tSceneGraphDefaultLight> mDefaultLight;
    Ptr<tSceneGraphDefaultWind> mDefaultWind;
    Ptr<tSceneGraphDefaultAtmosphere> mDefaultAtmosphere;
    Ptr<tSceneLODSettings> mLODSettings;
    Ptr<tLoadInPlaceResourceId> mTilePackagePath;
    RuntimeObject<Runtime::tResourcePtr, 4> mTilePackage;
    Ptr<tEntityDataArray> mEntityData;
};

static_assert(sizeof(tSceneGraphDefaultLight) == 40 && sizeof(tSceneGraphDefaultWind) == 36);
static_assert(sizeof(tSceneGraphDefaultAtmosphere) == 180 &&
              offsetof(tSceneGraphDefaultAtmosphere, Fog) == 20 &&
              offsetof(tSceneGraphDefaultAtmosphere, VertFog) == 52 &&
              offsetof(tSceneGraphDefaultAtmosphere, DoF) == 84 &&
              offsetof(tSceneGraphDefaultAtmosphere, HDR) == 100 &&
              offsetof(tSceneGraphDefaultAtmosphere, Fx) == 124);
static_assert(sizeof(tSceneGraphFile) == Rtti::FixedSize::tSceneGraphFile && alignof(tSceneGraphFile) == 4);
static_assert(offsetof(tSceneGraphFile, mProperties) == 96 && offsetof(tSceneGraphFile, mBounds) == 148 &&
              offsetof(tSceneGraphFile, mSkeletonBinding) == 172 &&
              offsetof(tSceneGraphFile, mSkeletonBindingInv) == 220 &&
              offsetof(tSceneGraphFile, mObjects) == 268 && offsetof(tSceneGraphFile, mDefaultLight) == 276 &&
              offsetof(tSceneGraphFile, mLODSettings) == 288 &&
              offsetof(tSceneGraphFile, mTilePackagePath) == 292 &&
              offsetof(tSceneGraphFile, mTilePackage) == 296 &&
              offsetof(tSceneGraphFile, mEntityData) == 300);
} // namespace lip
} // namespace Ekr

EKR_RTTI_DECLARE(Ekr::lip::tSceneGraphDefaultLight)
EKR_RTTI_DECLARE(Ekr::lip::tSceneGraphDefaultWind)
EKR_RTTI_DECLARE(Ekr::lip::tSceneGraphDefaultAtmosphere)
EKR_RTTI_DECLARE(Ekr::lip::tSceneGraphDefaultAtmosphere::tAO)
EKR_RTTI_DECLARE(Ekr::lip::tSceneGraphDefaultAtmosphere::tFog)
EKR_RTTI_DECLARE(Ekr::lip::tSceneGraphDefaultAtmosphere::tDoF)
EKR_RTTI_DECLARE(Ekr::lip::tSceneGraphDefaultAtmosphere::tHDR)
EKR_RTTI_DECLARE(Ekr::lip::tSceneGraphDefaultAtmosphere::tFx)
EKR_RTTI_DECLARE(Ekr::lip::tEntityData)
EKR_RTTI_DECLARE(Ekr::lip::tEntityDataArray)
EKR_RTTI_DECLARE(Ekr::lip::tSceneGraphFile)

namespace Ekr
{
namespace lip
{
inline constexpr u32 cSceneGraphFileVersion = 16;
inline const tLoadInPlaceFileType cSceneGraphFileType{Rtti::FixedId::tSceneGraphFile, cSceneGraphFileVersion,
                                                      cSceneGraphFileVersion,
                                                      &Rtti::fDescriptorOf<tSceneGraphFile>};
} // namespace lip

// Source and compiled scene names: ".mshml" and ".ekrml" compile to ".mshb" and ".ekrb".
// A path with neither extension maps to itself.
std::string fSceneCompiledPath(std::string_view path);
std::string fSceneSourcePath(std::string_view path);
bool fIsSceneCompiledPath(std::string_view path) noexcept;
bool fIsSceneSourcePath(std::string_view path) noexcept;
bool fIsMeshSourcePath(std::string_view path) noexcept;
bool fIsEkrmlPath(std::string_view path) noexcept;
// The extensions by index: 0 the mesh's, 1 the scene's; "" beyond.
std::string_view fSceneCompiledExtension(u32 index) noexcept;
std::string_view fSceneSourceExtension(u32 index) noexcept;

// The memory figure of a scene file (its record size) and, appended to the text, why its
// resource was loaded, by the requested load priority: 0 "!frameblocked", 1 "!loadscreen",
// 2 "!visiblymissing", 3 "!levelload", 4 "(preload :))", anything else nothing.
u32 fSceneLoadReason(bool hasOwner, u32 loadPriority, std::string& text);

// The tile package the scene's tiles pick from: the tile-package override when installed
// (scenes loaded meanwhile do not load their own), else the scene's own from the scene depot;
// null when there is none.
tResourcePtr fSceneTilePackage(const lip::tSceneGraphFile& file);

// Creates the scene's objects below the parent: each object definition spawns, in order, with
// the creation flags handed down. `resource` is the scene's own resource.
void fSpawnSceneObjects(const lip::tSceneGraphFile& file, tEntity& parent, const tSpawnContext& context,
                        tResource* resource);
} // namespace Ekr
