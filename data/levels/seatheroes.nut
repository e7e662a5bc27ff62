// The heroes of a level's seats, for the fields whose own script gives and leads the first local
// player's hero. The first local player's: in a co-op game over the network the hero of his seat
// at the level's spawn point of that seat (the other machine puts up its copy at its own), else
// the scene given, moved to the level's first spawn point. Over the network that hero comes only
// once the player has taken his seat, which a slow machine may make late: until then there is
// none (null) and the level's script asks again the next tick; a hero of this machine's own in
// its place would stand in the way of the seat's and never reach the other machine. Every other
// player whose seat this machine plays (a second local player of a split screen: player id 1;
// over the network each further player of this machine's) gets the hero of his seat at its spawn
// point (the hero spawn point of his PLAYER_ID, or network seat), and is put into it a few ticks
// later as the first is into his: the level's script looks from when its first hero is due and
// again each second, as a player may join under way or take his seat late. Says "Seat hero:
// player I at X Z" as one comes and "Seat hero: player I leads his hero" the first time a
// player's current unit is his hero.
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

// The seats' heroes past the first of a level: the heroes that came with the tick their players
// go into them, and the players who have been seen leading theirs. The level's script keeps one
// for the level's life, asks it for the heroes (Spawn) from when its first hero is due and steps
// it every tick (Step). A player's current unit is his hero when their entities have one name
// (the level names the first's, Spawn the others' "seat_hero_I"; script objects of one entity
// are not one object).
class OtherSeatHeroes
{
    // Entries {player, name, at}: the player index, his hero's name and the tick he goes in.
    mLockIns = null
    // Player index -> true once he has been seen in his hero.
    mLed = null

    constructor()
    {
        mLockIns = []
        mLed = {}
    }

    // The heroes of the seats past the first that this machine plays and that have none yet;
    // each player goes into his at tick `lockInAt`.
    function Spawn(lockInAt)
    {
        for (local i = 1; i < ::GameApp.PlayerCount(); ++i)
        {
            local hero = ::GameApp.GetPlayer(i).SpawnSeatHero()
            if (hero == null)
                continue
            // Named, as the level names the first's, so that a player's current unit can be
            // told as his hero by its entity's name.
            hero.SetName("seat_hero_" + i)
            SayTheSeatHero(i, hero)
            mLockIns.push({player = i, name = hero.GetName(), at = lockInAt})
        }
    }

    // Puts each player whose tick has come into his hero (one whose hero fell in between, or who
    // left, is left as he is), and says who leads his hero for the first time.
    function Step(tick)
    {
        local waiting = []
        foreach (lockIn in mLockIns)
        {
            if (tick < lockIn.at)
            {
                waiting.push(lockIn)
                continue
            }
            // The player of that index, while he still has that hero (a player who left moves
            // the later ones down).
            local player = ::GameApp.GetPlayer(lockIn.player)
            local hero = player != null ? player.Hero() : null
            if (hero != null && hero.Logic != null && hero.GetName() == lockIn.name)
                player.LockInUnitDirect(hero.Logic)
        }
        mLockIns = waiting
        for (local i = 0; i < ::GameApp.PlayerCount(); ++i)
        {
            if (i in mLed)
                continue
            local player = ::GameApp.GetPlayer(i)
            local hero = player.Hero()
            local unit = player.CurrentUnit()
            if (hero != null && unit != null && hero.GetName() != "" &&
                unit.OwnerEntity.GetName() == hero.GetName())
            {
                mLed[i] <- true
                LogOutput(cSeatHeroLogGroup, "Seat hero: player " + i + " leads his hero", false)
            }
        }
    }
}
