// The Flash-UI system's development aids: the memory report of the renderer kit against the
// limits, the names of the player's results and value types, and the step profile fed by the
// player's debugger lines.

#include "engine/ui/tFuiSystem.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/text/tFixedString.hpp"
#include "platform/flash/RendererKit.hpp"

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Ekr
{
namespace
{
tDevVarBool gReportMemory("Debug_Stats_RenderFui", true);
tDevVarBool gProfileEnable("Fui_DebugProfile_Enable", false);
tDevVarU32 gProfilePeriod("Fui_DebugProfile_TicksBetweenDisplays", 30);
tDevVarU32 gProfileResults("Fui_DebugProfile_MaxResults", 10);
// Kept for the option files that set them; the layer does not read them.
tDevVarBool gDisplayCallStack("Fui_Errors_DisplayCallStack", true);
tDevVarBool gWarnNoMapping("Fui_WarnNoMapping", false);
tDevVarBool gShowLoadUnload("Fui_ShowLoadUnload", false);

// The step profile: the call stack of function names (one empty name at the bottom), the steps
// per name, whether a debugger line came this frame, and the ticks counted.
struct tProfile
{
    std::vector<tStringPtr> mStack{tStringPtr(std::string_view())};
    std::map<std::string, u32, std::less<>> mSteps;
    bool mLineSeen = false;
    u32 mTicks = 0;
};

tProfile& fProfile()
{
    static auto* profile = new tProfile;
    return *profile;
}

void fAppendNumber(tFixedString& text, u64 value)
{
    text.fAppend(std::to_string(value));
}

u64 fPercent(u64 part, u64 whole) noexcept
{
    return whole != 0 ? part * 100 / whole : 0;
}
} // namespace

void tFuiSystem::fReportMemory(tFixedString& text) const
{
    if (!gReportMemory)
    {
        return;
    }
    static constexpr const char* cNames[] = {"Render Targets", "Textures", "Vertex Buffers"};
    const u32 limits[3][2] = {{mLimits.mRenderTargetHandles, mLimits.mRenderTargetBytes},
                              {mLimits.mTextureHandles, mLimits.mTextureBytes},
                              {mLimits.mVertexBufferHandles, mLimits.mVertexBufferBytes}};
    text.fAppend("FUI = \n");
    for (u32 kind = 0; kind < 3; ++kind)
    {
        s32 handles = 0;
        s32 bytes = 0;
        fResourceUsage(kind, handles, bytes);
        fWriteUsageLine(text, cNames[kind], static_cast<u32>(handles), limits[kind][0],
                        static_cast<u32>(bytes), limits[kind][1]);
    }
}

void tFuiSystem::fWriteUsageLine(tFixedString& text, const char* name, u32 used, u32 limit, u32 bytes,
                                 u32 byteLimit)
{
    text.fAppend("   ");
    text.fAppend(name);
    text.fAppend(" = ");
    fAppendNumber(text, used);
    text.fAppend(" of ");
    fAppendNumber(text, limit);
    text.fAppend(" (");
    fAppendNumber(text, fPercent(used, limit));
    text.fAppend("%) (");
    fAppendNumber(text, bytes / 1024);
    text.fAppend(" of ");
    fAppendNumber(text, byteLimit / 1024);
    text.fAppend("KB (");
    fAppendNumber(text, fPercent(bytes, byteLimit));
    text.fAppend("%))\n");
}

void tFuiSystem::fResourceUsage(u32 kind, s32& handles, s32& bytes) const
{
    handles = 0;
    bytes = 0;
    if (mKit != nullptr)
    {
        mKit->fResourceUsage(kind, handles, bytes);
    }
}

const char* tFuiSystem::fResultName(s32 result) noexcept
{
    static constexpr std::pair<s32, const char*> cNames[] = {
        {0, "IGGY_RESULT_SUCCESS"},
        {100, "IGGY_RESULT_Warning_Misc"},
        {101, "IGGY_RESULT_Warning_GDraw"},
        {102, "IGGY_RESULT_Warning_ProgramFlow"},
        {103, "IGGY_RESULT_Warning_Actionscript"},
        {104, "IGGY_RESULT_Warning_Graphics"},
        {105, "IGGY_RESULT_Warning_Font"},
        {106, "IGGY_RESULT_Warning_Timeline"},
        {107, "IGGY_RESULT_Warning_Library"},
        {201, "IGGY_RESULT_Warning_CannotSustainFrameRate"},
        {202, "IGGY_RESULT_Warning_ThrewException"},
        {400, "IGGY_RESULT_Error_Misc"},
        {401, "IGGY_RESULT_Error_GDraw"},
        {402, "IGGY_RESULT_Error_ProgramFlow"},
        {403, "IGGY_RESULT_Error_Actionscript"},
        {404, "IGGY_RESULT_Error_Graphics"},
        {405, "IGGY_RESULT_Error_Font"},
        {406, "IGGY_RESULT_Error_Create"},
        {407, "IGGY_RESULT_Error_Library"},
        {408, "IGGY_RESULT_Error_ValuePath"},
        {409, "IGGY_RESULT_Error_Audio"},
        {499, "IGGY_RESULT_Error_Internal"},
        {501, "IGGY_RESULT_Error_InvalidIggy"},
        {502, "IGGY_RESULT_Error_InvalidArgument"},
        {503, "IGGY_RESULT_Error_InvalidEntity"},
        {504, "IGGY_RESULT_Error_UndefinedEntity"},
        {1001, "IGGY_RESULT_Error_OutOfMemory"},
    };
    for (const auto& [code, name] : cNames)
    {
        if (code == result)
        {
            return name;
        }
    }
    return "IGGY_RESULT_???";
}

const char* tFuiSystem::fValueTypeName(u32 type) noexcept
{
    static constexpr const char* cNames[] = {
        "???",          "undefined", "null",      "boolean", "number",   "string_UTF8",
        "string_UTF16", "fastname",  "valuepath", "???",     "array",    "object",
        "displayobj",   "xml",       "namespace", "qname",   "function", "class"};
    return type < std::size(cNames) ? cNames[type] : "???";
}

void tFuiSystem::fOnDebuggerLine(std::string_view line)
{
    tProfile& profile = fProfile();
    profile.mLineSeen = true;
    constexpr std::string_view cPrefix = "DEBUGGER: ";
    if (!line.starts_with(cPrefix))
    {
        return;
    }
    line.remove_prefix(cPrefix.size());
    constexpr std::string_view cStep = "STEP: ";
    constexpr std::string_view cInto = "STEP-INTO: ";
    constexpr std::string_view cFrom = "STEP-FROM: ";
    if (line.starts_with(cStep))
    {
        const std::string_view name = line.substr(cStep.size());
        profile.mStack.back() = tStringPtr(name);
        if (gProfileEnable)
        {
            const auto found = profile.mSteps.find(name);
            if (found != profile.mSteps.end())
            {
                ++found->second;
            }
            else
            {
                profile.mSteps.emplace(std::string(name), 1u);
            }
        }
    }
    else if (line.starts_with(cInto))
    {
        profile.mStack.push_back(tStringPtr(line.substr(cInto.size())));
    }
    else if (line.starts_with(cFrom) && profile.mStack.size() >= 2)
    {
        profile.mStack.pop_back();
    }
}

void tFuiSystem::fEndDebuggerFrame() noexcept
{
    fProfile().mLineSeen = false;
}

bool tFuiSystem::fDebuggerLineSeen() noexcept
{
    return fProfile().mLineSeen;
}

u32 tFuiSystem::fProfileDepth() noexcept
{
    return static_cast<u32>(fProfile().mStack.size());
}

tStringPtr tFuiSystem::fProfileTop() noexcept
{
    return fProfile().mStack.back();
}

u32 tFuiSystem::fProfileSteps(const tStringPtr& name) noexcept
{
    const tProfile& profile = fProfile();
    const auto found = profile.mSteps.find(name.fNull() ? std::string_view() : name.fView());
    return found != profile.mSteps.end() ? found->second : 0;
}

void tFuiSystem::fProfileBeforeTick()
{
    if (!gProfileEnable)
    {
        return;
    }
    for (auto& [name, steps] : fProfile().mSteps)
    {
        steps = 0;
    }
}

void tFuiSystem::fProfileAfterTick()
{
    if (!gProfileEnable)
    {
        return;
    }
    tProfile& profile = fProfile();
    ++profile.mTicks;
    const u32 period = std::max<u32>(gProfilePeriod, 1);
    if (profile.mTicks % period != 0)
    {
        return;
    }
    // The busiest functions of the period; their display writes nothing yet.
    std::vector<std::pair<std::string, u32>> results(profile.mSteps.begin(), profile.mSteps.end());
    std::stable_sort(results.begin(), results.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    results.resize(gProfileResults.fValue());
}
} // namespace Ekr
