// The heroes of a level's seats, for the fields whose own script gives and leads the first local
// player's hero. The first local player's: in a co-op game over the network the hero of his seat
// at the level's spawn point of that seat (the other machine puts up its copy at its own), else
// the scene given, moved to the level's first spawn point. Over the network that hero comes only
// once the player has taken his seat, which a slow machine may make late: until then there is
// none (null) and the level's script asks again the next tick; a hero of this machine's own in
// its place would stand in the way of the seat's and never reach the other machine. Every other
// player whose seat this machine plays (a second local player of a split screen: player id 1)
// gets the hero of his seat at its spawn point (the hero spawn point of his PLAYER_ID, or network
// seat): the level's script looks from when its first hero is due and again each second, as a
// player may join under way or take his seat late. Says "Seat hero: player I at X Z" as one comes.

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
    local hero = null
    if (mode.IsNet() && mode.IsCoOp())
        hero = player.SpawnSeatHero()
    else
    {
        hero = player.SpawnSelectableUnit(scene)
        if (hero != null)
            hero.MoveToXForm(spawn.GetMatrix())
    }
    if (hero != null)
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
