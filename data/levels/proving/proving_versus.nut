// The proving level's versus field, played in round-based versus play (its table row's game
// mode) by the first player, of team 0, alone. The level's rounds run by themselves: each turn
// one team attacks, its players buying the waves of their hero's wave sheet while the turn's
// wave selection lasts (a wave is bought for a player whose selection time runs out), and the
// waves bought go out of the team's generators when the attack begins; the turn is over once
// they are out: the sample hero's devVersusSquad goes out of team 0's generator at team 1's
// box. The round machine says each step on the log's "WaveList" group. The script counts the
// level time from the level's creation in ticks of 1/60 s (levels/levelclock.nut) and says, at the
// end of each frame's timed callbacks, "Proving versus: tick N" (on the "Simulation" group) and,
// whenever the first player's money or a toy box's hit points change, what they are. The match is won once team 0's waves
// have brought team 1's toy box down to 20 hit points (or 90 s in). Team 0 has a build site east
// of its box, over which, in round-based play, a text asks its players to build.
// Played as plain versus play (the level row "proving_gate", the gate field), no rounds run: the
// player's strategy camera looks at team 0's generator, which the RTS cursor then hovers, giving
// the player the generator's wave menu with the waves of the hero's sheet it may send from it
// (gui/scripts/radialmenus/headtohead_wavelaunch.nut says them on the log). The script then says
// whether the generator's doors are open; the match is won once a wave sent from it is out (its
// doors shut again after they opened), or at tick 1800.
//@import gameflags.nut
//@import levels/levelclock.nut
//@standard 0 OnProvingVersusCreate

const cScriptLogGroup = 8
// The engine's "Simulation" log group (LOG_GROUP_SIMULATION), off by default.
const cSimulationLogGroup = 9
const cLastTick = 5400
const cWonAt = 20
const cGateLastTick = 1800

gVersusTick <- 0
gVersusLevel <- null
gVersusSaid <- {}
gRounds <- true
gGateOpened <- false

function VersusSay(text)
{
    LogOutput(cScriptLogGroup, "Proving versus: tick " + gVersusTick + " " + text, false)
}

// What changes every frame (its clock's tick, what moves) goes to the engine's "Simulation" log
// group (LOG_GROUP_SIMULATION), which the log tells only when asked (--log Simulation); the
// Script group's lines come as things happen.
function VersusTrace(text)
{
    LogOutput(cSimulationLogGroup, "Proving versus: tick " + gVersusTick + " " + text, false)
}

function VersusWatch(key, text)
{
    if (!(key in gVersusSaid) || gVersusSaid[key] != text)
    {
        gVersusSaid[key] <- text
        VersusSay(text)
    }
}

function VersusNamed(name)
{
    return gVersusLevel.FirstChildWithName(name)
}

// Gives the points of the chain that starts at the named point their waypoint logic; returns
// the start.
function VersusWaypoints(name)
{
    local start = PathEntity.AsPathEntity(VersusNamed(name))
    local point = start
    while (point != null)
    {
        point.Logic = WaypointLogic()
        point = point.NextPointCount() > 0 ? point.NextPoint(0) : null
    }
    return start
}

class ProvingVersusLogic extends LevelLogic
{
    function OnSpawn()
    {
        local level = OwnerEntity
        // The generators first: the level's spawn builds the players' hero waves, which go out
        // of the generators their team owns.
        foreach (team in [0, 1])
            RegisterGenerator(level.FirstChildWithName("versus_gen_" + team))
        ::LevelLogic.OnSpawn.call(this)
        local ground = level.FirstChildWithName("proving_ground")
        RegisterNamedObject(ground)
        RegisterCameraBox(ground)
        RegisterLevelBoundsVolume(level.FirstChildWithName("proving_level_bounds"))
        gRounds = ::GameApp.GameMode().IsRoundBased()
        RegisterCameraPoint(level.FirstChildWithName(gRounds ? "proving_start_camera" : "versus_gate_camera"))
        foreach (team in [0, 1])
        {
            RegisterExitGenStart(VersusWaypoints("versus_exit_" + team))
            RegisterPathStart(VersusWaypoints("versus_road_" + team))
            RegisterGoalBox(level.FirstChildWithName("versus_box_" + team))
        }
        RegisterBuildSiteSmall(level.FirstChildWithName("versus_site_0"))
        for (local i = 0; i < ::GameApp.PlayerCount(); ++i)
        {
            local player = ::GameApp.GetPlayer(i)
            player.ClearCameraStack()
            player.PushRTSCamera(GetCameraPoint(0))
        }
    }
}

// The generators start generating whenever their doors are open.
class VersusGeneratorLogic extends GeneratorLogic
{
    function OnTick(dt)
    {
        if (OpenDoors)
            StartGenerating()
    }
}

function MakeGenerator(entity, team)
{
    local logic = VersusGeneratorLogic()
    logic.Team = team
    entity.Logic = logic
    logic.SetupByTable()
}

function OnVersusGenerator0Create(entity)
{
    MakeGenerator(entity, 0)
}

function OnVersusGenerator1Create(entity)
{
    MakeGenerator(entity, 1)
}

// Team 0's build site (the level file gives its team).
function OnVersusSiteCreate(entity)
{
    entity.Logic = BuildSiteLogic()
}

function MakeBox(entity, team)
{
    local logic = GoalBoxLogic()
    logic.SetUnitID("DEV_GOALBOX")
    logic.SetCountry("vardia")
    logic.Team = team
    entity.Logic = logic
}

function OnVersusBox0Create(entity)
{
    MakeBox(entity, 0)
}

function OnVersusBox1Create(entity)
{
    MakeBox(entity, 1)
}

// The level time of the tick running: the frame's callbacks run its ticks at the frame's end,
// and the match a tick ends is dated at the tick, so that it ends at one time at every frame
// step.
function VersusTickTime()
{
    return gVersusTick / 60.0
}

// One tick of the level's clock; false once the script is done.
function VersusTick()
{
    ++gVersusTick
    local player = ::GameApp.GetPlayer(0)
    if (gVersusTick == 1)
    {
        // No fly-over: the level runs at once.
        player.BeginCameraPath("", false)
    }
    VersusTrace("")
    VersusWatch("money", "money " + player.Money())
    local hp = []
    foreach (team in [0, 1])
    {
        local box = VersusNamed("versus_box_" + team)
        hp.push(box != null ? box.Logic.HitPoints : 0)
        VersusWatch("box" + team, "box " + team + " hp " + hp[team])
    }
    if (!gRounds)
    {
        local doors = VersusNamed("versus_gen_0").Logic.OpenDoors
        VersusWatch("gate", "gate doors " + doors)
        gGateOpened = gGateOpened || doors != 0
        if (gVersusTick == cGateLastTick || (gGateOpened && doors == 0))
        {
            VersusSay("the match is won")
            gVersusLevel.Logic.SetMatchWon(VersusTickTime())
            return false
        }
        return true
    }
    if (gVersusTick == cLastTick || hp[1] <= cWonAt)
    {
        VersusSay("the match is won")
        gVersusLevel.Logic.SetMatchWon(VersusTickTime())
        return false
    }
    return true
}

function OnProvingVersusCreate(entity)
{
    gVersusLevel = entity
    entity.Logic = ProvingVersusLogic()
    LevelClock().Start(VersusTick)
}
