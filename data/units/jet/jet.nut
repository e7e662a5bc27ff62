// The sample jet's script: an aircraft of the unit "DEV_JET" of the country "vardia", whose
// rows (its scene, type and hit points; its flight body in "AIRBORNE") are in the units table.
// Without a pilot it flies its unit path on autopilot. Its motion state "SpecialMove" flies a
// special move (SPECIAL_ANIM_ROLL_LEFT, SPECIAL_ANIM_ROLL_RIGHT or SPECIAL_ANIM_180) by the
// move's animation, whose reference-frame motion turns and carries the aircraft while the move
// plays; the move ends with its animation.
//@standard 0 OnDevJetCreate

// The animations of the special moves by their number, and their lengths in seconds.
const cSpecialMoveTag = "special_move"
gJetMoves <- [["roll_left", 1.0], ["roll_right", 1.0], ["turn_180", 1.5]]

class JetMotionMap extends Anim.MotionMap
{
    function SpecialMove(move)
    {
        local aircraft = Logic()
        if (move < 0 || move >= ::gJetMoves.len() || aircraft == null)
            return
        local animation = ::gJetMoves[move]
        local track = Anim.KeyFrameTrack.MakeOneShot(GetAnimPack("units/jet/jet").Find(animation[0]))
        track.BlendIn = 0.0
        track.BlendOut = 0.0
        track.Tag = cSpecialMoveTag
        Stack().RemoveTracksWithTag(cSpecialMoveTag)
        track.Push(Stack())
        aircraft.StartSpecialMove(move)
        // The move ends in the frame its animation does (half a frame's time short of its
        // length, so that the sum of the frames' times meets it there).
        local jet = EntityWeakPtr()
        jet.Entity = aircraft.OwnerEntity
        ::GameApp.AddTimedCallback(animation[1] - 0.5 / 60.0, function() : (jet) {
            if (!jet.IsNull() && jet.Entity.Logic != null)
                jet.Entity.Logic.StopSpecialMove()
        })
    }
}

class JetLogic extends AirborneLogic
{
    function OnSpawn()
    {
        Animatable.MotionMap = JetMotionMap()
        ::Logic.OnSpawn.call(this)
    }
}

function OnDevJetCreate(entity)
{
    local logic = JetLogic()
    logic.SetUnitID("DEV_JET")
    logic.SetCountry("vardia")
    entity.Logic = logic
}
