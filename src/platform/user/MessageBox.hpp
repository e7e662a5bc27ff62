#pragma once

// Modal message boxes. This machine has no desktop to show them on: by default a box is
// written to standard error and answered at once with its first button, so that nothing
// ever waits for a person. A hook replaces that answer (tests, or a windowed front end).

namespace Platform
{
enum class eMessageBoxButtons
{
    cOk,
    cOkCancel,
    cYesNo,
    cRetryCancel,
};

enum class eMessageBoxIcon
{
    cNone,
    cWarning,
    cQuestion,
};

enum class eMessageBoxAnswer
{
    cOk,
    cCancel,
    cYes,
    cNo,
    cRetry,
};

struct tMessageBoxRequest
{
    const char* mText;
    const char* mCaption;
    eMessageBoxButtons mButtons;
    eMessageBoxIcon mIcon;
};

using tMessageBoxHook = eMessageBoxAnswer (*)(const tMessageBoxRequest& request);

// Shows the box (or hands it to the hook) and returns the answer.
eMessageBoxAnswer fMessageBox(const tMessageBoxRequest& request) noexcept;

// Installs a hook (null restores the default) and returns the one it replaces.
tMessageBoxHook fSetMessageBoxHook(tMessageBoxHook hook) noexcept;
} // namespace Platform
