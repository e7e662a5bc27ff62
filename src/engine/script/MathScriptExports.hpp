#pragma once

// The script interfaces of the math library.

namespace Ekr
{
class tRandom;
class tScriptVm;

// The class "Random" ("Bool", "Int", "Float", "Chance") and the engine's two generators as the
// globals "ObjectiveRand" and "SubjectiveRand": script calls on them step the engine's own
// generators.
void fExportRandom(tScriptVm& vm);

// False without a draw for a probability of exactly 0; otherwise whether the probability is at
// least the next draw in [0, 1).
bool fChance(tRandom& random, float probability) noexcept;
} // namespace Ekr
