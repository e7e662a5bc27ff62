// The sample levels' and user interface's scripts each keep their own names. Every script file
// runs in the one root table of the game's script VM, and a file that has run once is not run
// again: when two scripts both define a root name (a function, a class, a global made with
// "<-"), the one that ran first calls the other's copy once the other has loaded. Constants are no such
// names: the script compiler puts their values into the file's byte code.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace GameLevelScripts
{
namespace fs = std::filesystem;

// The root names a script's text defines: "function N" and "class N" and "N <-" outside every
// brace, and "::N <-" anywhere. Comments and string literals are skipped.
std::set<std::string> fRootNames(const std::string& text)
{
    std::vector<std::string> tokens;
    for (std::size_t i = 0; i < text.size();)
    {
        const char c = text[i];
        if (text.compare(i, 2, "//") == 0 || c == '#')
        {
            i = std::min(text.find('\n', i), text.size());
        }
        else if (text.compare(i, 2, "/*") == 0)
        {
            const std::size_t end = text.find("*/", i + 2);
            i = end == std::string::npos ? text.size() : end + 2;
        }
        else if (text.compare(i, 2, "@\"") == 0)
        {
            // A verbatim string: a doubled quote stands for one.
            for (i += 2; i < text.size(); ++i)
            {
                if (text[i] == '"' && (i + 1 >= text.size() || text[++i] != '"'))
                {
                    break;
                }
            }
            tokens.push_back("\"");
        }
        else if (c == '"' || c == '\'')
        {
            for (++i; i < text.size() && text[i] != c; i += text[i] == '\\' ? 2 : 1)
            {
            }
            ++i;
            tokens.push_back("\"");
        }
        else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_')
        {
            const std::size_t start = i;
            while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_'))
            {
                ++i;
            }
            tokens.push_back(text.substr(start, i - start));
        }
        else if (std::isspace(static_cast<unsigned char>(c)))
        {
            ++i;
        }
        else if (text.compare(i, 2, "<-") == 0 || text.compare(i, 2, "::") == 0)
        {
            tokens.push_back(text.substr(i, 2));
            i += 2;
        }
        else
        {
            tokens.push_back(std::string(1, c));
            ++i;
        }
    }
    std::set<std::string> names;
    int depth = 0;
    for (std::size_t k = 0; k < tokens.size(); ++k)
    {
        const std::string& token = tokens[k];
        const std::string& before = k > 0 ? tokens[k - 1] : std::string();
        const std::string& after = k + 1 < tokens.size() ? tokens[k + 1] : std::string();
        depth += token == "{" ? 1 : token == "}" ? -1 : 0;
        if (!(std::isalpha(static_cast<unsigned char>(token[0])) || token[0] == '_'))
        {
            continue;
        }
        const bool declared = (before == "function" || before == "class") && (k < 2 || tokens[k - 2] != "::");
        const bool slot = after == "<-" && before != "." && before != "::";
        if ((before == "::" && after == "<-") || (depth == 0 && (declared || slot)))
        {
            names.insert(token);
        }
    }
    return names;
}

TEST(GameLevelScripts, TheRootNamesOfAScriptAreFoundOutsideCommentsStringsAndBodies)
{
    const std::string text = "// function InAComment() {}\n"
                             "/* class InABlock {} */\n"
                             "const cConstant = 1\n"
                             "gGlobal <- \"function InAString() \\\" x <- 1\"\n"
                             "local gLocal = @\"verbatim \"\"class InVerbatim\"\" \"\n"
                             "function Helper(a) { local inner = { Member <- 1 }; ::gMadeInside <- a; }\n"
                             "class Thing extends Base { function Method() { return 1 } Field = 2 }\n"
                             "function Thing::Bound() {}\n";
    EXPECT_EQ(fRootNames(text), (std::set<std::string>{"Helper", "Thing", "gGlobal", "gMadeInside"}));
}

// Each root name that two or more of the scripts under the sample tree's folders define, with
// the scripts that define it.
std::map<std::string, std::vector<std::string>> fNamesDefinedTwice(std::initializer_list<const char*> folders)
{
    std::vector<fs::path> files;
    for (const char* folder : folders)
    {
        const std::size_t before = files.size();
        for (const fs::directory_entry& entry :
             fs::recursive_directory_iterator(fs::path(GAV_SAMPLE_DATA_SOURCE) / folder))
        {
            if (entry.is_regular_file() && entry.path().extension() == ".nut")
            {
                files.push_back(entry.path());
            }
        }
        EXPECT_GT(files.size() - before, 1u) << folder;
    }
    std::sort(files.begin(), files.end());
    std::map<std::string, std::vector<std::string>> definedBy;
    for (const fs::path& file : files)
    {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        EXPECT_FALSE(text.str().empty()) << file;
        for (const std::string& name : fRootNames(text.str()))
        {
            definedBy[name].push_back(fs::relative(file, GAV_SAMPLE_DATA_SOURCE).string());
        }
    }
    std::erase_if(definedBy, [](const auto& entry) { return entry.second.size() < 2; });
    return definedBy;
}

std::string fListed(const std::map<std::string, std::vector<std::string>>& definedBy)
{
    std::string list;
    for (const auto& [name, scripts] : definedBy)
    {
        list += "\n" + name + " is defined by";
        for (const std::string& script : scripts)
        {
            list += " " + script;
        }
    }
    return list;
}

// The level scripts, and the user interface's scripts (its HUD elements, radial menus, load
// screens and weapon displays), whose controls of one kind call the root function their file
// exports by a shared name ("CanvasCreateControl" for every world-space control): each file
// exports it under that name from a function of its own.
TEST(GameLevelScripts, NoTwoLevelOrUserInterfaceScriptsDefineTheSameRootName)
{
    const auto twice = fNamesDefinedTwice({"levels", "gui"});
    EXPECT_TRUE(twice.empty()) << fListed(twice);
}
} // namespace GameLevelScripts
