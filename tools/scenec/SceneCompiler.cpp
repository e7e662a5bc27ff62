/*
 * Turns scene source text into a compiled scene image, and the terrain of such a source into a
 * geometry file. fParseScene splits the text into one tBlock for the scene itself and one for each
 * object, handing property lines to fReadProperty, which fills the block opened last. Once the
 * whole text has parsed, fCompileSceneSource reserves the records and the fWrite functions fill
 * them at byte offsets into the image, linking records by pointer entries. The caller's image is
 * assigned at the very end, so a source that fails leaves it as it was and puts a message in the
 * error string. fCompileSceneTerrainGeometry runs the same parse and the same fTerrainSource,
 * which keeps the drawn terrain in step with the one in the scene image.
 */
#include "scenec/SceneCompiler.hpp"

#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/math/tMatrix3.hpp"
#include "engine/resource/depot/tResourceTypes.hpp"
#include "engine/fx/tEffectRefEntityDef.hpp"
#include "engine/gfx/formats/tVertexFormat.hpp"
#include "engine/gfx/materials/MaterialRecords.hpp"
#include "engine/gfxscene/MeshRecords.hpp"
#include "engine/gfxscene/tPolySoupKdTree.hpp"
#include "engine/gfxscene/HeightFieldRecords.hpp"
#include "engine/gfxscene/LightRecords.hpp"
#include "engine/gfx/lights/ShadowCameras.hpp"
#include "engine/gfxscene/tPathDecalEntity.hpp"
#include "engine/scene/breakables/t3dGridEntity.hpp"
#include "engine/scene/files/tAttachmentEntity.hpp"
#include "engine/scene/files/tCameraEntity.hpp"
#include "engine/scene/files/tPathEntityDef.hpp"
#include "engine/scene/files/tSceneGraphFile.hpp"
#include "engine/gfxscene/tHeightField.hpp"
#include "scenec/HeightFieldWriter.hpp"
#include "engine/scene/render/tRenderState.hpp"
#include "geoc/GeometryWriter.hpp"
#include "engine/scene/shapes/tShapeEntity.hpp"
#include "engine/scene/shapes/tShapeEntityDef.hpp"
#include "lipwriter/ImageWriter.hpp"
#include "lipwriter/SourceLines.hpp"

#include <cmath>
#include <iterator>
#include <memory>
#include <optional>

namespace Ekr::Tools
{
// Text for people: the parser does not consult it. The accepted words and counts live in
// fParseScene, fReadProperty and the two tables below, so a directive changed there has to be
// changed here by hand as well.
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
    "  mesh PATH.obj [transform]    an object of the scene: a mesh, the triangles of the OBJ file at\n"
    "                               PATH drawn from the geometry file beside it (PATH with .geob,\n"
    "                               which geoc writes), full-bright unless 'lit', coloured by\n"
    "                               its 'texture'\n"
    "  box [transform]              an object of the scene: a box shape entity, the cube from -1\n"
    "                               to 1 on each axis moved by the transform (its scale gives the\n"
    "                               half sizes); its 'bounds' are that cube unless given. Tagged\n"
    "                               with the project's \"Ground\" flag it is ground that the\n"
    "                               navigation build walks on.\n"
    "  path GUID [transform]        an object of the scene: a path point with its GUID (a whole\n"
    "                               number); 'next' names the GUIDs of the points that follow it\n"
    "  camera FOV [transform]       a camera with its vertical field of view (radians)\n"
    "  attachment MASK [transform]  an attachment point enabled in the states of the mask\n"
    "  grid X Y Z [transform]       a grid volume of X x Y x Z cells, the cube from -1 to 1\n"
    "                               moved by the transform\n"
    "  decal PATH W D [transform]   a decal of the texture at PATH, a flat W x D rectangle\n"
    "                               centred on its origin\n"
    "  effect PATH LOOPS [transform]\n"
    "                               an effect system playing the effect file at PATH (.fxml or\n"
    "                               .fxb) LOOPS times (a whole number; 0 and 1 once, -1 for ever)\n"
    "  light directional DX DY DZ [transform]\n"
    "                               a directional light shining along (DX, DY, DZ), which\n"
    "                               replaces the transform's rotation; a level's own directional\n"
    "                               light takes the place of the default light\n"
    "  light point INNER OUTER [transform]\n"
    "                               a point light at full strength to radius INNER, fading out\n"
    "                               to OUTER\n"
    "  terrain LX LZ RES QUADS [transform]\n"
    "                               a height field LX x LZ wide of about RES vertices a side,\n"
    "                               QUADS quads a chunk; flat unless 'hills' is given\n"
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
    "  bounds X0 Y0 Z0 X1 Y1 Z1     the box of the entity (zero unless given; a mesh's own box)\n"
    "Of the scene only (its environment, which a level hands to the screen; a scene with any of\n"
    "these carries one, the lines left out taking the values in brackets):\n"
    "  occlusion BIAS RADIUS STRENGTH BLUR SHARPNESS\n"
    "                               ambient occlusion: angle bias, radius scale, strength, blur\n"
    "                               radius and sharpness (whole numbers) [10 0.5 1 32 8]\n"
    "  fog R G B INTENSITY START RANGE MIN MAX\n"
    "                               distance fog: colour and intensity, growing from MIN at\n"
    "                               depth START to MAX RANGE further [1 1 1 1 0 100 0 0: none]\n"
    "  verticalfog R G B INTENSITY START RANGE MIN MAX\n"
    "                               height fog, from MIN at height START to MAX RANGE lower\n"
    "                               [1 1 1 1 0 100 0 0: none]\n"
    "  depthoffield FOCUS WIDTH NEAR FAR\n"
    "                               focal distance and width, near and far blur lengths\n"
    "                               [0 1000000 1 1: sharp]\n"
    "  tonemap EXPOSURE CUTOFF MINAVG MAXAVG BURNOUT BLOOM\n"
    "                               key, bloom cut-off, least and most average luminance, burn-out\n"
    "                               luminance and bloom factor [0.18 1 0 10000 1 0]\n"
    "  effectcolours R G B SCALE PR PG PB PA TSCALE TR TG TB TA\n"
    "                               animated-light colour and the scale of it and of the particle\n"
    "                               colour, then the trail tint's scale and colour [all 1]\n"
    "Of a box only:\n"
    "  states MASK                  the damage states it is enabled in, bit s for state s (1\n"
    "                               unless given); a box of mask 0 stops no ray and no unit, as a\n"
    "                               trigger volume's\n"
    "Of a path point only:\n"
    "  next GUID...                 the GUIDs of the points that follow it\n"
    "Of a light only:\n"
    "  color R G B                  its colour (white unless given)\n"
    "  ambient R G B                the ambient colour it adds (black unless given)\n"
    "  shadows                      it casts shadows\n"
    "Of a terrain only:\n"
    "  hills HEIGHT                 gentle hills of up to HEIGHT: sin(x / 8) cos(z / 8) x HEIGHT\n"
    "  cover UNIT DIM FADE PATH N   a ground-cover layer of DIM x DIM cells of UNIT size, seen up\n"
    "                               to FADE away, placing the scene at PATH N times a cell\n"
    "  geometry PATH                drawn from the geometry file PATH (.geob), which scenec writes\n"
    "                               with --terrain=NAME from this source; lit by the scene's lights\n"
    "  texture PATH                 the colour map of a drawn terrain, across the whole of it\n"
    "Of a mesh only:\n"
    "  texture PATH                 the colour map (an image with a usage suffix, as rock_d.png)\n"
    "  states MASK                  the damage states it shows in, bit s for state s (1 unless given)\n"
    "  piece                        a piece collected when its state is left, not a state mesh\n"
    "  sort OFFSET                  the camera depth offset its transparent draws sort by\n"
    "  lit                          lit by the scene's lights: the engine's Phong material,\n"
    "                               drawn into the G-buffer the deferred light pass lights\n"
    "\n"
    "A transform is any of 'pos X Y Z', 'rot X Y Z W' (a unit quaternion, W last) and\n"
    "'scale X Y Z', in that order; what is left out is the identity.\n";

namespace
{
using namespace lip;
namespace FixedId = Rtti::FixedId;
using Ekr::tKdNode;

// What was read for the scene or for one object, before anything is written. One struct serves
// both: an object has exactly one of mPlace, mMesh, mBox and mKind set, while the scene's own
// block has none of them. fReadProperty uses that to tell a scene from an object, and
// fCompileSceneSource uses it to pick the record type, so a new sort of object has to set one of
// the four.
struct tBlock
{
    u32 mLine = 0;
    // In the string fields of this struct an empty string means "not given". The check against
    // repeated directives and the writers both rely on it.
    std::string mName;
    std::string mScript;
    std::string mCreate;
    // Compiled path, already converted by fCompiledPath, as mScript is too; the writers put these
    // into the image without converting them again.
    std::string mSkeleton;
    // The bone of the scene's skeleton the object hangs on (it keeps its place in the scene).
    std::string mBone;
    // Grows with each 'load' line, which may be repeated. The ids keep their class because, unlike
    // a script or a skeleton, a load may name a resource of any class.
    std::vector<Ekr::tResourceId> mLoads;
    std::vector<u32> mTags;
    // Pairs of type and value in listing order. Repeated types are kept side by side, not
    // replaced.
    std::vector<std::pair<u32, u32>> mEnums;
    // Six numbers, the lower corner and then the upper one. Being optional, it separates "not
    // given" from a box of zeros: when it is absent, meshes, decals and grids write a box of their
    // own.
    std::optional<std::vector<f32>> mBounds;
    // Objects only: the scene file placed, a box, or a mesh with its mesh properties.
    std::string mPlace;
    // Marks a shape entity, which has neither a path nor a kind word to be recognised by.
    bool mBox = false;
    // Source path of the OBJ file, extension included. fWriteMesh derives the geometry file's path
    // from it.
    std::string mMesh;
    // The texture of a mesh, decal or terrain; the effect file of an effect.
    std::string mTexture;
    // Bit s stands for damage state s, so the default 1 is state 0 alone and a mask of 5 would be
    // states 0 and 2. Sixteen bits wide, which is why the parser limits the mask to 0xFFFF.
    u16 mStates = 1;
    // 0 for a state mesh, 1 once 'piece' is given.
    u8 mStateType = 0;
    f32 mSort = 0.0f;
    bool mLit = false;
    // Lights only: front and ambient colours and whether it casts shadows.
    f32 mColor[3] = {1.0f, 1.0f, 1.0f};
    f32 mAmbient[3] = {0.0f, 0.0f, 0.0f};
    bool mShadows = false;
    // The triangles read while parsing, set for meshes and null otherwise. Shared ownership lets a
    // block be copied or moved without copying the triangles.
    std::shared_ptr<tObjMesh> mObj;
    // The object's transform as a matrix. For a directional light it is rebuilt from the
    // direction, with just the transform's position kept.
    Math::tMat3f mPlacement = Math::tMat3f::cIdentity;
    // The other kinds: their word, numbers and, for decals, the texture.
    std::string mKind;
    // The numbers of a kind's line are split in two lists: fractional ones here, whole ones in
    // mWholes, each in the order of the line. For 'terrain 256 128 200 64' this holds 256 and 128,
    // and mWholes holds 200 and 64.
    std::vector<f32> mArgs;
    std::vector<u32> mWholes;
    std::vector<u32> mNext;
    // Greatest height of the hills formula; 0 multiplies it away and leaves the terrain flat.
    f32 mHills = 0.f;
    // A drawn terrain's geometry file.
    std::string mGeometry;
    // One entry per 'cover' line: unit size, cells a side, fade distance and instances a cell. The
    // scene, colour map and factor lists beside it run parallel to it, so entry c of all four
    // describes the same layer.
    std::vector<std::vector<f32>> mCovers;
    std::vector<std::string> mCoverScenes;
    // Each layer's colour map (compiled path, empty for none) and how strongly it tints.
    std::vector<std::string> mCoverColorMaps;
    std::vector<f32> mCoverColorFactors;
    // The scene only: its environment block as 45 words (floats, the occlusion's blur radius and
    // sharpness whole numbers), empty when it has none, and the directives given.
    std::vector<f32> mAtmosphere;
    // One bit per row of cAtmosphereDirectives, set once that directive has been read in full. It
    // is what detects a repeat, since the block's values are filled with defaults and cannot show
    // it.
    u32 mAtmosphereGiven = 0;
};

// The environment directives: their word, where their values start in the block (in words),
// and how many they take.
struct tAtmosphereDirective
{
    // A row claims the words from mAt up to, but not including, mAt + mCount.
    const char* mWord;
    u32 mAt;
    u32 mCount;
};
// Rows must not overlap and must stay within the 45 words. Fog starts at 5 and takes 8, so it
// covers words 5 to 12 and the height fog follows at 13. The tone map ends at word 30 and the
// effect colours begin at 32, so word 31 belongs to no directive and keeps its default. A row's
// position also gives its bit in mAtmosphereGiven.
constexpr tAtmosphereDirective cAtmosphereDirectives[] = {
    {"occlusion", 0, 5},     {"fog", 5, 8},      {"verticalfog", 13, 8},
    {"depthoffield", 21, 4}, {"tonemap", 25, 6}, {"effectcolours", 32, 13}};
// Laid out word for word as the record is written, so the order here has to match both the offsets
// in the table above and the fields of tSceneGraphDefaultAtmosphere.
constexpr f32 cAtmosphereDefaults[45] = {
    10.f, 0.5f, 1.f, 32.f, 8.f,                  // occlusion
    1.f, 1.f, 1.f, 1.f, 0.f, 100.f, 0.f, 0.f,    // fog
    1.f, 1.f, 1.f, 1.f, 0.f, 100.f, 0.f, 0.f,    // vertical fog
    0.f, 1000000.f, 1.f, 1.f,                    // depth of field
    0.18f, 1.f, 0.f, 10000.f, 1.f, 0.f,          // tone map
    1.f,                                         // animated-light intensity (unread)
    1.f, 1.f, 1.f, 1.f, 1.f, 1.f, 1.f, 1.f, 1.f, 1.f, 1.f, 1.f, 1.f};

// The kinds that take numbers first, then a transform: their word and number count.
struct tNumberedKind
{
    // For lights this is the second word of the line, the type after 'light'.
    const char* mWord;
    u32 mNumbers;
};
// The counts leave out the path that 'decal' and 'effect' take before their numbers. A word added
// here is parsed at once, but it also needs a branch in fKindRecord and in fWriteKind, because
// both treat a word they do not list as a terrain.
constexpr tNumberedKind cNumberedKinds[] = {{"path", 1}, {"camera", 1}, {"attachment", 1},
                                            {"grid", 3}, {"decal", 2},  {"terrain", 4},
                                            {"directional", 3}, {"point", 2}, {"effect", 1}};

// The compiled path a resource of the class is known by; empty when the path names a file of
// another class.
std::string fCompiledPath(const std::string& path, Rtti::tClassId classId)
{
    // The id carries the compiled name, so a source name and its compiled name give the same
    // result: a script named with .nut comes back with .nutb. Checking the class as well stops,
    // say, a texture from being taken where a scene is asked for. Callers turn the empty result
    // into their own message.
    const Ekr::tResourceId id = fResourceIdFromPath(tFilePathPtr(path));
    return !id.fIsNull() && id.mClassId == classId ? std::string(id.mPath.fView()) : std::string();
}

// Reads one property line into the block it belongs to. The branches are tried in turn, and the
// kind-specific ones test the block first, so a word used on the wrong sort of object falls
// through to the last line and is reported as no directive. A false return comes with a message
// already recorded, and it ends the parse; a block left half changed by a failing line is
// therefore not used.
bool fReadProperty(tSourceParser& parser, const tSourceLine& line, tBlock& block)
{
    const std::string& word = line.mWords[0];
    const std::size_t count = line.mWords.size();
    // True when the directive is new; otherwise it records the message and yields false. Callers
    // pass whether the field is already filled, which works because an accepted directive leaves
    // its field non-empty.
    const auto fOnce = [&](bool given) { return !given || parser.fFail(line, "'" + word + "' given twice"); };
    // False for the scene's own block alone. It lets 'bone' through for objects and turns the
    // environment directives away from them.
    const bool object = !block.mPlace.empty() || !block.mMesh.empty() || block.mBox || !block.mKind.empty();
    if (word == "name" || word == "create" || (word == "bone" && object))
    {
        // The three directives differ in nothing but the field they fill, so they share the
        // checks. The reference lets the repeat test and the assignment work on the chosen field.
        std::string& field = word == "name" ? block.mName : word == "create" ? block.mCreate : block.mBone;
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
        // The field is assigned before it is checked. An empty result means the path names no
        // script, and the message then quotes the word as it was written.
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
        // Ids are appended as they are read, with no check for repeats, and several 'load' lines
        // add up to one list.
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
        // The value is parsed only if the type was good, so one line gives one message, and
        // testing the value alone covers both.
        const std::optional<u32> value = type ? parser.fWhole(line, 2, 0xFFFFFFFFu) : std::nullopt;
        if (!value)
        {
            return false;
        }
        block.mEnums.emplace_back(*type, *value);
        return true;
    }
    for (const tAtmosphereDirective& directive : cAtmosphereDirectives)
    {
        if (word != directive.mWord)
        {
            continue;
        }
        // Tested after the word has matched, so the message can say that the directive belongs to
        // the scene instead of calling it unknown.
        if (object)
        {
            return parser.fFail(line, "'" + word + "' belongs to the scene, not an object");
        }
        // The word itself counts as one: 'tonemap' takes 6 numbers and so needs 7 words.
        if (count != directive.mCount + 1)
        {
            return parser.fFail(line, "'" + word + "' takes " + std::to_string(directive.mCount) + " numbers");
        }
        // The row's index in the table, taken from its address. This needs the loop to run over
        // references; a copy of the row would give a meaningless distance. 'verticalfog' is row 2
        // and so has bit 4.
        const u32 bit = 1u << (&directive - cAtmosphereDirectives);
        if (!fOnce((block.mAtmosphereGiven & bit) != 0))
        {
            return false;
        }
        // The first environment directive fills the whole block with defaults, and later ones
        // overwrite their own words. A scene with just 'fog' thus still gets a complete block, and
        // a scene with none keeps the vector empty, which tells fCompileSceneSource to write no
        // record.
        if (block.mAtmosphere.empty())
        {
            block.mAtmosphere.assign(std::begin(cAtmosphereDefaults), std::end(cAtmosphereDefaults));
        }
        for (u32 i = 0; i < directive.mCount; ++i)
        {
            const std::optional<f32> value = parser.fNumber(line, i + 1);
            if (!value)
            {
                return false;
            }
            // Index into the whole block, not into the directive. Words 3 and 4 are reached
            // through 'occlusion' alone, whose row starts at 0.
            const u32 at = directive.mAt + i;
            // The occlusion's blur radius and sharpness are stored as whole numbers.
            if ((at == 3 || at == 4) && !(*value >= 0.f && *value <= 65536.f && *value == std::floor(*value)))
            {
                return parser.fFail(line, "the blur radius and sharpness are whole numbers from 0 to 65536");
            }
            block.mAtmosphere[at] = *value;
        }
        // Set after the values have been read, so the bit stands for a complete directive.
        block.mAtmosphereGiven |= bit;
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
        // Equal corners pass, so a box may be flat or a single point.
        if (values[0] > values[3] || values[1] > values[4] || values[2] > values[5])
        {
            return parser.fFail(line, "the box's lower corner lies above its upper one");
        }
        block.mBounds = std::move(values);
        return true;
    }
    if (block.mKind == "path" && word == "next")
    {
        for (std::size_t i = 1; i < count; ++i)
        {
            const std::optional<u32> guid = parser.fWhole(line, i, 0xFFFFFFFFu);
            if (!guid)
            {
                return false;
            }
            block.mNext.push_back(*guid);
        }
        // The count is checked after the loop, which does not run for a bare 'next'. Several
        // 'next' lines add to the same list.
        return count >= 2 || parser.fFail(line, "'next' takes at least one GUID");
    }
    if (block.mKind == "terrain" && word == "hills")
    {
        // An empty result has two causes. With two words fNumber has already reported the bad
        // number, so the return below adds no message; with any other count nothing has been
        // reported yet, and the message is made there. 'states' and 'sort' follow the same
        // pattern.
        const std::optional<f32> height = count == 2 ? parser.fNumber(line, 1) : std::nullopt;
        if (!height)
        {
            return count == 2 ? false : parser.fFail(line, "'hills' takes one height");
        }
        block.mHills = *height;
        return true;
    }
    if (block.mKind == "terrain" && (word == "geometry" || word == "texture"))
    {
        const bool geometry = word == "geometry";
        // A wrong word count and a path of the wrong class both end as an empty string, so one
        // message serves for both.
        const std::string path =
            count == 2 ? fCompiledPath(line.mWords[1], geometry ? FixedId::tGeometryFile : FixedId::tTextureFile)
                       : std::string();
        if (path.empty())
        {
            return parser.fFail(line, geometry ? "'geometry' takes the path of a geometry file (.geob)"
                                               : "'texture' takes a texture (an image with a usage suffix)");
        }
        std::string& field = geometry ? block.mGeometry : block.mTexture;
        if (!fOnce(!field.empty()))
        {
            return false;
        }
        field = path;
        return true;
    }
    if (block.mKind == "terrain" && word == "cover")
    {
        // Six words without a colour map, eight with one. The map and its factor come together, so
        // seven words are refused.
        if (count != 6 && count != 8)
        {
            return parser.fFail(line, "'cover' takes a unit size, a cell count, a distance, a scene and a "
                                      "count, then perhaps a colour map and its factor");
        }
        const std::optional<f32> unit = parser.fNumber(line, 1);
        // Each value is read only if the one before it was good, so the first bad word is the one
        // reported and the last value, per, is set just when all five are good.
        const std::optional<u32> dim = unit ? parser.fWhole(line, 2, 256) : std::nullopt;
        const std::optional<f32> fade = dim ? parser.fNumber(line, 3) : std::nullopt;
        const std::string scene =
            fade ? fCompiledPath(line.mWords[4], FixedId::tSceneGraphFile) : std::string();
        const std::optional<u32> per = !scene.empty() ? parser.fWhole(line, 5, 64) : std::nullopt;
        if (!per)
        {
            // A bad number has been reported by the parser already. The scene path is the one step
            // that fails silently, so it alone needs a message here.
            return fade && scene.empty() ? parser.fFail(line, "'" + line.mWords[4] + "' is no scene file")
                                         : false;
        }
        // Written as a negated comparison so that a value that is not a number is refused along
        // with 0 and negatives.
        if (!(*unit > 0.f))
        {
            return parser.fFail(line, "a ground-cover cell has a size above 0");
        }
        std::string colorMap;
        f32 factor = 0.f;
        if (count == 8)
        {
            colorMap = fCompiledPath(line.mWords[6], FixedId::tTextureFile);
            if (colorMap.empty())
            {
                return parser.fFail(line, "'" + line.mWords[6] + "' is no texture (an image with a usage suffix)");
            }
            const std::optional<f32> given = parser.fNumber(line, 7);
            if (!given)
            {
                return false;
            }
            if (!(*given >= 0.f && *given <= 1.f))
            {
                return parser.fFail(line, "a colour map's factor lies from 0 to 1");
            }
            factor = *given;
        }
        // All four lists grow together, after the last check, so they stay the same length. The
        // cell count and the instance count go through f32 without loss, being small whole
        // numbers, and fTerrainSource casts them back.
        block.mCovers.push_back({*unit, static_cast<f32>(*dim), *fade, static_cast<f32>(*per)});
        block.mCoverScenes.push_back(scene);
        // Pushed even when empty, to keep the layers' indices in step.
        block.mCoverColorMaps.push_back(colorMap);
        block.mCoverColorFactors.push_back(factor);
        return true;
    }
    const bool light = block.mKind == "directional" || block.mKind == "point";
    if (light && (word == "color" || word == "ambient"))
    {
        // Points into the block, so the loop below writes the chosen colour directly. There is no
        // upper limit, which allows colours brighter than 1.
        f32* color = word == "color" ? block.mColor : block.mAmbient;
        if (count != 4)
        {
            return parser.fFail(line, "'" + word + "' takes three numbers");
        }
        for (std::size_t i = 1; i < 4; ++i)
        {
            const std::optional<f32> value = parser.fNumber(line, i);
            if (!value)
            {
                return false;
            }
            if (!(*value >= 0.0f))
            {
                return parser.fFail(line, "a light's colour is not negative");
            }
            color[i - 1] = *value;
        }
        return true;
    }
    if (light && word == "shadows")
    {
        block.mShadows = true;
        return count == 1 || parser.fFail(line, "'shadows' takes nothing");
    }
    if (!block.mMesh.empty() && word == "lit")
    {
        block.mLit = true;
        return count == 1 || parser.fFail(line, "'lit' takes nothing");
    }
    // A box gets in here with 'states' alone and leaves at that branch; the texture, piece and
    // sort branches are reached by meshes only.
    if ((!block.mMesh.empty() &&
         (word == "texture" || word == "states" || word == "piece" || word == "sort")) ||
        (block.mBox && word == "states"))
    {
        if (word == "texture")
        {
            if (count != 2)
            {
                return parser.fFail(line, "'texture' takes one path");
            }
            block.mTexture = fCompiledPath(line.mWords[1], FixedId::tTextureFile);
            return !block.mTexture.empty() ||
                   parser.fFail(line,
                                "'" + line.mWords[1] + "' is no texture (an image with a usage suffix)");
        }
        if (word == "states")
        {
            const std::optional<u32> mask = count == 2 ? parser.fWhole(line, 1, 0xFFFFu) : std::nullopt;
            if (!mask)
            {
                return count == 2 ? false : parser.fFail(line, "'states' takes one mask");
            }
            block.mStates = static_cast<u16>(*mask);
            return true;
        }
        if (word == "piece")
        {
            block.mStateType = 1;
            return count == 1 || parser.fFail(line, "'piece' takes nothing");
        }
        // What is left at this point is 'sort', so the word is not tested again.
        const std::optional<f32> offset = count == 2 ? parser.fNumber(line, 1) : std::nullopt;
        if (!offset)
        {
            return count == 2 ? false : parser.fFail(line, "'sort' takes one number");
        }
        block.mSort = *offset;
        return true;
    }
    return parser.fFail(line, "'" + word + "' is no directive of a scene");
}

// Fills the properties part that the scene's root and every object definition have in common; 'at'
// is the byte offset of that part within the image. Fields not given are skipped and keep what the
// reserved record holds.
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
    if (!block.mBone.empty())
    {
        writer.fPoint(at + offsetof(tEntityDefProperties, mBoneAttachment), writer.fStringEntry(block.mBone));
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
        // The writer reserves the array, links it from the field and returns the offset of its
        // first item; the items are then written one by one.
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
            // An item is two 32-bit words, the type at 0 and the value at 4, so items lie 8 bytes
            // apart.
            writer.fWrite<u32>(items + static_cast<u32>(8 * i), block.mEnums[i].first);
            writer.fWrite<u32>(items + static_cast<u32>(8 * i + 4), block.mEnums[i].second);
        }
    }
}

// Writes the box if the source gave one and otherwise leaves the field alone. The writers of
// meshes, decals and grids run later and fill in a default under the opposite condition, so a box
// from the source is not overwritten.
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

// Copies one node of the built tree into the record at 'at' and then its children, depth first.
// The caller provides the record: the root lies inside the sub-mesh, while the others are reserved
// here.
void fWriteKdNode(ImageWriter& writer, u32 at, const tKdNode& node)
{
    // A node with at least one child is a split. A leaf gets the axis value for none and position
    // 0 in place of whatever the built node holds.
    const bool split = node.mChildren[0] != nullptr || node.mChildren[1] != nullptr;
    writer.fWrite<u32>(at + offsetof(tPolySoupKdNode, mAxis),
                       split ? node.mAxis : Gfx::tPolySoupKdTree::cAxisNone);
    writer.fWrite<f32>(at + offsetof(tPolySoupKdNode, mSplitPosition), split ? node.mSplitPosition : 0.0f);
    if (node.mItems.fCount() != 0)
    {
        const u32 items = writer.fArray<u32>(at + offsetof(tPolySoupKdNode, mItems), node.mItems.fCount());
        for (u32 i = 0; i < node.mItems.fCount(); ++i)
        {
            writer.fWrite<u32>(items + 4 * i, node.mItems[i]);
        }
    }
    for (u32 i = 0; i < 2; ++i)
    {
        if (const tKdNode* child = node.mChildren[i].get())
        {
            const u32 stored = writer.fRun<tPolySoupKdNode>(1);
            // The two child pointers are the first two words of the node record, hence 4 * i. For
            // an absent child the pointer is not written.
            writer.fPoint(at + 4 * i, stored);
            fWriteKdNode(writer, stored, *child);
        }
    }
}

// A Phong surface of the colour map (white without one), diffuse only: the first shaders of the
// material file's lists (the colour passes' unlit-by-count lighting pixel shader 0, the G-buffer
// pass's 0 and the plain depth shadow pass), no specular, opaque.
void fWritePhongSurface(ImageWriter& writer, u32 material, const std::string& texture)
{
    writer.fWrite<tMaterialPassShaders>(material + offsetof(tPhongMaterial, mLightingPass), {0, 0});
    writer.fWrite<tMaterialPassShaders>(material + offsetof(tPhongMaterial, mShadowMapPass), {0, 0});
    if (!texture.empty())
    {
        writer.fPoint(material + offsetof(tPhongMaterial, mDiffuseMap),
                      writer.fResourcePtrEntry(FixedId::tTextureFile, texture));
    }
    const Math::tVec4f identityUv(1.0f, 1.0f, 0.0f, 0.0f);
    for (const u32 at : {offsetof(tPhongMaterial, mDiffuseUvXform), offsetof(tPhongMaterial, mSpecColorUvXform),
                         offsetof(tPhongMaterial, mEmissiveUvXform), offsetof(tPhongMaterial, mNormalUvXform)})
    {
        writer.fWrite(material + at, identityUv);
    }
    writer.fWrite(material + offsetof(tPhongMaterial, mDiffuseColor), Math::tVec4f(1.0f, 1.0f, 1.0f, 1.0f));
    // Bump depth 1, no specular size, opaque, back faces not flipped.
    writer.fWrite(material + offsetof(tPhongMaterial, mBumpDepth_SpecSize_Opacity_BackFaceFlip),
                  Math::tVec4f(1.0f, 0.0f, 1.0f, 1.0f));
}

// The mesh of one OBJ file: one sub-mesh over the geometry file's buffer 0, full-bright unless
// lit.
void fWriteMesh(ImageWriter& writer, u32 def, const tBlock& object)
{
    // Loaded by fParseScene, which refuses a mesh line whose OBJ file cannot be read, so the
    // pointer is set for every mesh that gets here.
    const tObjMesh& obj = *object.mObj;
    Math::tAabbf bounds;
    // Starts from an inverted box so that the first point defines it; growing from an ordinary box
    // would keep that box's own extent in the result.
    bounds.fInvalidate();
    for (const Math::tVec3f& p : obj.mPositions)
    {
        bounds.fGrow(p);
    }
    const u32 mesh = writer.fRun<tMesh>(1);
    writer.fPoint(def + offsetof(tMeshEntityDef, mMesh), mesh);
    writer.fWrite<Math::tAabbf>(mesh + offsetof(tMesh, mBounds), bounds);
    // Swaps the extension: 'models/rock.obj' loses its last 4 characters and becomes
    // 'models/rock.geob'. The parser has made sure that the path ends in '.obj'. The geometry file
    // is referenced here, not read or checked.
    const std::string geometry =
        fCompiledPath(object.mMesh.substr(0, object.mMesh.size() - 4) + ".geob", FixedId::tGeometryFile);
    writer.fPoint(mesh + offsetof(tMesh, mGeometryFile),
                  writer.fResourcePtrEntry(FixedId::tGeometryFile, geometry));
    const u32 sub = writer.fArray<tSubMesh>(mesh + offsetof(tMesh, mSubMeshes), 1);
    // With a single sub-mesh both boxes are the same.
    writer.fWrite<Math::tAabbf>(sub + offsetof(tSubMesh, mBounds), bounds);

    const u32 vertexCount = static_cast<u32>(obj.mPositions.size());
    // The positions are stored in the scene image too, beside the reference to the geometry file;
    // together with the triangles and the tree below they form the sub-mesh's polygon soup. A
    // position is three floats, 12 bytes.
    const u32 vertices = writer.fArray<Math::tVec3f>(sub + offsetof(tSubMesh, mVertices), vertexCount);
    for (u32 i = 0; i < vertexCount; ++i)
    {
        writer.fWrite<Math::tVec3f>(vertices + 12 * i, obj.mPositions[i]);
    }
    const u32 triangleCount = static_cast<u32>(obj.mIndices.size() / 3);
    // An in-memory copy of the triangles for the tree build, filled in the same loop as the stored
    // ones so that both have the same numbering.
    std::vector<tPolySoupTriangle> triangles(triangleCount);
    const u32 stored = writer.fArray<tPolySoupTriangle>(sub + offsetof(tSubMesh, mTriangles), triangleCount);
    for (u32 i = 0; i < triangleCount; ++i)
    {
        for (u32 k = 0; k < 3; ++k)
        {
            triangles[i].mIndices[k] = obj.mIndices[3 * i + k];
            // Triangle records lie 16 bytes apart, of which the three corner indices take the
            // first 12. Corner 2 of triangle 3 is thus at byte 48 + 8 = 56.
            writer.fWrite<u32>(stored + 16 * i + 4 * k, obj.mIndices[3 * i + k]);
        }
    }
    Gfx::tPolySoupKdTree tree;
    // Takes pointers and counts, not copies: the positions belong to the object's mesh and the
    // triangles to the vector above, and both live longer than the tree.
    tree.fBuild({obj.mPositions.data(), vertexCount, triangles.data(), triangleCount});
    const u32 kd = sub + offsetof(tSubMesh, mPolySoupKDTree);
    writer.fWrite<Math::tAabbf>(kd + offsetof(lip::tPolySoupKdTree, mBounds), tree.fBounds());
    // The root node is part of the tree record, so it is written in place and needs no run of its
    // own.
    fWriteKdNode(writer, kd + offsetof(lip::tPolySoupKdTree, mFirstSplit), tree.fBuiltTree().fRoot());

    // The record type has to agree with the material file named below and with the type-specific
    // fields filled in after it, all of which follow mLit.
    const u32 material =
        object.mLit ? writer.fRecords<tPhongMaterial>(1) : writer.fRecords<tFullBrightMaterial>(1);
    writer.fPoint(sub + offsetof(tSubMesh, mMaterial), material);
    writer.fPoint(material + offsetof(tMaterial, mMaterialFile),
                  writer.fResourcePtrEntry(FixedId::tMaterialFile,
                                           fCompiledPath(object.mLit ? "shaders/engine/phong.mtlb"
                                                                     : "shaders/engine/fullbright.mtlb",
                                                         FixedId::tMaterialFile)));
    if (object.mLit)
    {
        fWritePhongSurface(writer, material, object.mTexture);
    }
    else if (!object.mTexture.empty())
    {
        writer.fPoint(material + offsetof(tFullBrightMaterial, mColorMap) +
                          offsetof(lip::tTextureReference, mLip),
                      writer.fResourcePtrEntry(FixedId::tTextureFile, object.mTexture));
    }
    // Opaque: colour writes, depth test and depth writes, back faces culled.
    writer.fWrite<u32>(material + offsetof(tMaterial, mRenderState) + offsetof(lip::tRenderState, mFlags),
                       Gfx::tRenderState::cColorWrites | Gfx::tRenderState::cDepthTest |
                           Gfx::tRenderState::cDepthWrites);
    if (!object.mLit)
    {
        writer.fWrite<u16>(material + offsetof(tFullBrightMaterial, mShaderSlotVS), 0);
        writer.fWrite<u16>(material + offsetof(tFullBrightMaterial, mShaderSlotPS), 1);
    }

    // The sub-mesh also describes how a vertex is laid out. Building it from fObjVertexElements
    // keeps that layout defined in one place, so nothing about it is spelled out here.
    const std::vector<Gfx::tVertexElement> elements = fObjVertexElements();
    const Gfx::tVertexFormat format(elements.data(), static_cast<u32>(elements.size()));
    const u32 vram = writer.fRun<tVertexFormatVRam>(1);
    writer.fPoint(sub + offsetof(tSubMesh, mVertexFormat), vram);
    const u32 items =
        writer.fArray<lip::tVertexElement>(vram + offsetof(tVertexFormatVRam, base), format.fCount());
    for (u32 i = 0; i < format.fCount(); ++i)
    {
        // Goes through the format object, not the element list, so the stored items follow its
        // count and order. An item takes 8 bytes.
        writer.fWrite(items + 8 * i, format[i]);
    }

    writer.fWrite<u16>(def + offsetof(tMeshEntityDef, mStateMask), object.mStates);
    writer.fWrite<u8>(def + offsetof(tMeshEntityDef, mStateType), object.mStateType);
    writer.fWrite<f32>(def + offsetof(tMeshEntityDef, mSortOffset), object.mSort);
    // fWriteBounds has already stored a box from the source; without one, the entity takes the
    // mesh's own, in the mesh's space before the placement.
    if (!object.mBounds)
    {
        writer.fWrite<Math::tAabbf>(def + offsetof(tEntityDef, mBounds), bounds);
    }
}

// Reserves the definition record for a kind word and returns its offset. The last line takes
// whatever was not matched, which for the words in cNumberedKinds is 'terrain' alone.
u32 fKindRecord(ImageWriter& writer, const std::string& kind)
{
    if (kind == "path")
    {
        return writer.fRecords<tPathEntityDef>(1);
    }
    if (kind == "camera")
    {
        return writer.fRecords<tCameraEntityDef>(1);
    }
    if (kind == "attachment")
    {
        return writer.fRecords<tAttachmentEntityDef>(1);
    }
    if (kind == "grid")
    {
        return writer.fRecords<t3dGridEntityDef>(1);
    }
    if (kind == "decal")
    {
        return writer.fRecords<tPathDecalEntityDef>(1);
    }
    if (kind == "directional" || kind == "point")
    {
        return writer.fRecords<tLightEntityDef>(1);
    }
    if (kind == "effect")
    {
        return writer.fRecords<tEffectRefEntityDef>(1);
    }
    return writer.fRecords<tHeightFieldMeshEntityDef>(1);
}

// A flat rectangle of a decal, w x d around the origin, facing up.
void fWriteDecal(ImageWriter& writer, u32 def, const tBlock& object)
{
    // Half sizes, since the rectangle is centred: a decal of 4 x 2 has x from -2 to 2 and z from
    // -1 to 1. Each corner row holds x, z, u and v, with the texture's origin at the corner of
    // lowest x and z.
    const f32 w = object.mArgs[0] / 2.f;
    const f32 d = object.mArgs[1] / 2.f;
    const f32 corners[4][4] = {{-w, -d, 0.f, 0.f}, {w, -d, 1.f, 0.f}, {w, d, 1.f, 1.f}, {-w, d, 0.f, 1.f}};
    const u32 verts = writer.fArray<Gfx::tDecalRenderVertex>(def + offsetof(tPathDecalEntityDef, mVerts), 4);
    for (u32 i = 0; i < 4; ++i)
    {
        const u32 at = verts + i * static_cast<u32>(sizeof(Gfx::tDecalRenderVertex));
        writer.fWrite(at + offsetof(Gfx::tDecalRenderVertex, mP),
                      Math::tVec3f(corners[i][0], 0.f, corners[i][1]));
        writer.fWrite(at + offsetof(Gfx::tDecalRenderVertex, mN), Math::tVec3f(0.f, 1.f, 0.f));
        writer.fWrite(at + offsetof(Gfx::tDecalRenderVertex, mTan), Math::tVec4f(1.f, 0.f, 0.f, 1.f));
        writer.fWrite(at + offsetof(Gfx::tDecalRenderVertex, mUv),
                      Math::tVec2f(corners[i][2], corners[i][3]));
        writer.fWrite<u32>(at + offsetof(Gfx::tDecalRenderVertex, mColor), 0xFFFFFFFFu);
    }
    // Two triangles sharing the edge between corners 1 and 3. Both are wound so that the cross
    // product of their edges points along +y, the same way as the normals written above; reversing
    // the order would turn the faces down.
    static constexpr u16 cIndices[6] = {0, 3, 1, 1, 3, 2};
    const u32 indices = writer.fArray<u16>(def + offsetof(tPathDecalEntityDef, mTriIndices), 6);
    for (u32 i = 0; i < 6; ++i)
    {
        writer.fWrite<u16>(indices + 2 * i, cIndices[i]);
    }
    // The parser refuses a decal without a texture, so the path is not empty here.
    writer.fPoint(def + offsetof(tPathDecalEntityDef, mDiffuseTexture),
                  writer.fResourcePtrEntry(FixedId::tTextureFile, object.mTexture));
    writer.fWrite<u8>(def + offsetof(tPathDecalEntityDef, mAcceptsLights), 1);
    writer.fWrite<s8>(def + offsetof(tPathDecalEntityDef, mDepthBias), -1);
    if (!object.mBounds)
    {
        // Flat in y, as the rectangle is.
        writer.fWrite(def + offsetof(tEntityDef, mBounds),
                      Math::tAabbf(Math::tVec3f(-w, 0.f, -d), Math::tVec3f(w, 0.f, d)));
    }
}

// Fills a light's definition. A directional light's direction is not written here: fParseScene has
// already turned it into the object's placement, so the description carries the colours, and for a
// point light its radii.
void fWriteLight(ImageWriter& writer, u32 def, const tBlock& object)
{
    Gfx::tLight light;
    light.fSetColors(Math::tVec3f(object.mColor[0], object.mColor[1], object.mColor[2]),
                     Math::tVec3f(object.mAmbient[0], object.mAmbient[1], object.mAmbient[2]));
    if (object.mKind == "point")
    {
        // No cone: it shines all round.
        light.fSetTypePoint(Math::tVec2f(object.mArgs[0], object.mArgs[1]), Math::tVec2f(180.0f, 180.0f));
    }
    // The whole description is stored as one block of bytes, so the type and colours must be set
    // before this line.
    writer.fWrite(def + offsetof(tLightEntityDef, mLightDesc), light);
    writer.fWrite<u8>(def + offsetof(tLightEntityDef, mCastsShadows), object.mShadows ? 1 : 0);
    // All bits set: no lens flare.
    writer.fWrite<u32>(def + offsetof(tLightEntityDef, mLenseFlareKey), ~0u);
    // Follows the 'shadows' line together with the flag above: 1 with it, 0 without it. The blur
    // is written either way.
    writer.fWrite<f32>(def + offsetof(tLightEntityDef, mShadowIntensity), object.mShadows ? 1.0f : 0.0f);
    writer.fWrite<f32>(def + offsetof(tLightEntityDef, mShadowBlur), 50.0f);
}

// The height field a terrain object describes.
tHeightFieldSource fTerrainSource(const tBlock& object)
{
    tHeightFieldSource source;
    source.mLengthX = object.mArgs[0];
    source.mLengthZ = object.mArgs[1];
    // The source line gives one resolution and one chunk size, used for both axes. They sit in
    // mWholes because the parser puts the last two of a terrain's four numbers there.
    source.mResX = source.mResZ = object.mWholes[0];
    source.mChunkQuadsX = source.mChunkQuadsZ = object.mWholes[1];
    // The resolution asked for is just a wish: the real vertex count also depends on the lengths
    // and the quads per chunk. The heights have to be made for the logical vertices it returns,
    // one each, or they would not line up with the field.
    const Gfx::tHeightField::tRez rez =
        Gfx::tHeightField::fComputeRez(source.mLengthX, source.mLengthZ, source.mResX, source.mResZ,
                                       source.mChunkQuadsX, source.mChunkQuadsZ);
    // z outside and x inside gives the row-major order that mHeights is defined in.
    for (u32 j = 0; j < rez.mLogicalResZ; ++j)
    {
        for (u32 i = 0; i < rez.mLogicalResX; ++i)
        {
            // Spreads the vertices evenly from one edge to the other with the origin in the
            // middle. With 257 vertices over a length of 256, vertex 0 is at -128, vertex 128 at 0
            // and vertex 256 at 128. Dividing by the count less one is what puts the last vertex
            // exactly on the edge.
            const f32 x = static_cast<f32>(i) / static_cast<f32>(rez.mLogicalResX - 1) * rez.mLengthX -
                          rez.mLengthX / 2.f;
            const f32 z = static_cast<f32>(j) / static_cast<f32>(rez.mLogicalResZ - 1) * rez.mLengthZ -
                          rez.mLengthZ / 2.f;
            source.mHeights.push_back(object.mHills * std::sin(x / 8.f) * std::cos(z / 8.f));
        }
    }
    for (std::size_t c = 0; c < object.mCovers.size(); ++c)
    {
        const std::vector<f32>& values = object.mCovers[c];
        tGroundCoverSource cover;
        cover.mUnitSize = values[0];
        cover.mDimX = cover.mDimZ = static_cast<u32>(values[1]);
        cover.mFadeDist = values[2];
        // One element per layer, so the instance list, ordered by cell and then by element, has
        // exactly one entry per cell.
        cover.mElements = {object.mCoverScenes[c]};
        cover.mColorMap = object.mCoverColorMaps[c];
        cover.mColorFactors = {object.mCoverColorFactors[c]};
        const u32 per = static_cast<u32>(values[3]);
        // The instances of a cell on a small grid across it, at the terrain's height there.
        const u32 side = static_cast<u32>(std::ceil(std::sqrt(static_cast<f32>(std::max(per, 1u)))));
        for (u32 z = 0; z < cover.mDimZ; ++z)
        {
            for (u32 x = 0; x < cover.mDimX; ++x)
            {
                std::vector<Math::tMat3f> cell;
                for (u32 k = 0; k < per; ++k)
                {
                    // Cell, then place within the cell, then centring of the whole cloud. With
                    // cells of size 4, 8 a side and one instance each, cell 0 gives (0 + 0.5) * 4
                    // - 16 = -14. The added 0.5 puts an instance in the middle of its place, so
                    // none lies on a cell's border.
                    const f32 fx =
                        (static_cast<f32>(x) + (static_cast<f32>(k % side) + 0.5f) / static_cast<f32>(side)) *
                            cover.mUnitSize -
                        cover.mUnitSize * static_cast<f32>(cover.mDimX) / 2.f;
                    // The same along z, with the row k / side where x uses the column k % side.
                    // For a side of 3, instance 5 is in column 2 of row 1.
                    const f32 fz =
                        (static_cast<f32>(z) + (static_cast<f32>(k / side) + 0.5f) / static_cast<f32>(side)) *
                            cover.mUnitSize -
                        cover.mUnitSize * static_cast<f32>(cover.mDimZ) / 2.f;
                    Math::tMat3f m = Math::tMat3f::cIdentity;
                    // Uses the same formula as the vertices, worked out at the instance's own
                    // position, which need not be a vertex. If the shape of the hills changes,
                    // both places have to change together.
                    m.fSetTranslation(
                        Math::tVec3f(fx, object.mHills * std::sin(fx / 8.f) * std::cos(fz / 8.f), fz));
                    cell.push_back(m);
                }
                // Pushed even when the cell holds no instance, because a cell is found by its
                // index in this list.
                cover.mInstances.push_back(std::move(cell));
            }
        }
        source.mGroundCover.push_back(std::move(cover));
    }
    return source;
}

// Writes the height field and, if a geometry file is named, what is needed to draw it. Without
// 'geometry' the terrain gets no geometry file and no material, and a 'texture' line then has no
// effect.
void fWriteTerrain(ImageWriter& writer, u32 def, const tBlock& object)
{
    const tHeightFieldSource source = fTerrainSource(object);
    fWriteHeightField(writer, def, source);
    if (object.mGeometry.empty())
    {
        return;
    }
    writer.fPoint(def + offsetof(tHeightFieldMeshEntityDef, mGeometryFile),
                  writer.fResourcePtrEntry(FixedId::tGeometryFile, object.mGeometry));
    // The engine's height-field material over the colour map: one atlas tile, plain vertices,
    // opaque.
    const u32 material = writer.fRecords<lip::tHeightFieldMaterial>(1);
    writer.fPoint(def + offsetof(tHeightFieldMeshEntityDef, mMaterial), material);
    writer.fPoint(material + offsetof(tMaterial, mMaterialFile),
                  writer.fResourcePtrEntry(FixedId::tMaterialFile,
                                           fCompiledPath("shaders/engine/heightfield.mtlb", FixedId::tMaterialFile)));
    writer.fWrite<u32>(material + offsetof(tMaterial, mRenderState) + offsetof(lip::tRenderState, mFlags),
                       Gfx::tRenderState::cColorWrites | Gfx::tRenderState::cDepthTest |
                           Gfx::tRenderState::cDepthWrites);
    // The height field's own parameters form a nested part of the material, so the offsets below
    // count from here and not from the material's start.
    const u32 base = material + offsetof(lip::tHeightFieldMaterial, base);
    if (!object.mTexture.empty())
    {
        writer.fPoint(base + offsetof(tHeightFieldMaterialBase, mDiffuseMap) + offsetof(lip::tTextureReference, mLip),
                      writer.fResourcePtrEntry(FixedId::tTextureFile, object.mTexture));
    }
    // The lengths from the source line, not those of the computed resolution.
    writer.fWrite(base + offsetof(tHeightFieldMaterialBase, mWorldSpaceDims),
                  Math::tVec2f(source.mLengthX, source.mLengthZ));
    writer.fWrite(base + offsetof(tHeightFieldMaterialBase, mAtlasCount), Math::tVec2f(1.f, 1.f));
}

// Fills in what belongs to one kind of definition. The branches must agree with fKindRecord on the
// record type, since the offsets used here are meaningful for that record alone, and what reaches
// the last branch is taken as a terrain.
void fWriteKind(ImageWriter& writer, u32 def, const tBlock& object)
{
    if (object.mKind == "path")
    {
        writer.fWrite<u32>(def + offsetof(tPathEntityDef, mGuid), object.mWholes[0]);
        if (!object.mNext.empty())
        {
            const u32 items = writer.fArray<u32>(def + offsetof(tPathEntityDef, mNextPoints),
                                                 static_cast<u32>(object.mNext.size()));
            for (std::size_t i = 0; i < object.mNext.size(); ++i)
            {
                writer.fWrite<u32>(items + static_cast<u32>(4 * i), object.mNext[i]);
            }
        }
    }
    else if (object.mKind == "camera")
    {
        writer.fWrite<f32>(def + offsetof(tCameraEntityDef, mLensProperties), object.mArgs[0]);
    }
    else if (object.mKind == "attachment")
    {
        // Fits in 16 bits because the parser limits an attachment's mask to 0xFFFF.
        writer.fWrite<u16>(def + offsetof(tAttachmentEntityDef, mStateMask),
                           static_cast<u16>(object.mWholes[0]));
    }
    else if (object.mKind == "grid")
    {
        writer.fWrite(def + offsetof(t3dGridEntityDef, mCellCounts),
                      Math::tVec3u(object.mWholes[0], object.mWholes[1], object.mWholes[2]));
        if (!object.mBounds)
        {
            // The box of a grid before its placement, the cube from -1 to 1, whatever its cell
            // counts are.
            writer.fWrite(def + offsetof(tEntityDef, mBounds),
                          Math::tAabbf(Math::tVec3f(-1.f), Math::tVec3f(1.f)));
        }
    }
    else if (object.mKind == "decal")
    {
        fWriteDecal(writer, def, object);
    }
    else if (object.mKind == "directional" || object.mKind == "point")
    {
        fWriteLight(writer, def, object);
    }
    else if (object.mKind == "effect")
    {
        writer.fPoint(def + offsetof(tEffectRefEntityDef, mReferenceFile),
                      writer.fResourcePtrEntry(FixedId::tFxFile, object.mTexture));
        // The cast is exact: the parser has let through only whole numbers from -1 to 1000000,
        // which f32 holds without rounding.
        writer.fWrite<s32>(def + offsetof(tEffectRefEntityDef, mLoopCount), static_cast<s32>(object.mArgs[0]));
        writer.fWrite<u16>(def + offsetof(tEffectRefEntityDef, mStateMask), tEffectRefEntityDef::cDefaultStateMask);
    }
    else
    {
        fWriteTerrain(writer, def, object);
    }
}
} // namespace

namespace
{
// The scene's own block and its objects, or false with the message of the first fault.
bool fParseScene(std::string_view source, std::string& error, const tReadSceneFile& read, tBlock& scene,
                 std::vector<tBlock>& objects)
{
    const std::vector<tSourceLine> lines = fSourceLines(source);
    tSourceParser parser(error);
    if (lines.empty() || lines[0].mWords[0] != "scene" || lines[0].mWords.size() != 1)
    {
        error = (lines.empty() ? std::string("1") : std::to_string(lines[0].mNumber)) +
                ": a scene source starts with the directive 'scene'";
        return false;
    }
    // An object line opens a new block and goes on to the next line; anything that opens no object
    // falls to the bottom of the loop as a property.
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
            // Words from index 2 on, after the directive and its path. With nothing left on the
            // line the placement is the identity.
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
        if (line.mWords[0] == "mesh")
        {
            tBlock object;
            object.mLine = line.mNumber;
            const std::string path = line.mWords.size() >= 2 ? line.mWords[1] : std::string();
            // Five characters is the shortest possible name, as 'a.obj'. Paths that start with a
            // slash or backslash, or contain '..' or a colon, are refused, so the reader is asked
            // for paths relative to the game root alone.
            if (path.size() < 5 || path.compare(path.size() - 4, 4, ".obj") != 0 || path[0] == '/' ||
                path[0] == '\\' || path.find("..") != std::string::npos ||
                path.find(':') != std::string::npos)
            {
                return parser.fFail(line, "'mesh' takes the path of an OBJ file below the game root");
            }
            std::string text;
            std::string why;
            // The reader is supplied by the caller and may be absent. A source with a mesh then
            // fails on that line, while one without meshes compiles without it.
            if (!read || !read(path, text, why))
            {
                return parser.fFail(line, "'" + path + "' cannot be read" + (why.empty() ? "" : ": " + why));
            }
            // The mesh is parsed here and not when it is written, so a bad OBJ file is reported
            // with the line that names it.
            object.mObj = std::make_shared<tObjMesh>();
            if (!fReadObj(text, *object.mObj, why))
            {
                return parser.fFail(line, path + ": " + why);
            }
            object.mMesh = path;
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
        // A light names its type first: 'light directional' or 'light point'.
        const bool light = line.mWords[0] == "light";
        // A bare 'light' keeps its own word, which matches no row, and so ends in the message
        // about the missing type.
        const std::string& kindWord = light && line.mWords.size() >= 2 ? line.mWords[1] : line.mWords[0];
        const tNumberedKind* numbered = nullptr;
        for (const tNumberedKind& kind : cNumberedKinds)
        {
            const bool lightKind = kind.mWord == std::string_view("directional") ||
                                   kind.mWord == std::string_view("point");
            // The second test ties the light types to the word 'light': 'point 2 10' without it
            // finds no row and ends as an unknown directive, and 'light camera' finds none either.
            numbered = kindWord == kind.mWord && light == lightKind ? &kind : numbered;
        }
        if (light && numbered == nullptr)
        {
            return parser.fFail(line, "'light' takes its type: 'directional' or 'point'");
        }
        if (numbered != nullptr)
        {
            tBlock object;
            object.mLine = line.mNumber;
            object.mKind = numbered->mWord;
            // Index of the next word to read. It starts after the kind word or words, moves past
            // the path of a decal or effect, then past the numbers, and finally marks where the
            // transform begins. For 'light point 2 10 pos 0 5 0' the numbers are words 2 and 3 and
            // the transform starts at 4.
            std::size_t at = light ? 2 : 1;
            if (object.mKind == "decal")
            {
                object.mTexture = line.mWords.size() >= 2
                                      ? fCompiledPath(line.mWords[1], FixedId::tTextureFile)
                                      : std::string();
                if (object.mTexture.empty())
                {
                    return parser.fFail(line, "'decal' takes a texture (an image with a usage suffix)");
                }
                at = 2;
            }
            if (object.mKind == "effect")
            {
                object.mTexture = line.mWords.size() >= 2 ? fCompiledPath(line.mWords[1], FixedId::tFxFile)
                                                          : std::string();
                if (object.mTexture.empty())
                {
                    return parser.fFail(line, "'effect' takes an effect file (.fxml or .fxb)");
                }
                at = 2;
            }
            // Checked up front so that the loop below finds a word for each number; what follows
            // the numbers is left to fTransform.
            if (line.mWords.size() < at + numbered->mNumbers)
            {
                return parser.fFail(line, "'" + object.mKind + "' takes " +
                                              std::to_string(numbered->mNumbers) + " number(s)");
            }
            for (u32 i = 0; i < numbered->mNumbers; ++i, ++at)
            {
                // GUIDs, masks, cell counts and resolutions are whole numbers, kept exactly.
                const bool whole = object.mKind == "path" || object.mKind == "attachment" ||
                                   object.mKind == "grid" || (object.mKind == "terrain" && i >= 2);
                // The attachment limit is the width of its mask field. Those for terrains and
                // grids bound the amount of data a single line can ask for.
                const u32 maximum = object.mKind == "attachment" ? 0xFFFFu
                                    : object.mKind == "terrain"  ? 4096u
                                    : object.mKind == "grid"     ? 1024u
                                                                 : 0xFFFFFFFFu;
                if (whole)
                {
                    const std::optional<u32> value = parser.fWhole(line, at, maximum);
                    if (!value)
                    {
                        return false;
                    }
                    object.mWholes.push_back(*value);
                    continue;
                }
                const std::optional<f32> value = parser.fNumber(line, at);
                if (!value)
                {
                    return false;
                }
                object.mArgs.push_back(*value);
            }
            // Checked here because the number is read as f32 and later cast to an integer.
            // Comparing within a negated test also refuses a value that is not a number.
            if (object.mKind == "effect" && !(object.mArgs[0] >= -1.0f && object.mArgs[0] <= 1000000.0f &&
                                              object.mArgs[0] == std::floor(object.mArgs[0])))
            {
                return parser.fFail(line, "an effect plays a whole number of times, -1 for ever");
            }
            // Resolution and quads are unsigned, so the test below 1 is a test for 0.
            if (object.mKind == "terrain" && (!(object.mArgs[0] > 0.f) || !(object.mArgs[1] > 0.f) ||
                                              object.mWholes[0] < 1 || object.mWholes[1] < 1))
            {
                return parser.fFail(line, "a terrain has lengths above 0 and at least one vertex and quad");
            }
            // The squared length is enough to tell a zero vector, from which no direction could be
            // made. The vector need not have length 1.
            if (object.mKind == "directional" &&
                !(object.mArgs[0] * object.mArgs[0] + object.mArgs[1] * object.mArgs[1] +
                      object.mArgs[2] * object.mArgs[2] >
                  0.0f))
            {
                return parser.fFail(line, "a directional light shines along a direction of some length");
            }
            // Equal radii pass; an outer radius of 0 does not.
            if (object.mKind == "point" &&
                !(object.mArgs[0] >= 0.0f && object.mArgs[1] > 0.0f && object.mArgs[0] <= object.mArgs[1]))
            {
                return parser.fFail(line, "a point light's radii run from 0 up: the inner one, then the outer");
            }
            Math::tPRSXformf xform;
            bool given = false;
            if (!parser.fTransform(line, at, xform, given))
            {
                return false;
            }
            object.mPlacement = Math::tMat3f(xform);
            if (object.mKind == "directional")
            {
                // The light shines along its z axis; it keeps the transform's position.
                const Math::tVec3f position = object.mPlacement.fTranslation();
                // Replaces the whole matrix, so the transform's scale is lost along with its
                // rotation. The position has to be taken before this and put back after it.
                object.mPlacement = Gfx::fLightMatrixFromDirection(
                    Math::tVec3f(object.mArgs[0], object.mArgs[1], object.mArgs[2]));
                object.mPlacement.fSetTranslation(position);
            }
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
        // Properties belong to the object opened last, or to the scene while there is none. Lines
        // about the scene must therefore come before its first object; a 'name' after a 'place'
        // names the placed object.
        if (!fReadProperty(parser, line, objects.empty() ? scene : objects.back()))
        {
            return false;
        }
    }

    // Boxes get their default bounds after the whole text has been read. Set when the box was
    // opened, they would make a later 'bounds' line look like a second one.
    for (tBlock& object : objects)
    {
        if (object.mBox && !object.mBounds)
        {
            object.mBounds = std::vector<f32>{-1.f, -1.f, -1.f, 1.f, 1.f, 1.f};
        }
    }
    return true;
}
} // namespace

// Compiles a whole source into a scene image. Everything is parsed before the first record is
// made, so the writing stage works on checked blocks and has no failure path of its own.
bool fCompileSceneSource(std::string_view source, std::vector<u8>& image, std::string& error,
                         const tReadSceneFile& read)
{
    tBlock scene;
    std::vector<tBlock> objects;
    if (!fParseScene(source, error, read, scene, objects))
    {
        return false;
    }
    ImageWriter writer;
    // The root record comes first and so lies at offset 0, which is why its fields are addressed
    // below by their bare offsets.
    writer.fRoot<tSceneGraphFile>();
    writer.fFileHeader(FixedId::tSceneGraphFile, cSceneGraphFileVersion);
    fWriteProperties(writer, offsetof(tSceneGraphFile, mProperties), scene);
    fWriteBounds(writer, offsetof(tSceneGraphFile, mBounds), scene);
    writer.fWrite<Math::tMat3f>(offsetof(tSceneGraphFile, mSkeletonBinding), Math::tMat3f::cIdentity);
    writer.fWrite<Math::tMat3f>(offsetof(tSceneGraphFile, mSkeletonBindingInv), Math::tMat3f::cIdentity);
    // Non-empty as soon as one environment directive was read. A scene without any has no such
    // record, and its pointer is not written.
    if (!scene.mAtmosphere.empty())
    {
        const u32 at = writer.fRecords<tSceneGraphDefaultAtmosphere>(1);
        writer.fPoint(offsetof(tSceneGraphFile, mDefaultAtmosphere), at);
        for (u32 i = 0; i < scene.mAtmosphere.size(); ++i)
        {
            // Words 3 and 4, the blur radius and sharpness, are integers in the record although
            // the block holds them as floats. Writing them as f32 would store the bits of a float:
            // 32 would be read back as 0x42000000.
            if (i == 3 || i == 4)
            {
                writer.fWrite<u32>(at + 4 * i, static_cast<u32>(scene.mAtmosphere[i]));
                continue;
            }
            writer.fWrite<f32>(at + 4 * i, scene.mAtmosphere[i]);
        }
    }
    if (!objects.empty())
    {
        // A table of 4-byte pointers, one per object, in the order of the source, which sets the
        // order they spawn in. The definitions vary in size and so are reserved apart from the
        // table.
        const u32 pointers = writer.fArray<Ptr<tEntityDef>>(offsetof(tSceneGraphFile, mObjects),
                                                            static_cast<u32>(objects.size()));
        for (std::size_t i = 0; i < objects.size(); ++i)
        {
            const tBlock& object = objects[i];
            // Picks the record type from what the block holds; a block that is no box, mesh or
            // kind was opened by 'place'. The tests further down ask the same questions again and
            // must come to the same answer, because they write fields of the type reserved here.
            const u32 def = object.mBox             ? writer.fRecords<tShapeEntityDef>(1)
                            : !object.mMesh.empty() ? writer.fRecords<tMeshEntityDef>(1)
                            : !object.mKind.empty() ? fKindRecord(writer, object.mKind)
                                                    : writer.fRecords<tSceneRefEntityDef>(1);
            writer.fPoint(pointers + static_cast<u32>(4 * i), def);
            // The common part of the definition goes first for objects of every type. The bounds
            // in particular have to come before the type-specific writers, which add a default
            // only where the source gave none.
            fWriteProperties(writer, def + offsetof(tEntityDef, mProperties), object);
            fWriteBounds(writer, def + offsetof(tEntityDef, mBounds), object);
            writer.fWrite<Math::tMat3f>(def + offsetof(tEntityDef, mObjectToLocal), object.mPlacement);
            // Stored ready-made beside the placement, so the two matrices must be written from the
            // same value.
            writer.fWrite<Math::tMat3f>(def + offsetof(tEntityDef, mLocalToObject),
                                        object.mPlacement.fInverse());
            if (!object.mMesh.empty())
            {
                fWriteMesh(writer, def, object);
                continue;
            }
            if (!object.mKind.empty())
            {
                fWriteKind(writer, def, object);
                continue;
            }
            if (object.mBox)
            {
                writer.fWrite<u8>(def + offsetof(tShapeEntityDef, mShapeType), SHAPE_ENTITY_BOX);
                // Enabled from the start unless its states say otherwise.
                writer.fWrite<u16>(def + offsetof(tShapeEntityDef, mStateMask), object.mStates);
                continue;
            }
            // A placed scene is stored inside the record itself, as the class id followed by the
            // path, where scripts, textures and geometry files are linked through a resource
            // entry. The class id is the first word of the reference.
            const u32 reference = def + offsetof(tSceneRefEntityDef, mReferenceFile);
            writer.fWrite<u32>(reference, FixedId::tSceneGraphFile);
            writer.fSetPath(reference + offsetof(lip::tResourceId, mPath), object.mPlace);
        }
    }
    image = writer.fFinish();
    return true;
}

// Writes the geometry file for one terrain of a source, found by the name its 'name' line gives.
// The whole source is parsed first, so a mistake anywhere in it, or an OBJ file that cannot be
// read, fails this as well.
bool fCompileSceneTerrainGeometry(std::string_view source, const std::string& name, std::vector<u8>& image,
                                  std::string& error, const tReadSceneFile& read)
{
    tBlock scene;
    std::vector<tBlock> objects;
    if (!fParseScene(source, error, read, scene, objects))
    {
        return false;
    }
    for (const tBlock& object : objects)
    {
        // The first match in listing order is taken. An empty name matches a terrain that has no
        // 'name' line. The terrain does not need a 'geometry' line for its file to be written.
        if (object.mKind == "terrain" && object.mName == name)
        {
            image = fWriteGeometryFile(fHeightFieldGeometry(fTerrainSource(object)));
            return true;
        }
    }
    // Carries no line number, unlike the parser's messages, since no single line is at issue.
    error = "the scene has no terrain named '" + name + "'";
    return false;
}
} // namespace Ekr::Tools
