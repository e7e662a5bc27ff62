/*
 * Compiles a material source and the GLSL files it names into a material file image. Parsing
 * collects shader lists, passes, constants and glue; then each shader is read, its globals are
 * bound and its constants are marked in one table for the whole file. Only when that table is
 * complete are constants given their places, because the declarations put before every shader's
 * text depend on them. The records are written next, and the shader texts are appended behind the
 * finished image. Errors stop the compile at once and carry a source line.
 */
#include "mtlc/MaterialCompiler.hpp"

#include "engine/gfx/constants/tShaderConstantRequirements.hpp"
#include "engine/gfx/materials/MaterialFileRecords.hpp"
#include "engine/gfx/materials/ShaderGlobals.hpp"
#include "engine/gfx/materials/tMaterialGlue.hpp"
#include "lipwriter/ImageWriter.hpp"
#include "platform/gfx/GlBindings.hpp"

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <cctype>
#include <set>
#include <sstream>

namespace Ekr::Tools
{
// A raw string, so its line breaks and indents are part of the text. Directives, types and limits
// changed in fParseLine, cKinds or cTypes have to be changed here as well.
const char* const cMaterialSourceHelp =
    R"(A material source (".mtlml") is read line by line; "#" starts a comment, words are
separated by spaces, numbers are decimal or 0x-prefixed hexadecimal.

  material-class ID        the class id of the materials the file serves (default 0)
  source-path PATH         the source path the file records
  discard-byte-code        the engine may drop the shaders' text once it made them
  constant NAME BUFFER TYPE ID
                           a constant of this material that is no shader global: its
                           constant buffer 0-6 ("none" for textures), its type (float,
                           float2, float3, float4, float3x3, float3x4, float4x4,
                           float4[4], float4[13], float4[16], float4[32], float4x4[4],
                           float3x4[120], tLightParams, tLightParams[6], tRimLightParams,
                           tRimLightParams[2], Texture2D, Texture2DArray, Texture3D,
                           TextureCube) and its 32-bit id
  list                     starts the next shader list
  shader STAGE FILE [uses NAME...]
                           adds a shader to the current list: its stage (vertex, pixel or
                           compute), its GLSL 4.50 file (relative to the source) and the
                           shader globals and constants it reads
  glue KIND CONSTANT... [VALUE]
                           explicit glue of the last shader: the kind's class name, its
                           constants in member order and, for kinds with an index or a
                           count, that number
  pass                     starts the next pass
  feature VL VS PL PS MIN MAX
                           adds a feature to the current pass: vertex list and shader
                           steps, pixel list and shader steps, the range of its values

Every shader gets before its text the binding preamble of its stage and the declarations of
what it uses: constants in std140 uniform blocks at the offsets the engine's constant blocks
give them (matrices row_major), textures as samplers at their slots. A shader may declare a
constant buffer itself ("layout(std140, binding = EKR_CBn) uniform Name { ... };"): the
preamble then leaves that buffer to it, and a shader global it declares in another buffer
than the global's own fails the compile. Shader globals get their automatic glue.
)";

namespace
{
namespace Gfx = Ekr::Gfx;
namespace D3d = Platform::D3d11;

// A kind of glue that a "glue" line can name, with what is needed to check the line and lay out
// the record.
struct tKind
{
    const char* mName;
    u32 mId;
    // Record size in bytes: 12 before the fields, 12 for each constant and 4 for a number. Two
    // constants and a number make 12 + 24 + 4 = 40.
    u32 mSize;
    u32 mConstants;
    // 0 none, 1 after the constants, 2 before them.
    u32 mValue;
    // Chooses the shader's array that lists the glue: mGlueShared or mGlueInstance.
    bool mShared;
};

// Names have to stay distinct, as the search runs through the whole table and keeps the last
// match. Sizes and counts must agree with fWriteGlue, which advances by them without checking.
constexpr tKind cKinds[] = {
    {"tVsGlueModelPosToWorld", 0x3602757Au, 24, 1, 0, false},
    {"tVsGlueModelNormalToWorld", 0xF260FAA0u, 36, 2, 0, false},
    {"tVsGlueSkinningPalette", 0x584DC626u, 24, 1, 0, false},
    {"tVsGlueLightParamsSeperated", 0xC7CFCF8Du, 88, 6, 2, true},
    {"tPsGlueBackFacePlusShadowMapParams", 0x62E7F29Au, 36, 2, 0, true},
    {"tPsGlueWorldToLightSpaceArray", 0x42FC7C2Eu, 24, 1, 0, false},
    {"tPsGlueDynamicVec4", 0xC634109Au, 28, 1, 1, false},
    {"tPsGlueShadowMap", 0x18A96062u, 24, 1, 0, true},
    {"tPsGlueMaterialVector", 0x2C29AFA1u, 28, 1, 1, true},
    {"tPsGlueMaterialSampler", 0x3E99972Au, 28, 1, 1, true},
    {"tPsGlueMaterialAtlasSampler", 0xDD14F1D0u, 40, 2, 1, true},
    {"tPsGlueTransitionDefaultId", 0x454037E3u, 24, 1, 0, true},
    {"tPsGlueTransitionEdgeColors", 0xEDF34893u, 24, 1, 0, true},
    {"tPsGlueTransitionObjects", 0x79D7857Eu, 24, 1, 0, false},
};

// Maps a type's spelling in the source to the engine's table of constant types.
struct tTypeName
{
    const char* mName;
    // Index into Gfx::fShaderConstantTypes().
    u32 mIndex;
};

// The indices have gaps (8 and 19 have no name here), so a position in this table is not a type
// index. fPreamble tests 10, 11 and 23 to choose a sampler.
constexpr tTypeName cTypes[] = {
    {"float3x3", 0},         {"float3x4", 1},        {"float4x4", 2},     {"float", 3},
    {"float1", 4},           {"float2", 5},          {"float3", 6},       {"float4", 7},
    {"Texture2D", 9},        {"Texture3D", 10},      {"TextureCube", 11}, {"tRimLightParams", 12},
    {"tLightParams", 13},    {"float3x4[120]", 14},  {"float4x4[4]", 15}, {"tRimLightParams[2]", 16},
    {"tLightParams[6]", 17}, {"float4[4]", 18},      {"float4[16]", 20},  {"float4[32]", 21},
    {"float4[13]", 22},      {"Texture2DArray", 23},
};

// One glue object of the file: a kind with its constants, or a global's automatic glue.
struct tGlue
{
    u32 mClassId = 0;
    // In bytes, a multiple of 4, since the record is allocated as a run of u32.
    u32 mSize = 0;
    // Copies, in the order in which the record holds them.
    std::vector<Gfx::tShaderConstant> mConstants;
    // Where mValue goes, with the meanings of tKind::mValue; automatic glue keeps 0 and has no
    // number.
    u32 mValueKind = 0;
    u32 mValue = 0;
    bool mShared = true;
};

// A shader line with the glue lines after it; mText stays empty until fPrepareShader reads the
// file.
struct tShader
{
    // 0 vertex, 1 pixel, 2 compute. It is written to the file as it stands and is also the bit
    // number tested in a constant's mReqs.
    u32 mStage = 0;
    std::string mFile;
    // Kept because a shader's file is read after parsing, when mLine has moved on to the end of
    // the source.
    u32 mLine = 0;
    // Names from "uses" and from explicit glue. A name may occur twice; the steps that read them
    // work by id and tolerate it.
    std::vector<std::string> mUses;
    // Indices into tCompiler::mGlue, explicit glue first and then automatic glue.
    std::vector<u32> mGlue;
    std::string mText;
};

struct tFeature
{
    // In the order of the source line: vertex list and shader steps, pixel list and shader steps,
    // smallest and largest value. fCompile writes the six bytes in this order.
    u8 mValues[6];
};

// Where a constant lies for every shader of the file.
struct tPlace
{
    bool mTexture = false;
    // Holds a meaning for value constants only.
    u32 mBuffer = 0;
    // A byte offset in the buffer for values, a texture slot for textures.
    u32 mOffset = 0;
};

// Holds the state of a single compile: its tables only grow and are not reset, so each source
// needs an object of its own. The reader and the error string are held by reference and must
// outlive it.
class tCompiler
{
public:
    tCompiler(const tReadShaderFile& read, std::string& error) : mRead(read), mError(error) {}

    bool fCompile(std::string_view source, std::vector<u8>& image);

private:
    bool fFail(const std::string& message)
    {
        mError = " line " + std::to_string(mLine) + ": " + message;
        return false;
    }
    bool fParseLine(const std::vector<std::string>& words);
    static bool fNumber(const std::string& word, u64 maximum, u32& value);
    const Gfx::tShaderConstant* fConstant(const std::string& name) const;
    bool fPrepareShader(tShader& shader);
    void fLayOut();
    std::string fPreamble(const tShader& shader, const std::map<std::string, s32>& declared) const;
    void fWriteConstant(lip::ImageWriter& writer, u32 field, const Gfx::tShaderConstant& constant);
    u32 fWriteGlue(lip::ImageWriter& writer, u32 index);

    const tReadShaderFile& mRead;
    std::string& mError;
    // The line being parsed, counted from 1; later the line of the shader being prepared. fFail
    // puts it in the message.
    u32 mLine = 0;

    u32 mMaterialClass = 0;
    u32 mDiscard = 0;
    std::string mSourcePath;
    // The material's own constants by name. fParseLine keeps their ids distinct from each other
    // and from those of the shader globals.
    std::map<std::string, Gfx::tShaderConstant> mConstants;
    std::vector<std::vector<tShader>> mLists;
    std::vector<std::vector<tFeature>> mPasses;
    // Only appended to, so the indices held by shaders, mAutoGlue and mGlueRecords stay valid.
    std::vector<tGlue> mGlue;
    // Automatic glue shared by every shader of the file, by global name.
    std::map<std::string, u32> mAutoGlue;
    // The constants of all shaders together, each with the stages that read it. Places, preambles
    // and the file's table all come from this one list.
    Gfx::tShaderConstantRequirements mRequirements;
    // By the constant's mLocalId; filled by fLayOut and read by fPreamble.
    std::map<u32, tPlace> mPlaces;
    // Glue index to the offset of its written record, so that shaders sharing glue point to one
    // record.
    std::map<u32, u32> mGlueRecords;
};

// Leaves value alone on failure. Signs are refused first, because strtoull would wrap "-1" to a
// huge number.
bool tCompiler::fNumber(const std::string& word, u64 maximum, u32& value)
{
    if (word.empty() || word[0] == '-' || word[0] == '+')
    {
        return false;
    }
    char* end = nullptr;
    // Base 0 lets a 0x prefix select hexadecimal: "0x10" is 16. On overflow the result is the
    // largest unsigned long long, which exceeds any 32-bit maximum.
    const unsigned long long parsed = std::strtoull(word.c_str(), &end, 0);
    if (*end != 0 || parsed > maximum)
    {
        return false;
    }
    value = static_cast<u32>(parsed);
    return true;
}

// Looks among the material's constants first, then among the shader globals. A global whose id is
// the invalid or the null id counts as unknown. The caller does not own the result.
const Gfx::tShaderConstant* tCompiler::fConstant(const std::string& name) const
{
    if (auto found = mConstants.find(name); found != mConstants.end())
    {
        return &found->second;
    }
    const Gfx::tShaderGlobalRow* row = Gfx::fFindShaderGlobal(name);
    return row != nullptr && row->mId != Gfx::tShaderConstant::cInvalidId &&
                   row->mId != Gfx::tShaderConstant::cNullId
               ? &Gfx::fShaderGlobalConstant(*row)
               : nullptr;
}

// Needs at least one word. The word count is part of each match, so "list x" matches nothing and
// ends in the message at the bottom. Lines act on what came before: constants must be declared
// above their use, and shaders, glue and features join the latest list, shader or pass.
bool tCompiler::fParseLine(const std::vector<std::string>& words)
{
    const std::string& word = words[0];
    const u32 count = static_cast<u32>(words.size());
    if (word == "material-class" && count == 2)
    {
        // fFail returns false, so the expression is true only when the number was read.
        return fNumber(words[1], 0xFFFFFFFFu, mMaterialClass) || fFail("a class id is a 32-bit number");
    }
    if (word == "source-path" && count == 2)
    {
        mSourcePath = words[1];
        return true;
    }
    if (word == "discard-byte-code" && count == 1)
    {
        mDiscard = 1;
        return true;
    }
    if (word == "constant" && count == 5)
    {
        if (fConstant(words[1]) != nullptr)
        {
            return fFail(words[1] + " is declared already (or a shader global)");
        }
        // 255 stands for "none"; it cannot clash with a written buffer, which is at most 6.
        u32 buffer = 255;
        if (words[2] != "none" && (!fNumber(words[2], 6, buffer)))
        {
            return fFail("a constant buffer is 0 to 6, or none");
        }
        const tTypeName* type = nullptr;
        for (const tTypeName& candidate : cTypes)
        {
            type = words[3] == candidate.mName ? &candidate : type;
        }
        u32 id = 0;
        if (type == nullptr)
        {
            return fFail("unknown constant type " + words[3]);
        }
        if (!fNumber(words[4], 0xFFFFFFFFu, id) || id == 0)
        {
            return fFail("a constant id is a non-zero 32-bit number");
        }
        // Ids must differ because places and glue slots are looked up by id; two constants with
        // one id would share a place.
        for (const auto& [name, held] : mConstants)
        {
            if (held.mLocalId == id)
            {
                return fFail("constant " + name + " has that id already");
            }
        }
        if (Gfx::fFindShaderGlobalById(id) != nullptr)
        {
            return fFail("a shader global has that id");
        }
        const bool texture =
            Gfx::fShaderConstantTypes()[type->mIndex]->mKind == Gfx::tShaderConstantType::cKindTexture;
        // Both sides have to agree: Texture2D with "none" passes, while float with "none" or
        // Texture2D with buffer 2 is refused.
        if (texture != (buffer == 255))
        {
            return fFail("textures take no constant buffer, values one");
        }
        mConstants.emplace(words[1], Gfx::tShaderConstant(buffer == 255 ? -1 : static_cast<s32>(buffer),
                                                          Gfx::fShaderConstantTypes()[type->mIndex],
                                                          words[1].c_str(), id));
        return true;
    }
    if (word == "list" && count == 1)
    {
        mLists.emplace_back();
        return true;
    }
    if (word == "shader" && count >= 3)
    {
        if (mLists.empty())
        {
            return fFail("a shader belongs to a list: start one with \"list\"");
        }
        tShader shader;
        shader.mLine = mLine;
        if (words[1] == "vertex" || words[1] == "pixel" || words[1] == "compute")
        {
            shader.mStage = words[1] == "vertex" ? 0 : words[1] == "pixel" ? 1 : 2;
        }
        else
        {
            return fFail("a shader's stage is vertex, pixel or compute");
        }
        shader.mFile = words[2];
        if (count > 3 && words[3] != "uses")
        {
            return fFail("after the shader's file comes \"uses\" and the names it reads");
        }
        // Names begin at word 4: in "shader pixel a.glsl uses A B" they are words 4 and 5.
        for (u32 i = 4; i < count; ++i)
        {
            if (fConstant(words[i]) == nullptr)
            {
                return fFail(words[i] + " is neither a shader global nor a declared constant");
            }
            shader.mUses.push_back(words[i]);
        }
        // Tested before the push, so the 255th shader still fits and the 256th is refused.
        if (mLists.back().size() == 255)
        {
            return fFail("a list holds at most 255 shaders");
        }
        mLists.back().push_back(std::move(shader));
        return true;
    }
    if (word == "glue" && count >= 2)
    {
        if (mLists.empty() || mLists.back().empty())
        {
            return fFail("glue belongs to a shader");
        }
        const tKind* kind = nullptr;
        for (const tKind& candidate : cKinds)
        {
            kind = words[1] == candidate.mName ? &candidate : kind;
        }
        if (kind == nullptr)
        {
            return fFail("unknown glue kind " + words[1]);
        }
        // Two words for "glue" and the kind, then the constants and the number: a kind with six
        // constants and a number needs 2 + 6 + 1 = 9 words.
        const u32 wanted = 2 + kind->mConstants + (kind->mValue != 0 ? 1 : 0);
        if (count != wanted)
        {
            return fFail(words[1] + " takes " + std::to_string(kind->mConstants) + " constants" +
                         (kind->mValue != 0 ? " and a number" : ""));
        }
        tGlue glue;
        glue.mClassId = kind->mId;
        glue.mSize = kind->mSize;
        glue.mValueKind = kind->mValue;
        glue.mShared = kind->mShared;
        for (u32 i = 0; i < kind->mConstants; ++i)
        {
            const Gfx::tShaderConstant* constant = fConstant(words[2 + i]);
            if (constant == nullptr)
            {
                return fFail(words[2 + i] + " is neither a shader global nor a declared constant");
            }
            glue.mConstants.push_back(*constant);
            // Counts as a use by the shader, so that the constant is marked for its stage, given a
            // place and declared in the preamble.
            mLists.back().back().mUses.push_back(words[2 + i]);
        }
        // The number is the last word for every kind that has one, even where the record stores it
        // before the constants.
        if (kind->mValue != 0 && !fNumber(words[count - 1], 0xFFFFFFFFu, glue.mValue))
        {
            return fFail("the glue's number is a 32-bit number");
        }
        mGlue.push_back(glue);
        // Each glue line makes an object of its own; only automatic glue is shared between
        // shaders.
        mLists.back().back().mGlue.push_back(static_cast<u32>(mGlue.size() - 1));
        return true;
    }
    if (word == "pass" && count == 1)
    {
        mPasses.emplace_back();
        return true;
    }
    if (word == "feature" && count == 7)
    {
        if (mPasses.empty())
        {
            return fFail("a feature belongs to a pass: start one with \"pass\"");
        }
        tFeature feature;
        for (u32 i = 0; i < 6; ++i)
        {
            u32 value = 0;
            if (!fNumber(words[1 + i], 255, value))
            {
                return fFail("feature steps and values are 0 to 255");
            }
            feature.mValues[i] = static_cast<u8>(value);
        }
        // Equal ends are allowed and give a range of one value.
        if (feature.mValues[4] > feature.mValues[5])
        {
            return fFail("a feature's smallest value is above its largest");
        }
        mPasses.back().push_back(feature);
        return true;
    }
    return fFail("unknown line \"" + word + "\" or wrong number of words (--help for the source form)");
}

// The constant buffers a shader's text declares its members in: "layout(... EKR_CBn ...)
// uniform Name { members };".
std::map<std::string, s32> fDeclaredBuffers(const std::string& text)
{
    // Maps member names to buffer numbers. Should a name occur in two blocks, the later one
    // stands.
    std::map<std::string, s32> declared;
    const auto isName = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; };
    for (std::size_t at = text.find("layout"); at != std::string::npos; at = text.find("layout", at + 1))
    {
        const std::size_t open = text.find('(', at);
        const std::size_t close = open == std::string::npos ? open : text.find(')', open);
        if (close == std::string::npos)
        {
            // With no parenthesis left to open or close, no later "layout" can be complete either.
            break;
        }
        const std::string layout = text.substr(open + 1, close - open - 1);
        const std::size_t slot = layout.find("EKR_CB");
        std::size_t word = text.find_first_not_of(" \t\r\n", close + 1);
        // Skips layouts that name no constant buffer, such as those of samplers, and words that
        // merely begin with "uniform".
        if (slot == std::string::npos || word == std::string::npos || text.compare(word, 7, "uniform") != 0 ||
            (word + 7 < text.size() && isName(text[word + 7])))
        {
            continue;
        }
        const std::size_t begin = text.find('{', word);
        const std::size_t finish = begin == std::string::npos ? begin : text.find('}', begin);
        // A ';' before the '{' ends the declaration without a block, so that brace belongs to
        // something further down.
        if (finish == std::string::npos || text.find(';', word) < begin)
        {
            continue;
        }
        // Reads the digits right after the six characters of "EKR_CB": "binding = EKR_CB2" gives
        // 2.
        const s32 buffer = std::atoi(layout.c_str() + slot + 6);
        // Each member ends at ';': its name is the last word before the ';' or its '['.
        std::size_t from = begin + 1;
        for (std::size_t semicolon = text.find(';', from);
             semicolon != std::string::npos && semicolon < finish; semicolon = text.find(';', from))
        {
            std::string member = text.substr(from, semicolon - from);
            // Drops the array size: "vec4 lights[4]" becomes "vec4 lights", and walking back from
            // its end yields "lights".
            member = member.substr(0, member.find('['));
            std::size_t last = member.find_last_not_of(" \t\r\n");
            if (last != std::string::npos)
            {
                std::size_t first = last;
                while (first > 0 && isName(member[first - 1]))
                {
                    --first;
                }
                if (isName(member[last]))
                {
                    declared[member.substr(first, last - first + 1)] = buffer;
                }
            }
            from = semicolon + 1;
        }
        // Goes on behind the block, so that a layout on a member is not taken for a new block.
        at = finish;
    }
    return declared;
}

// Reads the shader's file, marks its constants for its stage and adds the automatic glue of its
// globals. It has to run for every shader before fLayOut, since it can still add constants to the
// file's table.
bool tCompiler::fPrepareShader(tShader& shader)
{
    mLine = shader.mLine;
    std::string readError;
    if (!mRead(shader.mFile, shader.mText, readError))
    {
        return fFail(readError);
    }
    const std::map<std::string, s32> declared = fDeclaredBuffers(shader.mText);
    // The names the shader reads, and the globals it declares itself.
    Gfx::tGlueSlots slots;
    Gfx::tDeclaredBuffers buffers;
    std::vector<std::string> names = shader.mUses;
    // A global declared in the text counts as used without a "uses" entry. Other declared names
    // are the shader's own affair and are not added.
    for (const auto& [name, buffer] : declared)
    {
        if (Gfx::fFindShaderGlobal(name) != nullptr)
        {
            names.push_back(name);
        }
    }
    for (const std::string& name : names)
    {
        const Gfx::tShaderConstant* constant = fConstant(name);
        // Happens for a global that has a row but no usable id; it gets neither a slot nor a mark.
        if (constant == nullptr)
        {
            continue;
        }
        const u32 id = constant->mName.fId();
        // The slot starts empty for fBindShaderGlobals to fill. One that is still empty afterwards
        // gets no automatic glue in the second loop.
        slots.try_emplace(id);
        if (auto found = declared.find(name); found != declared.end())
        {
            // Tells the binding which buffer the text puts the constant in, so that a wrong one
            // can be reported.
            buffers[id] = found->second;
        }
        mRequirements.fMarkStage(shader.mStage, *constant);
    }
    std::string placement;
    if (!Gfx::fBindShaderGlobals(slots, buffers.empty() ? nullptr : &buffers, placement))
    {
        return fFail(shader.mFile + ":\n" + placement);
    }
    Gfx::fMarkShaderGlobalsUsed(shader.mStage, slots, mRequirements);
    for (const std::string& name : names)
    {
        const Gfx::tShaderConstant* constant = fConstant(name);
        if (constant == nullptr)
        {
            continue;
        }
        const auto found = slots.find(constant->mName.fId());
        if (found == slots.end() || !found->second)
        {
            continue;
        }
        const Gfx::tMaterialGlue& made = *found->second;
        // One glue object per global for the whole file.
        const std::string key = std::to_string(made.fClassId());
        // The key is the glue's class id in decimal. The first shader to need a class makes the
        // entry, and later ones get its index.
        auto held = mAutoGlue.find(key);
        if (held == mAutoGlue.end())
        {
            tGlue glue;
            glue.mClassId = made.fClassId();
            glue.mSize = made.fSizeOf();
            glue.mShared = made.fIsShared();
            if (made.fClassId() == Gfx::tVsGlueModelNormalToWorld::cId)
            {
                const auto& model = static_cast<const Gfx::tVsGlueModelNormalToWorld&>(made);
                glue.mConstants = {model.mConstants[0], model.mConstants[1]};
                // This glue works with two constants, and the shader may have named only one of
                // them. Marking the first here gives it a place and a table entry regardless.
                mRequirements.fMarkStage(shader.mStage, model.mConstants[0]);
            }
            else if (made.fClassId() == Gfx::tVsGlueModelPosToWorld::cId)
            {
                glue.mConstants = {static_cast<const Gfx::tVsGlueModelPosToWorld&>(made).mConstants[0]};
            }
            else
            {
                // Glue that is neither of the two classes above is taken to be a tAutoGlue without
                // a check. A glue class with another base needs a case of its own.
                glue.mConstants = {static_cast<const Gfx::tAutoGlue&>(made).fConstant()};
            }
            mGlue.push_back(glue);
            held = mAutoGlue.emplace(key, static_cast<u32>(mGlue.size() - 1)).first;
        }
        // Keeps a global named twice from listing its glue twice in one shader.
        if (std::find(shader.mGlue.begin(), shader.mGlue.end(), held->second) == shader.mGlue.end())
        {
            shader.mGlue.push_back(held->second);
        }
    }
    return true;
}

// The places the engine's constant blocks give the file's constants: each value constant at the
// next register of its buffer, each texture at the next slots, in the table's order.
void tCompiler::fLayOut()
{
    // The bytes used so far in each of the buffers 0 to 6.
    u32 sizes[7] = {};
    u32 slot = 0;
    const auto entries = mRequirements.fEntries();
    for (u32 i = 0; i < entries.mCount; ++i)
    {
        const Gfx::tShaderConstant& constant = entries[i].mConstant;
        const Gfx::tShaderConstantType* type = constant.fType();
        tPlace place;
        if (type->mKind == Gfx::tShaderConstantType::cKindTexture)
        {
            place.mTexture = true;
            place.mOffset = slot;
            // A texture type may take several slots; the next texture starts behind them all.
            slot += type->mTextureSlotCount;
        }
        else if (constant.mCategory < 7)
        {
            place.mBuffer = constant.mCategory;
            place.mOffset = sizes[constant.mCategory];
            // A register is 16 bytes. After a constant of 4 registers at offset 0 the next one
            // lies at 64, and if that takes one register, the following one lies at 80.
            sizes[constant.mCategory] += type->mRegisterCount * 16;
        }
        // Each entry gets a place, which fPreamble counts on when it looks places up with at().
        mPlaces[constant.mLocalId] = place;
    }
}

std::string tCompiler::fPreamble(const tShader& shader, const std::map<std::string, s32>& declared) const
{
    // A constant buffer the shader declares itself is left to it whole.
    std::set<u32> ownBuffers;
    // Every declared member counts, not only globals, so a block made up of the shader's own names
    // claims its buffer too.
    for (const auto& [name, buffer] : declared)
    {
        ownBuffers.insert(static_cast<u32>(buffer));
    }
    const D3d::eShaderStage stage = shader.mStage == 0   ? D3d::eShaderStage::cVertex
                                    : shader.mStage == 1 ? D3d::eShaderStage::cPixel
                                                         : D3d::eShaderStage::cCompute;
    std::string text = D3d::GlBindings::fPreamble(stage);
    std::map<u32, std::string> blocks;
    std::string structures, samplers;
    std::set<std::string> done;
    const auto entries = mRequirements.fEntries();
    for (u32 i = 0; i < entries.mCount; ++i)
    {
        const Gfx::tShaderConstant& constant = entries[i].mConstant;
        const std::string name = constant.fNameText();
        // Bit mStage of mReqs tells whether this stage reads the constant: mReqs 6 means pixel and
        // compute, but not vertex. Names the text declares and names already handled are passed
        // over.
        if ((entries[i].mReqs >> shader.mStage & 1) == 0 || declared.count(name) != 0 ||
            !done.insert(name).second)
        {
            continue;
        }
        const Gfx::tShaderConstantType* type = constant.fType();
        const tPlace& place = mPlaces.at(constant.mLocalId);
        // Nothing is added to a buffer the text declares, even if a constant the shader uses is
        // absent from its block.
        if (!place.mTexture && ownBuffers.count(place.mBuffer) != 0)
        {
            continue;
        }
        if (place.mTexture)
        {
            // The same type numbers that cTypes gives: 23 is Texture2DArray, 10 Texture3D and 11
            // TextureCube. What remains is sampled as 2D.
            const u32 index = constant.mType;
            const char* sampler = index == 23   ? "sampler2DArray"
                                  : index == 10 ? "sampler3D"
                                  : index == 11 ? "samplerCube"
                                                : "sampler2D";
            // A texture at slot 3 gives "layout(binding = EKR_TEX3) uniform sampler2D NAME;".
            samplers += "layout(binding = EKR_TEX" + std::to_string(place.mOffset) + ") uniform " + sampler +
                        " " + name + ";\n";
            continue;
        }
        // Adds a structure's declaration once, however many constants need it, since GLSL refuses
        // a second definition.
        if (type->mGlslDeclaration != nullptr && structures.find(type->mGlslDeclaration) == std::string::npos)
        {
            structures += type->mGlslDeclaration;
        }
        const bool matrix = type->mRows > 1;
        std::string& block = blocks[place.mBuffer];
        // The offset is written out because constants this stage does not read are skipped; std140
        // packing alone would close those gaps and move the rest. Matrices need row_major as GLSL
        // defaults to column order.
        block += "    layout(" + std::string(matrix ? "row_major, " : "") +
                 "offset = " + std::to_string(place.mOffset) + ") " + type->mGlslName + " " + name;
        if (type->mArrayCount > 1)
        {
            block += "[" + std::to_string(type->mArrayCount) + "]";
        }
        block += ";\n";
    }
    // Structures come first, since the blocks below use them as member types.
    text += structures;
    for (const auto& [buffer, members] : blocks)
    {
        const std::string number = std::to_string(buffer);
        // The block has no instance name, so the shader's text reads its members by their plain
        // names.
        text += "layout(std140, binding = EKR_CB" + number + ") uniform tEkrConstants" + number + "\n{\n" +
                members + "};\n";
    }
    text += samplers;
    // Restarts line numbering, so that the GLSL compiler's messages count lines in the shader's
    // own file and not in the preamble.
    text += "#line 1\n";
    return text;
}

// Fills the constant record at `field`, either inside a glue record or at the start of a table
// entry. Equal names share one text record through fSetStr.
void tCompiler::fWriteConstant(lip::ImageWriter& writer, u32 field, const Gfx::tShaderConstant& constant)
{
    writer.fSetStr(field + offsetof(lip::tShaderConstant, mName), constant.fNameText());
    writer.fWrite<u32>(field + offsetof(lip::tShaderConstant, mLocalId), constant.mLocalId);
    writer.fWrite<u8>(field + offsetof(lip::tShaderConstant, mType), constant.mType);
    writer.fWrite<u8>(field + offsetof(lip::tShaderConstant, mCategory), constant.mCategory);
}

// Writes a glue object on first request and returns the same offset from then on. Glue used by
// several shaders thus has one record, owned by the first pointer to it.
u32 tCompiler::fWriteGlue(lip::ImageWriter& writer, u32 index)
{
    if (auto found = mGlueRecords.find(index); found != mGlueRecords.end())
    {
        return found->second;
    }
    const tGlue& glue = mGlue[index];
    const u32 at = writer.fRun<u32>(glue.mSize / 4);
    writer.fSetClassId(at, glue.mClassId);
    // The class id takes the first 4 bytes and the rest up to 12 stay zero. With the number first,
    // it lies at 12 and the constants start at 16; with two constants first, they lie at 12 and 24
    // and the number at 36.
    u32 field = at + 12;
    if (glue.mValueKind == 2)
    {
        writer.fWrite<u32>(field, glue.mValue);
        field += 4;
    }
    for (const Gfx::tShaderConstant& constant : glue.mConstants)
    {
        fWriteConstant(writer, field, constant);
        field += 12;
    }
    if (glue.mValueKind == 1)
    {
        writer.fWrite<u32>(field, glue.mValue);
    }
    mGlueRecords.emplace(index, at);
    return at;
}

// Assigns image only once everything has succeeded up to the shader texts, so a failed compile
// leaves it alone.
bool tCompiler::fCompile(std::string_view source, std::vector<u8>& image)
{
    Gfx::fRegisterMaterialGlueClasses();
    std::istringstream lines{std::string(source)};
    std::string line;
    while (std::getline(lines, line))
    {
        // Counted before comments and blank lines are dropped, to match the source's own
        // numbering.
        ++mLine;
        if (const std::size_t hash = line.find('#'); hash != std::string::npos)
        {
            line.erase(hash);
        }
        std::istringstream wordStream(line);
        std::vector<std::string> words;
        for (std::string word; wordStream >> word;)
        {
            words.push_back(word);
        }
        if (!words.empty() && !fParseLine(words))
        {
            return false;
        }
    }
    if (mLists.size() > 255)
    {
        return fFail("a file holds at most 255 shader lists");
    }
    // Every shader family lays the view constants out alike, so that their shared buffer fits.
    Gfx::fMarkViewGlobalsForAllStages(mRequirements);
    for (std::vector<tShader>& list : mLists)
    {
        for (tShader& shader : list)
        {
            if (!fPrepareShader(shader))
            {
                return false;
            }
        }
    }
    // Places follow the order of the complete table. A constant marked after this point would have
    // none.
    fLayOut();

    lip::ImageWriter writer;
    const u32 root = writer.fRoot<lip::tMaterialFile>();
    writer.fFileHeader(Rtti::FixedId::tMaterialFile, lip::cMaterialFileVersion);
    writer.fWrite<u32>(root + offsetof(lip::tMaterialFile, mMaterialCid), mMaterialClass);
    writer.fWrite<u32>(root + offsetof(lip::tMaterialFile, mDiscardShaderBuffers), mDiscard);
    // Without a source path the field keeps the zeroes of its run.
    if (!mSourcePath.empty())
    {
        writer.fSetPath(root + offsetof(lip::tMaterialFile, mSourcePath), mSourcePath);
    }
    const u32 lists = writer.fArray<lip::tShaderList>(root + offsetof(lip::tMaterialFile, mShaderLists),
                                                      static_cast<u32>(mLists.size()));
    // Each shader record's offset with its full text, held back until the records are finished.
    std::vector<std::pair<u32, std::string>> byteCode;
    for (u32 l = 0; l < mLists.size(); ++l)
    {
        const u32 shaders = writer.fArray<lip::tMaterialFileShader>(lists + l * sizeof(lip::tShaderList),
                                                                    static_cast<u32>(mLists[l].size()));
        for (u32 s = 0; s < mLists[l].size(); ++s)
        {
            const tShader& shader = mLists[l][s];
            const u32 record = shaders + s * static_cast<u32>(sizeof(lip::tMaterialFileShader));
            writer.fWrite<u32>(record + offsetof(lip::tMaterialFileShader, mType), shader.mStage);
            // Splits the glue by tGlue::mShared; each part keeps the shader's order.
            std::vector<u32> shared, instance;
            for (const u32 index : shader.mGlue)
            {
                (mGlue[index].mShared ? shared : instance).push_back(index);
            }
            // Both arrays are set up for every shader, even when one of them has no items.
            for (const auto& [list, field] :
                 {std::pair{&shared, offsetof(lip::tMaterialFileShader, mGlueShared)},
                  std::pair{&instance, offsetof(lip::tMaterialFileShader, mGlueInstance)}})
            {
                const u32 pointers = writer.fArray<lip::Ptr<lip::tMaterialGlue>>(
                    record + static_cast<u32>(field), static_cast<u32>(list->size()));
                for (u32 g = 0; g < list->size(); ++g)
                {
                    writer.fPoint(pointers + g * 4, fWriteGlue(writer, (*list)[g]));
                }
            }
            // The preamble is made per shader, because it depends on the stage and on the buffers
            // the text declares.
            byteCode.emplace_back(record, fPreamble(shader, fDeclaredBuffers(shader.mText)) + shader.mText);
        }
    }
    const u32 passes = writer.fArray<lip::tMaterialFilePass>(root + offsetof(lip::tMaterialFile, mPasses),
                                                             static_cast<u32>(mPasses.size()));
    for (u32 p = 0; p < mPasses.size(); ++p)
    {
        // A pass record is 8 bytes, here just the array of its features.
        const u32 features =
            writer.fArray<lip::tMaterialFilePassFeature>(passes + p * 8, static_cast<u32>(mPasses[p].size()));
        for (u32 f = 0; f < mPasses[p].size(); ++f)
        {
            for (u32 i = 0; i < 6; ++i)
            {
                // Feature records are 6 bytes without padding, so byte i of feature f lies at f *
                // 6 + i.
                writer.fWrite<u8>(features + f * 6 + i, mPasses[p][f].mValues[i]);
            }
        }
    }
    const auto entries = mRequirements.fEntries();
    // The array lies inside a record embedded in the root, so the two offsets add up to its field.
    const u32 table = writer.fArray<lip::tShaderConstantRequirementsEntry>(
        root + offsetof(lip::tMaterialFile, mShaderConstantRequirements) +
            offsetof(lip::tShaderConstantRequirements, mConstantEntries),
        entries.mCount);
    for (u32 i = 0; i < entries.mCount; ++i)
    {
        // An entry is 16 bytes: the 12 of the constant, then its stage bits at 12.
        fWriteConstant(writer, table + i * 16, entries[i].mConstant);
        writer.fWrite<u8>(table + i * 16 + 12, entries[i].mReqs);
    }
    // From here on bytes are only appended, so the record offsets taken from the writer still hold
    // in image.
    image = writer.fFinish();
    // The byte code follows everything the records use, so that dropping it cuts only text.
    const u32 header = static_cast<u32>(image.size());
    // The size before any text is added, patched in directly because the writer has handed out its
    // bytes.
    std::memcpy(image.data() + root + offsetof(lip::tMaterialFile, mHeaderSize), &header, 4);
    for (const auto& [record, text] : byteCode)
    {
        // Rounds up to a multiple of 16, filling with zeroes: a size of 100 gives (100 + 15) & ~15
        // = 112.
        image.resize((image.size() + 15) & ~std::size_t(15));
        const u32 offset = static_cast<u32>(image.size());
        // The length of preamble and shader text without a terminator; none is appended.
        const u32 size = static_cast<u32>(text.size());
        image.insert(image.end(), text.begin(), text.end());
        // A plain offset from the image's start, unlike the writer's stored pointers, which add 4.
        // data() is asked for anew after the insert, which may have moved the bytes.
        std::memcpy(image.data() + record + offsetof(lip::tMaterialFileShader, mBufferOffset), &offset, 4);
        std::memcpy(image.data() + record + offsetof(lip::tMaterialFileShader, mBufferSize), &size, 4);
    }
    return true;
}
} // namespace

// Makes a new tCompiler for every call, so no constants, glue or places carry over from one source
// to the next.
bool fCompileMaterialSource(std::string_view source, const tReadShaderFile& read, std::vector<u8>& image,
                            std::string& error)
{
    tCompiler compiler(read, error);
    return compiler.fCompile(source, image);
}
} // namespace Ekr::Tools
