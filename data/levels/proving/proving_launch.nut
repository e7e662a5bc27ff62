// The proving level's launch field: the first player's wave-launch barrage ("PROVING_LAUNCH",
// 4 s) puts its own gate on the ground (levels/proving/proving_launch_gate.ekrml), which the
// barrage hands to the player, and sends the wave "devLaunchSquad" of the player's hero's wave
// sheet out of it. Once the barrage's time is over it stops the wave, the wave's units go a
// second later and the gate goes at once. (The sample hero's sheet lists no wave: with the
// shipped tree the gate comes and goes and no unit comes out.) The script counts the frames
// from the level's creation (ticks, 1/60 s in a fast run) and says, at the end of each frame's
// timed callbacks, "Proving launch: tick N" and what it sees: whether the gate stands, whose
// it is, and the wave's units out. The match is won 360 frames after the barrage was given.
//@import gameflags.nut
//@standard 0 OnProvingLaunchCreate

const cScriptLogGroup = 8
// The logic event of a tutorial event.
const cTutorialLogicEvent = 32
// The entity enumeration that names a spawn point's owning player.
const cEnumPlayerId = 60
const cWaveName = "devLaunchSquad"
const cGiveAt = 60
const cWonAfter = 360

gTick <- 0
gLevel <- null
gSaid <- {}
gUnits <- []

function Say(text)
{
    LogOutput(cScriptLogGroup, "Proving launch: tick " + gTick + " " + text, false)
}

function Watch(key, text)
{
    if (!(key in gSaid) || gSaid[key] != text)
    {
        gSaid[key] <- text
        Say(text)
    }
}

function Named(name)
{
    return gLevel.FirstChildWithName(name)
}

class ProvingLaunchLogic extends LevelLogic
{
    function OnSpawn()
    {
        ::LevelLogic.OnSpawn.call(this)
        local level = OwnerEntity
        local ground = level.FirstChildWithName("proving_ground")
        RegisterNamedObject(ground)
        RegisterCameraBox(ground)
        RegisterLevelBoundsVolume(level.FirstChildWithName("proving_level_bounds"))
        RegisterCameraPoint(level.FirstChildWithName("proving_start_camera"))
        for (local i = 0; i < ::GameApp.PlayerCount(); ++i)
        {
            local player = ::GameApp.GetPlayer(i)
            player.ClearCameraStack()
            player.PushRTSCamera(GetCameraPoint(0))
        }
    }
    function HandleLogicEventScript(id, context)
    {
        if (id == cTutorialLogicEvent && context != null)
            Say("tutorial event " + context.EventID)
    }
}

// The barrage's gate starts generating whenever its doors are open; it is of the players' team.
class LaunchGeneratorLogic extends GeneratorLogic
{
    function OnTick(dt)
    {
        if (OpenDoors)
            StartGenerating()
    }
}

function OnLaunchGeneratorCreate(entity)
{
    local logic = LaunchGeneratorLogic()
    logic.Team = 0
    entity.Logic = logic
    logic.SetupByTable()
}

// The player's wave-launch barrage: its own gate, the hero's wave, 4 s.
function ListBarrages(player)
{
    local launch = ::WaveLaunchBarrage()
    launch.DevName = "PROVING_LAUNCH"
    launch.Duration = 4.0
    launch.WaveListName = cWaveName
    launch.SetPathEkrml("levels/proving/proving_launch_gate.ekrml")
    player.AddBarrage(launch)
}

function Step()
{
    ++gTick
    local player = ::GameApp.GetPlayer(0)
    Say("")
    if (gTick == 30)
        ListBarrages(player)
    if (gTick == cGiveAt)
    {
        Say("the player is given PROVING_LAUNCH")
        player.GiveInstantBarrage("PROVING_LAUNCH", false)
    }
    local gate = Named("proving_launch_gate")
    local gen = gate != null ? gate.FirstChildWithName("proving_launch_gen") : null
    Watch("gate", gen != null ? "gate stands, player " + gen.GetEnumValue(cEnumPlayerId, -1) : "no gate")
    gUnits = []
    gLevel.ForEachChildWithName(function(unit) { ::gUnits.push(unit) }, cWaveName)
    local text = "units out " + gUnits.len()
    foreach (unit in gUnits)
    {
        local at = unit.GetPosition()
        text += ", team " + unit.Logic.Team + " player " + unit.GetEnumValue(cEnumPlayerId, -1) + " at " +
                at.x + " " + at.z
    }
    Watch("units", text)
    if (gTick == cGiveAt + cWonAfter)
    {
        Say("the match is won")
        gLevel.Logic.SetMatchWon()
        return
    }
    ::GameApp.AddTimedCallback(0.0, Step)
}

function OnProvingLaunchCreate(entity)
{
    gLevel = entity
    entity.Logic = ProvingLaunchLogic()
    ::GameApp.AddTimedCallback(0.0, Step)
}
