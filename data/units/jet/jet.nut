// The sample jet's script: an aircraft of the unit "DEV_JET" of the country "vardia", whose
// rows (its scene, type and hit points; its flight body in "AIRBORNE") are in the units table.
// Without a pilot it flies its unit path on autopilot.
//@standard 0 OnDevJetCreate

function OnDevJetCreate(entity)
{
    local logic = AirborneLogic()
    logic.SetUnitID("DEV_JET")
    logic.SetCountry("vardia")
    entity.Logic = logic
}
