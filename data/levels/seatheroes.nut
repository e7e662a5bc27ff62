// The heroes of a level's seats, for the fields whose own script gives and leads the first local
// player's hero. The first local player's: in a co-op game over the network the hero of his seat
// at the level's spawn point of that seat (the other machine puts up its copy at its own), else
// the scene given, moved to the level's first spawn point. Every other player whose seat this
// machine plays (a second local player of a split screen: player id 1) gets the hero of his seat
// at its spawn point (the hero spawn point of his PLAYER_ID, or network seat): the level's script
// looks from when its first hero comes and again each second, as a player may join under way or
// take his seat late. Says "Seat hero: player I at X Z" as one comes.

// The engine's "Script" log group (LOG_GROUP_SCRIPT), which the log tells by default.
const cSeatHeroLogGroup = 8

function SayTheSeatHero(index, hero)
{
    local at = hero.GetPosition()
    LogOutput(cSeatHeroLogGroup, "Seat hero: player " + index + " at " + at.x + " " + at.z, false)
}

function SpawnTheFirstHero(scene, spawn)
{
    local player = ::GameApp.GetPlayer(0)
    local mode = ::GameApp.GameMode()
    local hero = mode.IsNet() && mode.IsCoOp() ? player.SpawnSeatHero() : null
    if (hero == null)
    {
        hero = player.SpawnSelectableUnit(scene)
        hero.MoveToXForm(spawn.GetMatrix())
    }
    SayTheSeatHero(0, hero)
    return hero
}

function SpawnTheOtherSeatsHeroes()
{
    for (local i = 1; i < ::GameApp.PlayerCount(); ++i)
    {
        local hero = ::GameApp.GetPlayer(i).SpawnSeatHero()
        if (hero != null)
            SayTheSeatHero(i, hero)
    }
}
