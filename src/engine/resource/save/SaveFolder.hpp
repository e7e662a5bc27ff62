#pragma once

// The folder of the user's save files: the roaming application-data folder, then the save
// title, then "saves". While no title is set the title is "Unknown Quorvel Title".

#include "engine/base/files/tFilePathPtr.hpp"

namespace Ekr
{
// Sets the save title; an empty title restores the default.
void fSetSaveTitle(const tFilePathPtr& title);
// The save folder, created with every missing parent when it does not exist. When it cannot be
// created the path is still returned: the storage requests then fail on their own.
tFilePathPtr fSaveFolder();
// The save folder (worked out once per title) joined with a file name.
tFilePathPtr fSaveFilePath(const tFilePathPtr& name);
} // namespace Ekr
