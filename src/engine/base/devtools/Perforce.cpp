/*
 * Runs the "p4" command-line client and reads its text output to check files out, add them, and
 * ask about revisions, users and changes. A tFilePathPtr is first translated to a path of the
 * system, and a command whose path cannot be translated is not run. Answers in tagged form are
 * picked apart by fTaggedValues, the plain change line by fTextBetween. Checking out and adding
 * can show failures in a message box, while the queries log them or just return false.
 */
#include "engine/base/devtools/Perforce.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/base/devtools/ToolEnvironment.hpp"
#include "engine/base/files/FileSystem.hpp"
#include "engine/base/os/tPipeToString.hpp"
#include "platform/file/FileSystem.hpp"
#include "platform/user/MessageBox.hpp"

#include <atomic>
#include <vector>

namespace Ekr::Perforce
{
namespace
{
std::atomic<bool> gCheckOutWithoutAsking{false};

// Runs the client; false when it could not run or reported an error.
bool fRunClient(std::vector<std::string> arguments, std::string& out, std::string& err)
{
    // Text on the error stream counts as failure even when the client ran; it stays in err for the
    // caller's message.
    return tPipeToString::fRun("p4", arguments, out, err) && err.empty();
}

// The path as the client reads it: a path of the system, handed over as one argument.
bool fClientPath(const tFilePathPtr& path, std::string& hostPath)
{
    return !path.fEmpty() && Platform::fTranslatePath(path.fView(), hostPath);
}

// Runs a command on one file.
bool fRunOnFile(std::vector<std::string> arguments, const tFilePathPtr& path, std::string& out,
                std::string& err)
{
    // Cleared first because an untranslatable path returns before the client runs, and callers
    // reuse these strings: the text of an earlier command would otherwise end up in the new
    // message.
    out.clear();
    err.clear();
    std::string hostPath;
    if (!fClientPath(path, hostPath))
    {
        return false;
    }
    arguments.push_back(hostPath);
    return fRunClient(std::move(arguments), out, err);
}

// The path relative to the project's res folder when it lies in one.
std::string fDisplayPath(const tFilePathPtr& path)
{
    return std::string(ToolEnvironment::fResRelativePath(path, false).fView());
}

std::string fFailureText(const char* what, const std::string& err)
{
    return err.empty() ? std::string(what) : std::string(what) + "\n\n" + err;
}

void fShow(const std::string& text, const char* caption)
{
    Platform::fMessageBox(
        {text.c_str(), caption, Platform::eMessageBoxButtons::cOk, Platform::eMessageBoxIcon::cWarning});
}

// Reports a failure in a box, when the caller wants one.
void fReport(bool show, const std::string& text, const char* caption)
{
    if (show)
    {
        fShow(text, caption);
    }
}

void fLogFailure(const std::string& text)
{
    fLogRaw(LOG_GROUP_FILE, "%s\n", text.c_str());
}

// Whether the file is still read-only after the client made it writable.
bool fStillReadOnly(const tFilePathPtr& path, bool showErrors)
{
    if (!FileSystem::fIsReadOnly(path))
    {
        return false;
    }
    fReport(showErrors, "Unknown error. File is still read-only: " + fDisplayPath(path) + "!",
            "Unknown Error");
    return true;
}

// A missing tag and a tag without a value both give an empty string.
std::string fFirstValue(const char* tag, const std::string& output)
{
    tStringArray values;
    fTaggedValues(values, tag, output);
    return values.fCount() != 0 ? values[0] : std::string();
}

// Compares the depot's revision (headRev) with the one in the workspace (haveRev) as text, so 3
// against 5 gives true. A file that has no headRev but names a movedFile is asked about again
// under that name; display keeps the first name for the messages, and hops counts the moves
// followed.
bool fHasNewerRevision(const std::string& argument, const std::string& display, u32 hops)
{
    std::string out, err;
    if (!fRunClient({"-ztag", "fstat", argument}, out, err))
    {
        fLogFailure(fFailureText(("Couldn't check for newer revisions: " + display + "!").c_str(), err));
        return false;
    }
    tStringArray heads;
    fTaggedValues(heads, "headRev", out);
    std::string head;
    if (heads.fCount() != 0)
    {
        head = heads[0];
    }
    else if (const std::string moved = fFirstValue("movedFile", out); !moved.empty())
    {
        // The depot path of the file's new name, as the client gave it.
        if (hops >= cMaxMovedFileHops)
        {
            // Without this limit, two names that point at each other would recurse without end.
            fLogFailure("Couldn't check for newer revisions: " + display + "!\n\nIt was moved more than " +
                        std::to_string(cMaxMovedFileHops) + " times in a row.");
            return false;
        }
        return fHasNewerRevision(moved, display, hops + 1);
    }
    // With both tags missing, two empty strings are equal and the answer is false. A head revision
    // without a haveRev counts as newer.
    return fFirstValue("haveRev", out) != head;
}
} // namespace

void fSetCheckOutWithoutAsking(bool withoutAsking) noexcept
{
    gCheckOutWithoutAsking.store(withoutAsking, std::memory_order_relaxed);
}

bool fAskCheckOut(const tFilePathPtr& path)
{
    if (!gCheckOutWithoutAsking.load(std::memory_order_relaxed))
    {
        const std::string text = "The file [" + std::string(path.fView()) +
                                 "] is read-only and cannot be saved.\nOpen the file for edits?";
        if (Platform::fMessageBox({text.c_str(), "Open for edit?", Platform::eMessageBoxButtons::cOkCancel,
                                   Platform::eMessageBoxIcon::cQuestion}) != Platform::eMessageBoxAnswer::cOk)
        {
            return false;
        }
    }
    // The result is not passed on: true means that the user agreed or was not asked, not that the
    // file is now writable. A failure has been shown in a box by then.
    fCheckOut(path, true, false);
    return true;
}

bool fCheckOut(const tFilePathPtr& path, bool showErrors, bool lock)
{
    std::string out, err;
    if (!fRunOnFile({"edit"}, path, out, err))
    {
        fReport(showErrors,
                fFailureText(("Couldn't check out file: " + fDisplayPath(path) + "!").c_str(), err),
                "Edit Error");
        return false;
    }
    // The client locks files that are already opened, so this follows the edit. If it fails, the
    // file stays checked out although the function returns false.
    if (lock && !fRunOnFile({"lock"}, path, out, err))
    {
        fReport(showErrors, fFailureText(("Couldn't lock file: " + fDisplayPath(path) + "!").c_str(), err),
                "Lock Error");
        return false;
    }
    return !fStillReadOnly(path, showErrors);
}

// Tries a check-out first, so a file the depot already knows is opened for edit instead of added.
// That attempt shows no errors, because failing is the normal case for a new file.
bool fAdd(const tFilePathPtr& path, bool showErrors)
{
    if (fCheckOut(path, false, false))
    {
        return true;
    }
    std::string out, err;
    if (!fRunOnFile({"add"}, path, out, err))
    {
        fReport(showErrors, fFailureText(("Couldn't add file: " + fDisplayPath(path) + "!").c_str(), err),
                "Add Error");
        return false;
    }
    return !fStillReadOnly(path, showErrors);
}

bool fHasNewerRevision(const tFilePathPtr& path)
{
    std::string hostPath;
    if (!fClientPath(path, hostPath))
    {
        fLogFailure("Couldn't check for newer revisions: " + fDisplayPath(path) + "!");
        return false;
    }
    return fHasNewerRevision(hostPath, fDisplayPath(path), 0);
}

// False means that nobody else was found or that a query failed; users is left untouched in both
// cases. On success each name is preceded by a line feed, so the list can be appended to a
// message.
bool fOpenedByOthers(const tFilePathPtr& path, std::string& users)
{
    std::string out, err;
    if (!fRunClient({"-ztag", "user", "-o"}, out, err) || fFirstValue("User", out).empty())
    {
        fLogFailure(fFailureText("Couldn't get your Perforce user name!", err));
        return false;
    }
    // Copied now because the next command clears and refills out.
    const std::string me = fFirstValue("User", out);
    if (!fRunOnFile({"-ztag", "opened", "-a"}, path, out, err))
    {
        fLogFailure(fFailureText(
            ("Couldn't get a list of users who have this file opened: " + fDisplayPath(path) + "!").c_str(),
            err));
        return false;
    }
    tStringArray opened;
    fTaggedValues(opened, "user", out);
    std::string others;
    for (const std::string& user : opened)
    {
        // The list covers every workspace, so the user's own entries have to be left out.
        if (user != me)
        {
            others += "\n" + user;
        }
    }
    if (others.empty())
    {
        return false;
    }
    users = std::move(others);
    return true;
}

bool fLatestChange(const tFilePathPtr& path, tChangeInfo& change)
{
    // Only the answer is read: the error stream is dropped.
    std::string hostPath, out;
    if (!fClientPath(path, hostPath) ||
        !tPipeToString::fRun("p4", std::vector<std::string>{"changes", "-m1", hostPath}, out))
    {
        return false;
    }
    // From "Change 120 on DATE by anna@desk" this takes "120", DATE and "anna". Each search begins
    // at the start of the text, where these markers stand before the description, so the same
    // words in the description do no harm.
    if (!fTextBetween(change.mChange, out, "Change ", " on ") ||
        !fTextBetween(change.mDate, out, " on ", " by ") || !fTextBetween(change.mUser, out, " by ", "@"))
    {
        // A partly read answer must not leave some fields filled. When the client could not be
        // run, the record keeps its old content instead.
        change = tChangeInfo();
        return false;
    }
    return true;
}

// Appends the value of each line with this tag and does not clear the array first. "... headRev 5"
// loses its first four characters, splits at the next blank and gives "5" for the tag "headRev".
void fTaggedValues(tStringArray& values, const char* tag, const std::string& output)
{
    if (tag == nullptr)
    {
        return;
    }
    const std::string_view name(tag);
    std::size_t start = 0;
    while (start < output.size())
    {
        std::size_t end = output.find('\n', start);
        if (end == std::string::npos)
        {
            end = output.size();
        }
        const std::string_view line = std::string_view(output).substr(start, end - start);
        // For a last line without a line feed this lands past the end, which finishes the loop.
        start = end + 1;
        if (!line.starts_with("..."))
        {
            continue;
        }
        // A bare "..." has three characters, and substr throws for a start beyond the end, hence
        // the limit.
        const std::string_view rest = line.substr(std::min<std::size_t>(4, line.size()));
        const std::size_t blank = rest.find(' ');
        // The whole word must match, so "headRev" does not pick up "headRevision". Nested lines
        // that begin with "... ..." have "..." as their word here and are passed over.
        if (rest.substr(0, blank) != name)
        {
            continue;
        }
        std::string value(blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1));
        // Removes the carriage return that stays on the line when the client ends lines with CR
        // LF.
        std::erase_if(value, [](char c) { return c == '\r' || c == '\n'; });
        values.fPushBack(value);
    }
}

// Takes the text after the first begin marker up to the next end marker. On false, between keeps
// its old content.
bool fTextBetween(std::string& between, const std::string& text, const char* begin, const char* end)
{
    if (begin == nullptr || end == nullptr)
    {
        return false;
    }
    const std::size_t found = text.find(begin);
    if (found == std::string::npos)
    {
        return false;
    }
    const std::size_t from = found + std::char_traits<char>::length(begin);
    const std::size_t to = text.find(end, from);
    // A missing end marker is no failure: the rest of the text is taken.
    between = text.substr(from, to == std::string::npos ? std::string::npos : to - from);
    return true;
}
} // namespace Ekr::Perforce
