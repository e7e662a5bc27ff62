// The tools as a person meets them: each run in its own process in a folder of its own. Bad
// input ends with a message and a non-zero exit, and leaves no file behind (no output, no
// temporary file); a full disk is a limit on the size of the files the tool may write.

#include "support/ChildProcess.hpp"
#include "support/TempFolder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// The smallest table the cases need. ok.tab, ok.txt and bom.tab all hold it, so a difference in
// how tablec treats them comes from the file's name or the bytes in front, not from the table.
constexpr const char* cTable = "[table Units]\nrow | Health:Int\ngrunt | 100\n";

// A folder holding every input the cases use, removed at the end.
class tToolFolder
{
public:
    // Writes the inputs afresh for each folder. A name that a tool would write as its output must
    // stay out of this list: the cases compare the folder's entries before and after a run, and a
    // file such as ok.tabb that was there already would hide a missing or an unwanted output.
    tToolFolder()
    {
        // Gets no files: it serves as a source that is a directory and as an output path that is
        // one.
        fs::create_directories(mRoot / "folder");
        fs::create_directories(mRoot / "data" / "sub");
        fWrite("ok.tab", cTable);
        fWrite("ok.txt", cTable);
        // The UTF-8 byte order mark, then the same table. The std::string on the left makes this a
        // concatenation; two plain character pointers could not be added.
        fWrite("bom.tab", std::string("\xEF\xBB\xBF") + cTable);
        // After C++ escaping the file holds single backslashes, so its third line begins "ogre |
        // art" and the first backslash is the eleventh character. That is the 3:11 the case below
        // expects.
        fWrite("escape.tab", "[table Paths]\nrow | Icon:Filepath\nogre | art\\units\\ogre.png\n");
        fWrite("empty.tab", "");
        fWrite("empty.nut", "");
        // The explicit length carries the zero byte into the file; built from the pointer alone,
        // the string would end before it.
        fWrite("garbage.tab", std::string("\x01\x02\xff{{|||\n\x00\x7f", 10));
        fWrite("garbage.nut", std::string("\x01\x02\xff{{|||\n\x00\x7f", 10));
        fWrite("ok.nut", "function Answer() { return 42; }\n//@export Answer\n");
        // The semicolon stands at column 11, where an expression should start: hence 1:11 in the
        // expected message.
        fWrite("bad.nut", "local a = ;\n");
        // The head of a script-file image and nothing after it.
        fWrite("cut.nutb", std::string("\0\0\0\0!EkrB!\t\0\0\0\0\0", 16));
        fWrite("ok.sklml", "skeleton\nbone root -\nbone tip root pos 0 1 0\n");
        fWrite("ok.anipk", "pack\nanim idle length 1\nbone 0\npos 0 0 0 0\n");
        fWrite("bad.sklml", "skeleton\nbone a - pos 1 2\n");
        fWrite("empty.sklml", "");
        fWrite("ok.mtlml", "list\nshader pixel shaders/colour.ps uses gTime\n");
        fWrite("shaders/colour.ps",
               "layout(location = 0) out vec4 oColour;\nvoid main() { oColour = gTime; }\n");
        fWrite("misplaced.mtlml", "list\nshader pixel own.ps\n");
        fWrite("own.ps",
               "layout(std140, binding = EKR_CB1) uniform tMine { vec4 gFogParams; vec4 gTime; };\n");
        fWrite("climbing.mtlml", "list\nshader pixel ../colour.ps\n");
        fWrite("unknown.mtlml", "list\n\nshader pixel shaders/colour.ps\nglue tPsGlueMaterialVector gTime\n");
        fWrite("ok.ekrml", "scene\nname level\nscript level.nut\nplace props/crate.ekrml pos 1 0 0\n");
        fWrite("bad.ekrml", "scene\nplace props/crate.tab\n");
        fWrite("ok.xml", "<EkrProj><EngineConfig/></EkrProj>\n");
        fWrite("bad.xml", "<EkrProj>\n");
        fWrite("ok.fnt", "font dev 16 13 128 64\nglyph 65 8 0 0 8 16 0 0\ndefault 65\n");
        // Kerns the pair 65 and 86 though no glyph line gives either of them.
        fWrite("bad.fnt", "font dev 16 13 128 64\nkern 65 86 -2\n");
        fWrite("data/a.txt", "alpha");
        fWrite("data/sub/b.txt", "bravo");
    }
    // Const because it changes the disk and not this object, so a test holding a const folder can
    // add files later, as with data/c.txt between two package builds.
    void fWrite(const std::string& name, const std::string& bytes) const { mTemp.fWrite(name, bytes); }
    // Every path below the folder.
    std::set<std::string> fEntries() const
    {
        // Relative paths can be compared with plain names such as ok.tabb. Folders are entries
        // too. The set sorts them, as the iterator's order is unspecified. Names are compared, not
        // contents: a file overwritten in place leaves the set equal.
        std::set<std::string> entries;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(mRoot))
        {
            entries.insert(entry.path().lexically_relative(mRoot).string());
        }
        return entries;
    }
    // The tool gets this folder as its working folder, so bare names in the arguments resolve to
    // the inputs written above and the outputs land among them, where fEntries sees them.
    TestSupport::tChildResult fRun(const char* tool, const std::vector<std::string>& arguments,
                                   unsigned long fileSizeLimit = 0) const
    {
        TestSupport::tChildRun run;
        run.mProgram = tool;
        run.mArguments = arguments;
        run.mWorkingFolder = mRoot.string();
        run.mFileSizeLimit = fileSizeLimit;
        return TestSupport::fRunChild(run);
    }
    const fs::path& fRoot() const noexcept { return mRoot; }

private:
    // Must be declared before mRoot: members are initialised in declaration order, and mRoot is
    // read from this one.
    const TestSupport::tTempFolder mTemp{"gavrolt-tools"};
    const fs::path mRoot = mTemp.fPath();
};

struct tBadInput
{
    const char* mName;
    const char* mTool;
    std::vector<std::string> mArguments;
    // Bytes a file may grow to (a full disk); 0 for none.
    unsigned long mFileSizeLimit;
    // In the table 2 stands for bad usage or a file that cannot be used, read or written, and 1
    // for a source whose content is faulty. pakbuild differs: a wrong folder and a failed write
    // give 1 there.
    int mExitCode;
    // What the message says, in part.
    const char* mMessage;
};

// The full-disk rows use sources that compile, so the write is the step that fails: 16 bytes are
// too few for these outputs.
const tBadInput cBadInputs[] = {
    {"tablec: a folder", GAV_TABLEC, {"folder"}, 0, 2, "folder is a folder"},
    {"tablec: an empty file", GAV_TABLEC, {"empty.tab"}, 0, 2, "empty.tab is empty"},
    {"fontc: kerning before its glyph", GAV_FONTC, {"bad.fnt"}, 0, 1, "bad.fnt:2: kerning for a glyph not given"},
    {"fontc: a source of no known kind", GAV_FONTC, {"ok.tab"}, 0, 2, "ok.tab is not a .fnt or .ttf file"},
    {"fontc: a full disk", GAV_FONTC, {"ok.fnt"}, 16, 2, "cannot write ok.fntb"},
    {"tablec: garbage", GAV_TABLEC, {"garbage.tab"}, 0, 1, "garbage.tab:1: rows before the first [table"},
    {"tablec: an unknown escape", GAV_TABLEC, {"escape.tab"}, 0, 1, "escape.tab:3:11: unknown escape \\u"},
    {"tablec: an unknown option", GAV_TABLEC, {"--fast", "ok.tab"}, 0, 2, "unknown option --fast"},
    {"tablec: a source of no known kind", GAV_TABLEC, {"ok.txt"}, 0, 2, "ok.txt is not a .tab file"},
    {"tablec: no such file", GAV_TABLEC, {"missing.tab"}, 0, 2, "cannot open missing.tab"},
    {"tablec: a full disk", GAV_TABLEC, {"ok.tab"}, 16, 2, "cannot write ok.tabb"},
    {"tablec: a folder for output",
     GAV_TABLEC,
     {"ok.tab", "-o", "folder"},
     0,
     2,
     "folder is not a regular file"},
    {"scriptc: a folder", GAV_SCRIPTC, {"folder"}, 0, 2, "folder is a folder"},
    {"scriptc: an empty file", GAV_SCRIPTC, {"empty.nut"}, 0, 2, "empty.nut is empty"},
    {"scriptc: garbage", GAV_SCRIPTC, {"garbage.nut"}, 0, 1, "garbage.nut:1:"},
    {"scriptc: a compile error", GAV_SCRIPTC, {"bad.nut"}, 0, 1, "bad.nut:1:11: expression expected"},
    {"scriptc: an unknown option", GAV_SCRIPTC, {"ok.nut", "--fast"}, 0, 2, "unknown option --fast"},
    {"scriptc: a source of no known kind", GAV_SCRIPTC, {"ok.tab"}, 0, 2, "ok.tab is not a .nut file"},
    {"scriptc: a full disk", GAV_SCRIPTC, {"ok.nut"}, 16, 2, "cannot write ok.nutb"},
    {"animc: a folder", GAV_ANIMC, {"folder"}, 0, 2, "folder is a folder"},
    {"animc: an empty file", GAV_ANIMC, {"empty.sklml"}, 0, 2, "empty.sklml is empty"},
    {"animc: a faulty skeleton", GAV_ANIMC, {"bad.sklml"}, 0, 1, "bad.sklml:2: a number is missing"},
    {"animc: an unknown option", GAV_ANIMC, {"ok.sklml", "--fast"}, 0, 2, "unknown option --fast"},
    {"animc: -o without a name", GAV_ANIMC, {"ok.sklml", "-o"}, 0, 2, "-o needs the output's name"},
    {"animc: two sources", GAV_ANIMC, {"ok.sklml", "ok.anipk"}, 0, 2, "one source at a time"},
    {"animc: a source of no known kind",
     GAV_ANIMC,
     {"ok.tab"},
     0,
     2,
     "ok.tab is not a .sklml, .anipk, .momap, .animap or .fxml file"},
    {"animc: a full disk", GAV_ANIMC, {"ok.sklml"}, 16, 2, "cannot write ok.sklb"},
    {"pakbuild: a file for the folder", GAV_PAKBUILD, {"ok.tab", "out.sacb"}, 0, 1, "ok.tab is not a folder"},
    {"pakbuild: no such folder", GAV_PAKBUILD, {"missing", "out.sacb"}, 0, 1, "missing is not a folder"},
    {"pakbuild: an unknown option",
     GAV_PAKBUILD,
     {"--fast", "data", "out.sacb"},
     0,
     2,
     "unknown option --fast"},
    {"pakbuild: no package named", GAV_PAKBUILD, {"data"}, 0, 2, "usage: pakbuild"},
    {"pakbuild: a full disk", GAV_PAKBUILD, {"data", "out.sacb"}, 16, 1, "cannot write out.sacb"},
    {"pakbuild: a folder for output", GAV_PAKBUILD, {"data", "folder"}, 0, 1, "folder is not a regular file"},
    {"mtlc: a global in the wrong buffer",
     GAV_MTLC,
     {"misplaced.mtlml"},
     0,
     1,
     "Global gTime is defined in constant buffer 1 but should be in 0"},
    {"mtlc: a shader outside the source's folder", GAV_MTLC, {"climbing.mtlml"}, 0, 1, "without \"..\""},
    {"mtlc: glue without its number",
     GAV_MTLC,
     {"unknown.mtlml"},
     0,
     1,
     "line 4: tPsGlueMaterialVector takes"},
    {"mtlc: a full disk", GAV_MTLC, {"ok.mtlml"}, 16, 2, "cannot write ok.mtlb"},
    {"scenec: a faulty scene",
     GAV_SCENEC,
     {"bad.ekrml"},
     0,
     1,
     "bad.ekrml:2: 'props/crate.tab' is no scene file"},
    {"scenec: a source of no known kind", GAV_SCENEC, {"ok.tab"}, 0, 2, "ok.tab is not a .ekrml file"},
    {"scenec: a full disk", GAV_SCENEC, {"ok.ekrml"}, 16, 2, "cannot write ok.ekrb"},
    {"xmlc: a malformed document", GAV_XMLC, {"bad.xml"}, 0, 1, "bad.xml:"},
    {"xmlc: a full disk", GAV_XMLC, {"ok.xml"}, 16, 2, "cannot write ok.xmlb"},
    {"sqrun: a folder", GAV_SQRUN, {"folder"}, 0, 2, "cannot open folder"},
    {"sqrun: an unknown option", GAV_SQRUN, {"--fast"}, 0, 2, "unknown option --fast"},
    {"sqrun: a full disk", GAV_SQRUN, {"-c", "ok.nut", "-o", "out.cnut"}, 16, 2, "cannot write out.cnut"},
    {"sqrun: a cut script-file image", GAV_SQRUN, {"cut.nutb"}, 0, 1, "cut.nutb: not a script file"},
};

TEST(ToolInputs, BadInputEndsWithAMessageAndLeavesNothingBehind)
{
    for (const tBadInput& bad : cBadInputs)
    {
        SCOPED_TRACE(bad.mName);
        // Built inside the loop, so each case starts from untouched inputs and nothing one tool
        // leaves behind can colour the next case.
        const tToolFolder folder;
        const std::set<std::string> before = folder.fEntries();
        const TestSupport::tChildResult result = folder.fRun(bad.mTool, bad.mArguments, bad.mFileSizeLimit);
        EXPECT_EQ(result.fExitCode(), bad.mExitCode) << result.mErrors;
        EXPECT_NE(result.mErrors.find(bad.mMessage), std::string::npos) << result.mErrors;
        // Equal sets mean no output and no temporary file; a tool that fails while writing has to
        // remove what it wrote.
        EXPECT_EQ(folder.fEntries(), before);
    }
}

TEST(ToolInputs, GoodInputIsCompiledNextToItsSource)
{
    const tToolFolder folder;
    // Taken before any tool runs. The outputs are added at the end and the whole set is compared,
    // so a stray temporary file fails the test just as a missing output does.
    std::set<std::string> expected = folder.fEntries();
    for (const char* source : {"ok.tab", "bom.tab"})
    {
        const TestSupport::tChildResult result = folder.fRun(GAV_TABLEC, {source});
        EXPECT_EQ(result.fExitCode(), 0) << source << ": " << result.mErrors;
        // Without -o the output is the source's name with a b added: ok.tab gives ok.tabb.
        EXPECT_TRUE(fs::is_regular_file(folder.fRoot() / (std::string(source) + "b"))) << source;
    }
    // A source of another kind compiles when the output is named.
    EXPECT_EQ(folder.fRun(GAV_TABLEC, {"ok.txt", "-o", "named.tabb"}).fExitCode(), 0);
    EXPECT_GT(fs::file_size(folder.fRoot() / "named.tabb"), 0u);
    EXPECT_EQ(folder.fRun(GAV_SCRIPTC, {"ok.nut"}).fExitCode(), 0);
    // Runs the ok.nutb that the call above compiled, so the order of the two matters.
    EXPECT_EQ(folder.fRun(GAV_SQRUN, {"ok.nutb"}).fExitCode(), 0);
    // A skeleton and a pack take their own compiled extensions.
    EXPECT_EQ(folder.fRun(GAV_ANIMC, {"ok.sklml"}).fExitCode(), 0);
    EXPECT_EQ(folder.fRun(GAV_ANIMC, {"ok.anipk"}).fExitCode(), 0);
    EXPECT_EQ(folder.fRun(GAV_MTLC, {"ok.mtlml"}).fExitCode(), 0);
    EXPECT_EQ(folder.fRun(GAV_SCENEC, {"ok.ekrml"}).fExitCode(), 0);
    EXPECT_EQ(folder.fRun(GAV_XMLC, {"ok.xml"}).fExitCode(), 0);
    EXPECT_EQ(folder.fRun(GAV_FONTC, {"ok.fnt"}).fExitCode(), 0);
    // A second build replaces the first whole.
    EXPECT_EQ(folder.fRun(GAV_PAKBUILD, {"data", "data.sacb"}).fExitCode(), 0);
    // The size with the two files of data. With c.txt added the rebuilt package must be larger,
    // which shows that the second run took in the new file.
    const auto size = fs::file_size(folder.fRoot() / "data.sacb");
    folder.fWrite("data/c.txt", "charlie");
    EXPECT_EQ(folder.fRun(GAV_PAKBUILD, {"data", "data.sacb"}).fExitCode(), 0);
    EXPECT_GT(fs::file_size(folder.fRoot() / "data.sacb"), size);
    expected.insert({"ok.tabb", "bom.tabb", "named.tabb", "ok.nutb", "ok.sklb", "ok.anib", "ok.mtlb",
                     "ok.ekrb", "ok.xmlb", "ok.fntb", "data.sacb", "data/c.txt"});
    EXPECT_EQ(folder.fEntries(), expected) << "the outputs and nothing else";
}

// The navigation baker on compiled levels: a level with ground gets its tiers baked beside it;
// without the project, its flags, a loadable level or ground it ends with a message and leaves
// nothing.
TEST(ToolInputs, TheNavigationBakerBakesALevelsGroundAndRefusesTheRest)
{
    const tToolFolder folder;
    const std::string tiers =
        "<EngineConfig><PathfindingSettings><NavMeshSettings><CellSize>0.3</CellSize>"
        "<TileSize>32</TileSize></NavMeshSettings></PathfindingSettings></EngineConfig>";
    const std::string modifier = "<GameEnumeratedValues><t><Name>NavMeshModifier</Name><Key>78</Key><Values>"
                                 "<v><Name>NavMeshSolid</Name></v><v><Name>NavMeshCarve</Name></v>"
                                 "<v><Name>NavMeshSlow</Name></v></Values></t></GameEnumeratedValues>";
    // The flag Ground has key 3 here. ground.ekrml carries tag 3 and untagged.ekrml tag 4, so
    // against the same project the first level has ground and the second has none.
    folder.fWrite("project.xml", "<EkrProj>" + tiers + "<GameFlags><f><Name>Ground</Name><Key>3</Key></f>" +
                                     "</GameFlags>" + modifier + "</EkrProj>");
    folder.fWrite("noground.xml", "<EkrProj>" + tiers + modifier + "</EkrProj>");
    folder.fWrite("ground.ekrml", "scene\nbox pos 0 -0.5 0 scale 10 0.5 10\ntags 3\n");
    folder.fWrite("untagged.ekrml", "scene\nbox pos 0 -0.5 0 scale 10 0.5 10\ntags 4\n");
    for (const char* level : {"ground.ekrml", "untagged.ekrml"})
    {
        // Stops the test at once on failure, as the baker cases below read the compiled levels.
        ASSERT_EQ(folder.fRun(GAV_SCENEC, {level}).fExitCode(), 0) << level;
    }
    const struct
    {
        std::vector<std::string> mArguments;
        const char* mMessage;
    } bad[] = {
        {{"ground.ekrb"}, "the project file is not named"},
        {{"ground.ekrb", "--project=missing.xml"}, "missing.xml"},
        {{"ground.ekrb", "--project=bad.xml"}, "not a project settings document"},
        {{"ground.ekrb", "--project=noground.xml"}, "no game flag \"Ground\""},
        {{"untagged.ekrb", "--project=project.xml"}, "holds no ground"},
        {{"ok.tabb", "--project=project.xml", "-o", "out.ekrb"}, "no compiled scene"},
    };
    // Gives the last case a file that compiled properly but is a table, not a scene. Made before
    // the loop, it belongs to the entries each case starts from.
    ASSERT_EQ(folder.fRun(GAV_TABLEC, {"ok.tab"}).fExitCode(), 0);
    for (const auto& c : bad)
    {
        // The cases have no name of their own; the last argument differs from case to case.
        SCOPED_TRACE(c.mArguments.back());
        const std::set<std::string> before = folder.fEntries();
        const TestSupport::tChildResult result = folder.fRun(GAV_NAVBAKE, c.mArguments);
        EXPECT_EQ(result.fExitCode(), 1) << result.mErrors;
        EXPECT_NE(result.mErrors.find(c.mMessage), std::string::npos) << result.mErrors;
        EXPECT_EQ(folder.fEntries(), before);
    }

    const TestSupport::tChildResult result =
        folder.fRun(GAV_NAVBAKE, {"ground.ekrb", "--project=project.xml"});
    EXPECT_EQ(result.fExitCode(), 0) << result.mErrors;
    // ASSERT, since file_size throws when the file is missing. The output takes the level's name
    // with _nav before the extension.
    ASSERT_TRUE(fs::is_regular_file(folder.fRoot() / "ground_nav.ekrb"));
    // The header alone takes more; tiles of the three tiers come on top.
    EXPECT_GT(fs::file_size(folder.fRoot() / "ground_nav.ekrb"), 1000u);
}

TEST(ToolInputs, HelpListsTheSourceFormsAndExitsZero)
{
    const tToolFolder folder;
    const struct
    {
        const char* mTool;
        const char* mShows;
    } helps[] = {{GAV_TABLEC, "Kinds (long name or short name)"},
                 {GAV_SCRIPTC, "//@export Name"},
                 {GAV_SCRIPTC, "--swap  write the byte code in the other byte order"},
                 {GAV_ANIMC, "Skeleton (.sklml, compiled to .sklb)"},
                 {GAV_PAKBUILD, "a link to a folder is not followed"},
                 {GAV_SQRUN, "a script file of the engine (.nutb"},
                 {GAV_MTLC, "shader STAGE FILE [uses NAME...]"},
                 {GAV_SCENEC, "place PATH [transform]"},
                 {GAV_NAVBAKE, "--project=PATH"},
                 {GAV_XMLC, "exactly one root"},
                 {GAV_FONTC, "kern FIRST SECOND AMOUNT"}};
    for (const auto& help : helps)
    {
        const TestSupport::tChildResult result = folder.fRun(help.mTool, {"--help"});
        EXPECT_EQ(result.fExitCode(), 0) << help.mTool;
        // Help is looked for in mOutput, while the failing cases are read from mErrors: asking for
        // help is no error.
        EXPECT_NE(result.mOutput.find(help.mShows), std::string::npos) << result.mOutput;
    }
}
} // namespace
