// The windmill's script: a simple animated logic on the windmill's skeleton. Its motion map
// holds the sails still; the motion state "Turn" plays the sails' turn over it, looping, so
// that they creak each time round. A lantern hangs at the sails' hub.
//@standard 0 OnWindmillCreate

// The light's front colour (COLOR_TYPE_FRONT); the script compiler does not know the engine's
// constants.
const cFrontColour = 0

class WindmillMotionMap extends Anim.MotionMap
{
    function Turn(params)
    {
        local turn = Anim.KeyFrameTrack.MakeLooping(GetAnimPack("levels/dev/windmill").Find("turn"))
        turn.Tag = "turn"
        turn.Push(Stack())
    }
}

class WindmillLogic extends SimpleAnimLogic
{
    function OnSpawn()
    {
        ::Logic.OnSpawn.call(this)
        Animatable.MotionMap = WindmillMotionMap()
        Animatable.LoadMotionMap("levels/dev/windmill.momap", "levels/dev/windmill.animap")
        Animatable.ExecuteMotionState("Turn", null)
        // A small warm point light at the hub (4 up, 0.7 in front), reaching the sails and the
        // top of the body, not the ground.
        local lantern = OwnerEntity.SpawnLight()
        local desc = LightDesc()
        desc.SetTypePoint(Math.Vec2.Construct(0.5, 2.0), Math.Vec2.Construct(180, 0))
        desc.SetColor(cFrontColour, Math.Vec4.Construct(1.0, 0.8, 0.5, 1.0))
        lantern.SetLightDesc(desc)
        lantern.TranslateParentRelative(0.0, 4.0, 0.7)
    }
}

function OnWindmillCreate(entity)
{
    entity.Logic = WindmillLogic()
}
