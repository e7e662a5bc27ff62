#include "squirrel/ClosureStream.hpp"
#include "squirrel/squirrel.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

// Random programs of deep calls and nested generators, run from source and from the closure stream
// written for them: both runs must print the same and end the same way, and neither may crash or touch
// freed memory (the asan preset runs this too). The programs grow the call stack under waiting frames
// in every way a script can: plain and tail recursion, call and acall with variable arguments, function
// values, natives and metamethods in each frame, comparators of sort, generators nested through foreach
// and resume, and errors thrown from deep inside and caught above. Every loop and recursion is bounded,
// so every program ends.
//
// The seed and the number of programs are fixed (SQ_FUZZ_SEED and SQ_FUZZ_CASES change them for a long
// campaign by hand).

namespace Sq
{
namespace
{

std::string gOutput;

void capturePrint(HSQUIRRELVM, const SQChar* format, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n > 0)
        gOutput.append(buffer, static_cast<std::size_t>(n) < sizeof buffer ? static_cast<std::size_t>(n)
                                                                           : sizeof buffer - 1);
}

class ProgramMaker
{
public:
    explicit ProgramMaker(unsigned seed) : mRandom(seed) {}

    std::string program()
    {
        mText.clear();
        mHelpers = 0;
        const int statements = 1 + below(4);
        std::string body;
        for (int i = 0; i < statements; ++i)
            body += statement();
        return mText + body;
    }

private:
    int below(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(mRandom); }
    bool chance(int percent) { return below(100) < percent; }

    // Mostly shallow, sometimes deep, now and then past the native nesting limit.
    int depth()
    {
        switch (below(10))
        {
            case 0:
                return 200 + below(1500);
            case 1:
                return 60 + below(60);
            default:
                return below(40);
        }
    }

    std::string number() { return std::to_string(below(20) - 5); }

    // A value computed from the result r of the deeper call and the frame's own n.
    std::string combine(const std::string& r)
    {
        switch (below(6))
        {
            case 0:
                return r + " + n";
            case 1:
                return "(" + r + " + " + number() + ") % 1000";
            case 2:
                return "[n, " + r + "].len() + " + r;
            case 3:
                return "(typeof n == \"integer\" ? " + r + " : 0) + 1";
            case 4:
                return r + " - (n & 3)";
            default:
                return r;
        }
    }

    // A recursive helper: its name. The way each frame calls the next is chosen here.
    std::string recursive()
    {
        const std::string name = "h" + std::to_string(mHelpers++);
        const std::string base = chance(10) ? "throw \"bottom " + name + "\"" : "return " + number();
        std::string call;
        switch (below(7))
        {
            case 0:
                call = name + ".call(this, n - 1)";
                break;
            case 1:
                call = name + ".acall([this, n - 1, n])";
                break;
            case 2:
                call = "::" + name + "(n - 1)";
                break;
            case 3:
                call = name + ".pcall(this, n - 1)";
                break;
            default:
                call = name + "(n - 1)";
                break;
        }
        std::string text = "function " + name + "(n, ...) {\n  if (n <= 0) " + base + ";\n";
        if (chance(30))
            text += "  local a = [n, vargc];\n  a.append(typeof n);\n";
        if (chance(20))
            text += "  local t = {k = n};\n  t.k += vargc;\n";
        if (chance(20))
            text += "  try {\n    local r = " + call + ";\n    return " + combine("r") +
                    ";\n  } catch (e) { " + (chance(50) ? "throw e;" : "return -1;") + " }\n";
        else if (chance(30))
            text += "  return " + call + ";\n";
        else
            text += "  local r = " + call + ";\n  return " + combine("r") + ";\n";
        text += "}\n";
        mText += text;
        return name;
    }

    // A generator helper nested through foreach or resume: its name.
    std::string generator()
    {
        const std::string name = "g" + std::to_string(mHelpers++);
        // Only the innermost level yields more than its inner one, so each value passes every level once.
        std::string text = "function " + name + "(d) {\n";
        text += "  if (d <= 0) { yield " + number() + "; ";
        if (chance(10))
            text += "throw \"gen bottom\"; ";
        if (chance(30))
            text += "try { yield " + recursive() + "(" + std::to_string(below(300)) +
                    "); } catch (e) { yield 0; } ";
        text += "yield " + number() + "; return " + number() + "; }\n";
        if (chance(50))
            text += "  foreach (i, v in " + name + "(d - 1)) yield " + (chance(50) ? "v + i" : "v * 2 % 97") +
                    ";\n";
        else
            text += "  local inner = " + name + "(d - 1);\n  yield resume inner;\n  yield resume inner;\n";
        text += "}\n";
        mText += text;
        return name;
    }

    std::string statement()
    {
        switch (below(6))
        {
            case 0:
            case 1:
            {
                const std::string f = recursive();
                return "try { print(\"" + f + " \" + " + f + "(" + std::to_string(depth()) +
                       ") + \"\\n\"); } catch (e) { print(\"" + f + " error \" + e + \"\\n\"); }\n";
            }
            case 2:
            {
                const std::string g = generator();
                return "try { local s = 0; foreach (v in " + g + "(" + std::to_string(depth()) +
                       ")) s += v; print(\"" + g + " \" + s + \"\\n\"); } catch (e) { print(\"" + g +
                       " error \" + e + \"\\n\"); }\n";
            }
            case 3:
            {
                const std::string g = generator();
                return "{ local gen = " + g + "(" + std::to_string(depth()) +
                       "); local s = \"\"; try { while (gen.getstatus() != \"dead\") s += (resume gen) + "
                       "\",\"; } "
                       "catch (e) { s += e; } print(\"" +
                       g + " \" + s + \"\\n\"); }\n";
            }
            case 4:
            {
                const std::string f = recursive();
                return "{ local a = [5, 2, 8, 1]; try { a.sort(function(x, y) { local d = " + f + "(" +
                       std::to_string(below(30)) +
                       "); return x > y ? 1 : (x < y ? -1 : 0); }); } catch (e) { print(\"sort error \" + e "
                       "+ "
                       "\"\\n\"); } print(a[0] + \" \" + a[3] + \"\\n\"); }\n";
            }
            default:
            {
                const std::string f = recursive();
                return "class C" + f + " { function _get(k) { return ::" + f + "(" +
                       std::to_string(below(40)) + ") + k.len(); } }\ntry { print(C" + f +
                       "()[\"key\"] + \"\\n\"); } catch (e) { "
                       "print(\"_get error \" + e + \"\\n\"); }\n";
            }
        }
    }

    std::mt19937 mRandom;
    std::string mText;
    int mHelpers = 0;
};

struct Outcome
{
    std::string mOutput;
    std::string mError; // empty when the run succeeded
};

// Calls the closure on top of the stack with the root table as "this", and pops it.
Outcome runTop(HSQUIRRELVM v)
{
    gOutput.clear();
    sq_pushroottable(v);
    Outcome outcome;
    if (SQ_FAILED(sq_call(v, 1, SQFalse, SQFalse)))
    {
        sq_getlasterror(v);
        const SQChar* text = nullptr;
        if (SQ_SUCCEEDED(sq_getstring(v, -1, &text)) && text != nullptr)
            outcome.mError = text;
        else
            outcome.mError = "(not a string)";
        sq_pop(v, 1);
    }
    sq_pop(v, 1);
    outcome.mOutput = gOutput;
    return outcome;
}

// Compiles and runs the program from source in one VM and from its stream in another; both must agree.
void runBothWays(const std::string& source)
{
    HSQUIRRELVM v = sq_open(1024);
    sq_setprintfunc(v, capturePrint);
    ASSERT_EQ(sq_compilebuffer(v, source.data(), static_cast<SQInteger>(source.size()), "fuzz.nut", SQFalse),
              SQ_OK)
        << source;
    std::string stream;
    ASSERT_EQ(sq_writeclosure(v, appendToString, &stream), SQ_OK) << source;
    const Outcome fromSource = runTop(v);
    sq_close(v);

    v = sq_open(1024);
    sq_setprintfunc(v, capturePrint);
    ByteSource bytes{stream.data(), stream.size()};
    ASSERT_EQ(sq_readclosure(v, readByteSource, &bytes), SQ_OK) << source;
    const Outcome fromStream = runTop(v);
    EXPECT_EQ(sq_gettop(v), 0);
    sq_close(v);

    EXPECT_EQ(fromSource.mOutput, fromStream.mOutput) << source;
    EXPECT_EQ(fromSource.mError, fromStream.mError) << source;
}

unsigned setting(const char* name, unsigned fallback)
{
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? static_cast<unsigned>(std::strtoul(text, nullptr, 10))
                                            : fallback;
}

TEST(RunFuzz, DeepCallsAndNestedGeneratorsRunAlikeFromSourceAndStream)
{
    ProgramMaker maker(setting("SQ_FUZZ_SEED", 20260116));
    const unsigned cases = setting("SQ_FUZZ_CASES", 3000);
    for (unsigned i = 0; i < cases; ++i)
    {
        runBothWays(maker.program());
        if (HasFailure())
            return;
    }
    RecordProperty("programs", static_cast<int>(cases));
}

} // namespace
} // namespace Sq
