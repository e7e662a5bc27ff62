// The windmill's script: a simple animated logic on the windmill's skeleton. Its motion map
// holds the sails still; the motion state "Turn" plays the sails' turn over it, looping, so
// that they creak each time round.
//@standard 0 OnWindmillCreate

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
    }
}

function OnWindmillCreate(entity)
{
    entity.Logic = WindmillLogic()
}
