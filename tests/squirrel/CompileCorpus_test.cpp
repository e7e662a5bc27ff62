/*
 * Compiles each corpus script as a test of its own and validates the resulting prototype. The file
 * names are the test parameters, and each test looks its script up again by that name, so a
 * failure points to one script.
 */
#include "Corpus.hpp"

#include "squirrel/Compiler.hpp"
#include "squirrel/ConstTable.hpp"
#include "squirrel/FuncProto.hpp"

#include <gtest/gtest.h>

namespace Sq
{
namespace
{

class CompileCorpus : public ::testing::TestWithParam<std::string>
{
};

// Every script of the corpus compiles into prototypes the VM can run.
TEST_P(CompileCorpus, CompilesToValidPrototypes)
{
    for (const Scripts::CorpusFile& file : Scripts::corpusFiles())
    {
        if (file.mName != GetParam())
            continue;
        // A fresh table for each script, so constants cannot carry over from another one.
        BasicConstTable consts;
        CompileOptions options;
        options.mConsts = &consts;
        CompileError error;
        const std::shared_ptr<FuncProto> proto = compile(file.mText, file.mName, options, &error);
        ASSERT_NE(proto, nullptr) << file.mName << ":" << error.mLine << ":" << error.mColumn << ": "
                                  << error.mMessage;
        std::string why;
        EXPECT_TRUE(proto->validate(why)) << why;
        return;
    }
    FAIL() << "no such corpus file";
}

std::vector<std::string> corpusNames()
{
    std::vector<std::string> names;
    for (const Scripts::CorpusFile& file : Scripts::corpusFiles())
        names.push_back(file.mName);
    return names;
}

// Test names may hold only letters, digits and underscores, and must be unique within the suite.
// The name is cut at its first dot and other characters are replaced: "a-b.nut" gives "a_b".
// Scripts therefore have to differ before that dot.
std::string testName(const ::testing::TestParamInfo<std::string>& info)
{
    std::string name = info.param.substr(0, info.param.find('.'));
    for (char& c : name)
    {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Scripts, CompileCorpus, ::testing::ValuesIn(corpusNames()), testName);

} // namespace
} // namespace Sq
