#pragma once

// The source form of a sound bank, one statement a line ('#' starts a comment):
//   bank ID                                  the bank's id (a number; 0 when left out)
//   tone MEDIUM HZ SECONDS AMPLITUDE         a sine tone made here, 48 kHz mono
//   wav MEDIUM FILE                          a WAV file (16-bit PCM, 48 kHz), relative to the source
//   event NAME play MEDIUM BUS [loop]        an action of the event NAME (a name or 0x id)
//   event NAME stop MEDIUM                   likewise
//   parameter NAME BUS                       the game parameter NAME sets the bus's gain

#include "engine/base/core/Types.hpp"

#include <string>
#include <vector>

namespace Ekr::Tools
{
extern const char* const cBankSourceHelp;
bool fCompileBankSource(const std::string& path, const std::string& source, std::vector<u8>& image,
                        std::string& error);
} // namespace Ekr::Tools
