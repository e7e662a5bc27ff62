#pragma once

// A fixture over the engine's VM, reset before every test, with helpers that compile and run
// script text and read the value of an expression.

#include "engine/base/debug/tLogCapture.hpp"
#include "engine/script/tScriptFunction.hpp"
#include "engine/script/tScriptVm.hpp"

#include <gtest/gtest.h>

#include <string>

namespace Ekr
{
class tScriptTestVm : public ::testing::Test
{
protected:
    void SetUp() override { tScriptVm::fInstance().fReset(); }
    void TearDown() override { tScriptVm::fInstance().fReset(); }

    tScriptVm& fVm() { return tScriptVm::fInstance(); }
    HSQUIRRELVM fSq() { return tScriptVm::fInstance().fVm(); }

    // Compiles the text under the source name and runs it with the root table as "this".
    bool fRun(const std::string& source, const char* sourceName = "test.nut")
    {
        HSQUIRRELVM vm = fSq();
        const SQInteger top = sq_gettop(vm);
        if (SQ_FAILED(sq_compilebuffer(vm, source.c_str(), static_cast<SQInteger>(source.size()), sourceName,
                                       SQTrue)))
        {
            return false;
        }
        tScriptObject main(vm, -1);
        sq_pop(vm, 1);
        const bool ran = tScriptFunction(vm, fVm().fRootTable().fGetObject(), main.fGetObject()).fCall();
        EXPECT_EQ(sq_gettop(vm), top);
        return ran;
    }

    // The value of an expression, read as an R.
    template <typename R>
    R fEval(const std::string& expression)
    {
        R result{};
        EXPECT_TRUE(fRun("function __Eval() { return (" + expression + "); }")) << expression;
        tScriptFunction function(fVm().fRootTable(), "__Eval");
        EXPECT_TRUE(function.fEvaluate(result)) << expression;
        return result;
    }

    tLogCapture mLog;
};
} // namespace Ekr
