#pragma once

// The compiled effect file (".fxb", compiled from ".fxml"): the definitions of one visual
// effect (particle systems, mesh systems, particle attractors, animated lights) with their
// graphs, the length of one play-through, its flags and the box around it all. Used where it
// lies in the loaded image.
//
// Loading lets every definition make its device objects; once what the definitions reference
// has loaded, the boxes of the definitions that show something grow the stored box (a failed
// load of one of them leaves it as stored); unloading lets them release their device objects.

#include "engine/math/tAabb.hpp"
#include "engine/resource/lip/tLoadInPlaceFileBase.hpp"
#include "engine/scene/files/tEntityDef.hpp"

#include <string>
#include <string_view>

namespace Ekr
{
class tResource;

namespace lip
{
struct tFxFile
{
    // Each play starts at a random point of the lifetime.
    static constexpr u32 cFlagRandomStart = 4;

    tLoadInPlaceFileBase base;
    // In spawn order; a null entry is passed over.
    Array<Ptr<tEntityDef>> mObjects;
    f32 mLifetime;
    u32 mFlags;
    Math::tAabbf mBounds;
};

static_assert(sizeof(tFxFile) == Rtti::FixedSize::tFxFile && alignof(tFxFile) == 4);
static_assert(offsetof(tFxFile, mObjects) == 96 && offsetof(tFxFile, mLifetime) == 104 &&
              offsetof(tFxFile, mFlags) == 108 && offsetof(tFxFile, mBounds) == 112);
} // namespace lip
} // namespace Ekr

EKR_RTTI_DECLARE(Ekr::lip::tFxFile)

namespace Ekr
{
namespace lip
{
inline constexpr u32 cFxFileVersion = 7;
inline const tLoadInPlaceFileType cFxFileType{Rtti::FixedId::tFxFile, cFxFileVersion, cFxFileVersion,
                                              &Rtti::fDescriptorOf<tFxFile>};
} // namespace lip

// Grows the file's box by the box of every present definition that shows something and whose
// box is not empty (a maximum below its minimum on an axis). The box is not reset first.
void fUnionChildBounds(lip::tFxFile& file) noexcept;

// Spawns every present definition in order under the request's parent.
void fSpawnAll(const lip::tFxFile& file, const tSpawnRequest& request);

// The effect a resource holds once loaded, else null.
const lip::tFxFile* fLoadedFxFile(const tResource* resource) noexcept;

// The extensions of effect files, and the path with the other one in place of its own (the
// path unchanged when it ends in neither).
inline constexpr std::string_view cFxCompiledExtension = ".fxb";
inline constexpr std::string_view cFxSourceExtension = ".fxml";
bool fIsFxPath(std::string_view path) noexcept;
std::string fFxCompiledPath(std::string_view path);
std::string fFxSourcePath(std::string_view path);

// Adds the effect file's class, its resource type and every class an effect file holds
// (graphs and definitions) to the class table (start-up; again does nothing).
void fRegisterFxFile() noexcept;
} // namespace Ekr
