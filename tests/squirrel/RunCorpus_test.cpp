#include "Corpus.hpp"

#include "squirrel/squirrel.h"

#include <gtest/gtest.h>

namespace Sq
{
namespace
{

// Every script of the compiler corpus also runs in the VM. Some stop at a script error on purpose
// (they exercise syntax, not meaning); none may crash or leak, and the VM runs on afterwards.
TEST(RunCorpus, EveryScriptRunsOrEndsInAScriptError)
{
    for (const Scripts::CorpusFile& file : Scripts::corpusFiles())
    {
        SCOPED_TRACE(file.mName);
        HSQUIRRELVM v = sq_open(1024);
        ASSERT_NE(v, nullptr);
        ASSERT_EQ(sq_compilebuffer(v, file.mText.data(), static_cast<SQInteger>(file.mText.size()),
                                   file.mName.c_str(), SQFalse),
                  SQ_OK);
        sq_pushroottable(v);
        const SQRESULT result = sq_call(v, 1, SQFalse, SQTrue);
        if (SQ_FAILED(result))
        {
            sq_getlasterror(v);
            EXPECT_NE(sq_gettype(v, -1), OT_NULL);
            sq_pop(v, 1);
        }
        sq_pop(v, 1);
        EXPECT_EQ(sq_gettop(v), 0);

        const char* after = "return 6 * 7";
        ASSERT_EQ(sq_compilebuffer(v, after, -1, "after", SQFalse), SQ_OK);
        sq_pushroottable(v);
        ASSERT_EQ(sq_call(v, 1, SQTrue, SQTrue), SQ_OK);
        SQInteger answer = 0;
        sq_getinteger(v, -1, &answer);
        EXPECT_EQ(answer, 42);
        sq_close(v);
    }
}

} // namespace
} // namespace Sq
