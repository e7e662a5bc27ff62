#include "scenec/SceneCompiler.hpp"

#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/math/tMatrix3.hpp"
#include "engine/resource/depot/tResourceTypes.hpp"
#include "engine/scene/files/tSceneGraphFile.hpp"
#include "engine/scene/shapes/tShapeEntity.hpp"
#include "engine/scene/shapes/tShapeEntityDef.hpp"
#include "lipwriter/ImageWriter.hpp"
#include "lipwriter/SourceLines.hpp"

#include <optional>

namespace Ekr::Tools
{
const char* const cSceneSourceHelp =
    "A scene source (.ekrml, compiled to .ekrb) is UTF-8 text with one directive per line: words\n"
    "separated by blanks, '#' starting a comment to the end of the line, blank lines skipped. Names\n"
    "and paths hold no blanks; paths are relative to the game root.\n"
    "\n"
    "  scene                        the first directive: what follows describes the scene's own\n"
    "                               root entity\n"
    "  place PATH [transform]       an object of the scene: it places the scene file at PATH (its\n"
    "                               .ekrml or .ekrb name; stored as .ekrb) below the scene's root,\n"
    "                               moved by the transform. What follows, up to the next 'place',\n"
    "                               describes that object. Objects spawn in listing order.\n"
    "  box [transform]              an object of the scene: a box shape entity, the cube from -1\n"
    "                               to 1 on each axis moved by the transform (its scale gives the\n"
    "                               half sizes); its 'bounds' are that cube unless given. Tagged\n"
    "                               with the project's \"Ground\" flag it is ground that the\n"
    "                               navigation build walks on.\n"
    "\n"
    "Properties of the scene or of the object last placed, each at most once:\n"
    "  name NAME                    the name the entity takes\n"
    "  script PATH                  a script file (.nut or .nutb; stored as .nutb) whose standard\n"
    "                               exports run: creation, placement and second pass\n"
    "  create FUNCTION              the global function run at creation instead of the script\n"
    "                               file's creation export\n"
    "  skeleton PATH                the skeleton (.sklml or .sklb; stored as .sklb) the scene's\n"
    "                               animating logic animates\n"
    "  load PATH...                 files of any resource type (source or compiled names; stored\n"
    "                               compiled) that load with the scene, before it spawns\n"
    "  tags N...                    game tags (whole numbers)\n"
    "  enum TYPE VALUE              an enum value of the entity (may be given more than once)\n"
    "  bounds X0 Y0 Z0 X1 Y1 Z1     the box of the entity (zero unless given)\n"
    "\n"
    "A transform is any of 'pos X Y Z', 'rot X Y Z W' (a unit quaternion, W last) and\n"
    "'scale X Y Z', in that order; what is left out is the identity.\n";

namespace
{
using namespace lip;
namespace FixedId = Rtti::FixedId;

struct tBlock
{
    u32 mLine = 0;
    std::string mName;
    std::string mScript;
    std::string mCreate;
    std::string mSkeleton;
    std::vector<Ekr::tResourceId> mLoads;
    std::vector<u32> mTags;
    std::vector<std::pair<u32, u32>> mEnums;
    std::optional<std::vector<f32>> mBounds;
    // Objects only: the scene file placed, or a box.
    std::string mPlace;
    bool mBox = false;
    Math::tMat3f mPlacement = Math::tMat3f::cIdentity;
};

// The compiled path a resource of the class is known by; empty when the path names a file of
// another class.
std::string fCompiledPath(const std::string& path, Rtti::tClassId classId)
{
    const Ekr::tResourceId id = fResourceIdFromPath(tFilePathPtr(path));
    return !id.fIsNull() && id.mClassId == classId ? std::string(id.mPath.fView()) : std::string();
}

bool fReadProperty(tSourceParser& parser, const tSourceLine& line, tBlock& block)
{
    const std::string& word = line.mWords[0];
    const std::size_t count = line.mWords.size();
    const auto fOnce = [&](bool given) { return !given || parser.fFail(line, "'" + word + "' given twice"); };
    if (word == "name" || word == "create")
    {
        std::string& field = word == "name" ? block.mName : block.mCreate;
        if (count != 2)
        {
            return parser.fFail(line, "'" + word + "' takes one word");
        }
        if (!fOnce(!field.empty()))
        {
            return false;
        }
        field = line.mWords[1];
        return true;
    }
    if (word == "script")
    {
        if (count != 2)
        {
            return parser.fFail(line, "'script' takes one path");
        }
        if (!fOnce(!block.mScript.empty()))
        {
            return false;
        }
        block.mScript = fCompiledPath(line.mWords[1], FixedId::tScriptFile);
        return !block.mScript.empty() ||
               parser.fFail(line, "'" + line.mWords[1] + "' is no script file (.nut or .nutb)");
    }
    if (word == "skeleton")
    {
        if (count != 2)
        {
            return parser.fFail(line, "'skeleton' takes one path");
        }
        if (!fOnce(!block.mSkeleton.empty()))
        {
            return false;
        }
        block.mSkeleton = fCompiledPath(line.mWords[1], FixedId::tSkeletonFile);
        return !block.mSkeleton.empty() ||
               parser.fFail(line, "'" + line.mWords[1] + "' is no skeleton file (.sklml or .sklb)");
    }
    if (word == "load")
    {
        if (count < 2)
        {
            return parser.fFail(line, "'load' takes at least one path");
        }
        for (std::size_t i = 1; i < count; ++i)
        {
            const Ekr::tResourceId id = fResourceIdFromPath(tFilePathPtr(line.mWords[i]));
            if (id.fIsNull())
            {
                return parser.fFail(line, "'" + line.mWords[i] + "' is no resource file");
            }
            block.mLoads.push_back(id);
        }
        return true;
    }
    if (word == "tags")
    {
        if (count < 2)
        {
            return parser.fFail(line, "'tags' takes at least one number");
        }
        if (!fOnce(!block.mTags.empty()))
        {
            return false;
        }
        for (std::size_t i = 1; i < count; ++i)
        {
            const std::optional<u32> tag = parser.fWhole(line, i, 0xFFFFFFFFu);
            if (!tag)
            {
                return false;
            }
            block.mTags.push_back(*tag);
        }
        return true;
    }
    if (word == "enum")
    {
        if (count != 3)
        {
            return parser.fFail(line, "'enum' takes a type and a value");
        }
        const std::optional<u32> type = parser.fWhole(line, 1, 0xFFFFFFFFu);
        const std::optional<u32> value = type ? parser.fWhole(line, 2, 0xFFFFFFFFu) : std::nullopt;
        if (!value)
        {
            return false;
        }
        block.mEnums.emplace_back(*type, *value);
        return true;
    }
    if (word == "bounds")
    {
        if (count != 7)
        {
            return parser.fFail(line, "'bounds' takes six numbers");
        }
        if (!fOnce(block.mBounds.has_value()))
        {
            return false;
        }
        std::vector<f32> values;
        for (std::size_t i = 1; i < 7; ++i)
        {
            const std::optional<f32> value = parser.fNumber(line, i);
            if (!value)
            {
                return false;
            }
            values.push_back(*value);
        }
        if (values[0] > values[3] || values[1] > values[4] || values[2] > values[5])
        {
            return parser.fFail(line, "the box's lower corner lies above its upper one");
        }
        block.mBounds = std::move(values);
        return true;
    }
    return parser.fFail(line, "'" + word + "' is no directive of a scene");
}

void fWriteProperties(ImageWriter& writer, u32 at, const tBlock& block)
{
    if (!block.mName.empty())
    {
        writer.fPoint(at + offsetof(tEntityDefProperties, mName), writer.fStringEntry(block.mName));
    }
    if (!block.mScript.empty())
    {
        writer.fPoint(at + offsetof(tEntityDefProperties, mScriptFile),
                      writer.fResourcePtrEntry(FixedId::tScriptFile, block.mScript));
    }
    if (!block.mCreate.empty())
    {
        writer.fPoint(at + offsetof(tEntityDefProperties, mOnEntityCreateOverride),
                      writer.fStringEntry(block.mCreate));
    }
    if (!block.mSkeleton.empty())
    {
        writer.fPoint(at + offsetof(tEntityDefProperties, mSkeletonFile),
                      writer.fResourcePtrEntry(FixedId::tSkeletonFile, block.mSkeleton));
    }
    // Listed in the file's resource table only: they load with it.
    for (const Ekr::tResourceId& id : block.mLoads)
    {
        writer.fResourcePtrEntry(id.mClassId, id.mPath.fView());
    }
    if (!block.mTags.empty())
    {
        const u32 items = writer.fArray<u32>(at + offsetof(tEntityDefProperties, mTagProperties),
                                             static_cast<u32>(block.mTags.size()));
        for (std::size_t i = 0; i < block.mTags.size(); ++i)
        {
            writer.fWrite<u32>(items + static_cast<u32>(4 * i), block.mTags[i]);
        }
    }
    if (!block.mEnums.empty())
    {
        const u32 items = writer.fArray<tEntityDefProperties::tEnumProperty>(
            at + offsetof(tEntityDefProperties, mEnumProperties), static_cast<u32>(block.mEnums.size()));
        for (std::size_t i = 0; i < block.mEnums.size(); ++i)
        {
            writer.fWrite<u32>(items + static_cast<u32>(8 * i), block.mEnums[i].first);
            writer.fWrite<u32>(items + static_cast<u32>(8 * i + 4), block.mEnums[i].second);
        }
    }
}

void fWriteBounds(ImageWriter& writer, u32 at, const tBlock& block)
{
    if (block.mBounds)
    {
        for (u32 i = 0; i < 6; ++i)
        {
            writer.fWrite<f32>(at + 4 * i, (*block.mBounds)[i]);
        }
    }
}
} // namespace

bool fCompileSceneSource(std::string_view source, std::vector<u8>& image, std::string& error)
{
    const std::vector<tSourceLine> lines = fSourceLines(source);
    tSourceParser parser(error);
    if (lines.empty() || lines[0].mWords[0] != "scene" || lines[0].mWords.size() != 1)
    {
        error = (lines.empty() ? std::string("1") : std::to_string(lines[0].mNumber)) +
                ": a scene source starts with the directive 'scene'";
        return false;
    }
    tBlock scene;
    std::vector<tBlock> objects;
    for (std::size_t l = 1; l < lines.size(); ++l)
    {
        const tSourceLine& line = lines[l];
        if (line.mWords[0] == "scene")
        {
            return parser.fFail(line, "'scene' comes once, first");
        }
        if (line.mWords[0] == "place")
        {
            tBlock object;
            object.mLine = line.mNumber;
            if (line.mWords.size() < 2)
            {
                return parser.fFail(line, "'place' takes the path of a scene file");
            }
            object.mPlace = fCompiledPath(line.mWords[1], FixedId::tSceneGraphFile);
            if (object.mPlace.empty())
            {
                return parser.fFail(line, "'" + line.mWords[1] + "' is no scene file (.ekrml or .ekrb)");
            }
            Math::tPRSXformf xform;
            bool given = false;
            if (!parser.fTransform(line, 2, xform, given))
            {
                return false;
            }
            object.mPlacement = Math::tMat3f(xform);
            objects.push_back(std::move(object));
            continue;
        }
        if (line.mWords[0] == "box")
        {
            tBlock object;
            object.mLine = line.mNumber;
            object.mBox = true;
            Math::tPRSXformf xform;
            bool given = false;
            if (!parser.fTransform(line, 1, xform, given))
            {
                return false;
            }
            object.mPlacement = Math::tMat3f(xform);
            objects.push_back(std::move(object));
            continue;
        }
        if (!fReadProperty(parser, line, objects.empty() ? scene : objects.back()))
        {
            return false;
        }
    }

    for (tBlock& object : objects)
    {
        if (object.mBox && !object.mBounds)
        {
            object.mBounds = std::vector<f32>{-1.f, -1.f, -1.f, 1.f, 1.f, 1.f};
        }
    }

    ImageWriter writer;
    writer.fRoot<tSceneGraphFile>();
    writer.fFileHeader(FixedId::tSceneGraphFile, cSceneGraphFileVersion);
    fWriteProperties(writer, offsetof(tSceneGraphFile, mProperties), scene);
    fWriteBounds(writer, offsetof(tSceneGraphFile, mBounds), scene);
    writer.fWrite<Math::tMat3f>(offsetof(tSceneGraphFile, mSkeletonBinding), Math::tMat3f::cIdentity);
    writer.fWrite<Math::tMat3f>(offsetof(tSceneGraphFile, mSkeletonBindingInv), Math::tMat3f::cIdentity);
    if (!objects.empty())
    {
        const u32 pointers = writer.fArray<Ptr<tEntityDef>>(offsetof(tSceneGraphFile, mObjects),
                                                            static_cast<u32>(objects.size()));
        for (std::size_t i = 0; i < objects.size(); ++i)
        {
            const tBlock& object = objects[i];
            const u32 def =
                object.mBox ? writer.fRecords<tShapeEntityDef>(1) : writer.fRecords<tSceneRefEntityDef>(1);
            writer.fPoint(pointers + static_cast<u32>(4 * i), def);
            fWriteProperties(writer, def + offsetof(tEntityDef, mProperties), object);
            fWriteBounds(writer, def + offsetof(tEntityDef, mBounds), object);
            writer.fWrite<Math::tMat3f>(def + offsetof(tEntityDef, mObjectToLocal), object.mPlacement);
            writer.fWrite<Math::tMat3f>(def + offsetof(tEntityDef, mLocalToObject),
                                        object.mPlacement.fInverse());
            if (object.mBox)
            {
                writer.fWrite<u8>(def + offsetof(tShapeEntityDef, mShapeType), SHAPE_ENTITY_BOX);
                // Enabled from the start.
                writer.fWrite<u16>(def + offsetof(tShapeEntityDef, mStateMask), 1);
                continue;
            }
            const u32 reference = def + offsetof(tSceneRefEntityDef, mReferenceFile);
            writer.fWrite<u32>(reference, FixedId::tSceneGraphFile);
            writer.fSetPath(reference + offsetof(lip::tResourceId, mPath), object.mPlace);
        }
    }
    image = writer.fFinish();
    return true;
}
} // namespace Ekr::Tools
