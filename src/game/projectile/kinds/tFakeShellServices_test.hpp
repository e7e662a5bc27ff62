#pragma once

// A test's burst children: the function spawns them while the fake lives.

#include "game/projectile/kinds/tShellServices.hpp"

#include <functional>
#include <utility>

namespace Gav
{
class tFakeShellServices final : public tShellServices
{
public:
    using tSpawn = std::function<Ekr::tEntity*(tShellLogic& shell, const Ekr::tFilePathPtr& path)>;
    explicit tFakeShellServices(tSpawn spawn) : mSpawn(std::move(spawn)) {}

    Ekr::tEntity* fSpawnBurstChild(tShellLogic& shell, const Ekr::tFilePathPtr& path) override
    {
        return mSpawn(shell, path);
    }

private:
    tSpawn mSpawn;
    tScoped mScope{*this};
};
} // namespace Gav
