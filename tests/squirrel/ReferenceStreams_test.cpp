#include "Corpus.hpp"

#include "squirrel/ClosureStream.hpp"
#include "squirrel/Compiler.hpp"
#include "squirrel/ConstTable.hpp"
#include "squirrel/FuncProto.hpp"
#include "squirrel/StreamCode.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// Our compiled code against the streams the reference interpreter wrote for its corpus, where code shape
// is what another interpreter relies on: the try blocks a function opens and leaves before it returns.

namespace Sq
{
namespace
{

struct Compared
{
    std::shared_ptr<FuncProto> mOurs;
    std::shared_ptr<FuncProto> mReference;
};

// Our prototype of a reference script and the prototype read from the reference's stream of it (from the
// script's folder: the corpus or the scripts it takes in next); both null when the corpus is not at hand.
Compared compiledBothWays(const Scripts::CorpusFile& script, const std::string& folder = SQ_REFERENCE_DIR)
{
    Compared both;
    const std::vector<Scripts::CorpusFile> streams =
        Scripts::corpusFiles((folder + "/compiled").c_str(), ".cnut");
    const std::string streamName = script.mName.substr(0, script.mName.size() - 4) + ".cnut";
    for (const Scripts::CorpusFile& stream : streams)
    {
        if (stream.mName != streamName)
            continue;
        BasicConstTable consts;
        CompileOptions options;
        options.mConsts = &consts;
        both.mOurs = compile(script.mText, script.mName, options);
        ByteSource source{stream.mText.data(), stream.mText.size()};
        std::string error;
        both.mReference = readClosureStream(readByteSource, &source, error);
        EXPECT_NE(both.mReference, nullptr) << stream.mName << ": " << error;
    }
    return both;
}

// The instructions that enter, leave and end try blocks and frames, one line each.
std::string trapShape(const FuncProto& proto)
{
    std::ostringstream shape;
    for (const Instruction& ins : proto.mInstructions)
    {
        switch (ins.op)
        {
            case Op::PUSHTRAP:
                shape << "PUSHTRAP\n";
                break;
            case Op::POPTRAP:
                shape << "POPTRAP " << int{ins.b} << "\n";
                break;
            case Op::RETURN:
                shape << "RETURN\n";
                break;
            case Op::YIELD:
                shape << "YIELD\n";
                break;
            default:
                break;
        }
    }
    return shape.str();
}

void forEachPair(const FuncProto& ours, const FuncProto& reference, const std::string& path,
                 const std::function<void(const FuncProto&, const FuncProto&, const std::string&)>& check)
{
    check(ours, reference, path);
    ASSERT_EQ(ours.mFunctions.size(), reference.mFunctions.size()) << path;
    for (std::size_t i = 0; i < ours.mFunctions.size(); ++i)
        forEachPair(*ours.mFunctions[i], *reference.mFunctions[i], path + "/" + ours.mFunctions[i]->mName,
                    check);
}

// Every function of every script leaves its try blocks where the reference's code does: a return inside
// try pops them first, a break or continue pops the ones it leaves. (2.2's interpreter counts its traps
// and fails at a return that leaves one behind.)
TEST(ReferenceStreams, TryBlocksAreLeftWhereTheReferenceLeavesThem)
{
    int scripts = 0;
    for (const std::string folder : {SQ_REFERENCE_DIR, SQ_REFERENCE_DIR "/pending", SQ_REFERENCE_DIR "/next"})
    {
        for (const Scripts::CorpusFile& script : Scripts::corpusFiles(folder.c_str()))
        {
            const Compared both = compiledBothWays(script, folder);
            if (both.mReference == nullptr)
                continue;
            ASSERT_NE(both.mOurs, nullptr) << script.mName;
            ++scripts;
            forEachPair(*both.mOurs, *both.mReference, script.mName,
                        [](const FuncProto& ours, const FuncProto& reference, const std::string& path)
                        { EXPECT_EQ(trapShape(ours), trapShape(reference)) << path; });
        }
    }
    if (scripts == 0)
        GTEST_SKIP() << "reference streams not found at " SQ_REFERENCE_DIR "/compiled";
}

// A function that returns from inside try: the stream we write is the reference's, instruction for
// instruction.
TEST(ReferenceStreams, ReturnFromInsideTryIsTheReferenceCode)
{
    for (const Scripts::CorpusFile& script : Scripts::corpusFiles(SQ_REFERENCE_DIR))
    {
        if (script.mName != "51-throw-catch.nut")
            continue;
        const Compared both = compiledBothWays(script);
        ASSERT_NE(both.mOurs, nullptr);
        ASSERT_NE(both.mReference, nullptr);
        const FuncProto* ours = nullptr;
        const FuncProto* reference = nullptr;
        forEachPair(*both.mOurs, *both.mReference, "main",
                    [&](const FuncProto& o, const FuncProto& r, const std::string&)
                    {
                        if (o.mName == "returnsFromTry")
                        {
                            ours = &o;
                            reference = &r;
                        }
                    });
        ASSERT_NE(ours, nullptr);
        std::vector<StreamInstruction> ourCode;
        std::vector<StreamInstruction> referenceCode;
        std::vector<std::uint32_t> map;
        std::string why;
        ASSERT_TRUE(encodeStreamCode(ours->mInstructions, ourCode, map, why)) << why;
        ASSERT_TRUE(encodeStreamCode(reference->mInstructions, referenceCode, map, why)) << why;
        ASSERT_EQ(ourCode.size(), referenceCode.size());
        for (std::size_t i = 0; i < ourCode.size(); ++i)
        {
            const StreamInstruction& a = ourCode[i];
            const StreamInstruction& b = referenceCode[i];
            EXPECT_TRUE(a.mOp == b.mOp && a.mArg0 == b.mArg0 && a.mArg1 == b.mArg1 && a.mArg2 == b.mArg2 &&
                        a.mArg3 == b.mArg3)
                << "instruction " << i << ": op " << int{a.mOp} << " against " << int{b.mOp};
        }
        return;
    }
    GTEST_SKIP() << "reference corpus not found at " SQ_REFERENCE_DIR;
}

} // namespace
} // namespace Sq
