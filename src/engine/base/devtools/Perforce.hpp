#pragma once

// Source control for the tools and the debug features that save files the depot keeps
// read-only: checking files out and adding them, asking whether a newer revision exists, who
// else has a file open and which change touched it last. Each question runs the Perforce client
// "p4" (found on PATH) as a child process with the file's path as one argument, and reads its
// answer; the user, workspace and server come from the client's own settings. A command fails
// when the client cannot be started or writes anything to its error stream.
//
// Failures are shown in message boxes where a caller asks for them; the questions that have no
// box write their failure to the log.

#include "engine/base/core/Types.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/text/StringUtil.hpp"

#include <string>

namespace Ekr::Perforce
{
struct tChangeInfo
{
    std::string mUser;
    std::string mDate;
    std::string mChange;
};

// A file moved more often than this, one move after another, is not followed further.
constexpr u32 cMaxMovedFileHops = 8;

// Without asking, `fAskCheckOut` checks files out straight away. Off at the start.
void fSetCheckOutWithoutAsking(bool withoutAsking) noexcept;

// Asks whether to check out a read-only file and does it when the answer is yes (or without
// asking when so set); true when a check-out was tried, whatever came of it.
bool fAskCheckOut(const tFilePathPtr& path);
// True when the file was checked out (and locked, when asked) and is writable.
bool fCheckOut(const tFilePathPtr& path, bool showErrors, bool lock);
// Checks the file out when the depot has it, else adds it; true when it is writable after.
bool fAdd(const tFilePathPtr& path, bool showErrors);
// Whether the depot holds a revision of the file that the workspace does not have, following
// the file to its new name (at most cMaxMovedFileHops times) when it was moved.
bool fHasNewerRevision(const tFilePathPtr& path);
// The other users who have the file open, each after a line break; false (and the text as it
// was) when there are none.
bool fOpenedByOthers(const tFilePathPtr& path, std::string& users);
// The last change of the file; false, with the record emptied, when there is none.
bool fLatestChange(const tFilePathPtr& path, tChangeInfo& change);

// The values of one tag in the client's tagged answer ("... tag value" lines), in order.
void fTaggedValues(tStringArray& values, const char* tag, const std::string& output);
// The text after `begin` up to `end` (or the end of the text); false when `begin` is absent.
bool fTextBetween(std::string& between, const std::string& text, const char* begin, const char* end);
} // namespace Ekr::Perforce
