// The sample helicopter's script: a hover vehicle of the unit "DEV_HELICOPTER" of the country
// "vardia", whose rows (its scene, type and hit points; its flight body in "HELICOPTER") are in
// the units table. Without a pilot it flies its unit path at the points' heights.
//@standard 0 OnDevHelicopterCreate

function OnDevHelicopterCreate(entity)
{
    local logic = HoverLogic()
    logic.SetUnitID("DEV_HELICOPTER")
    logic.SetCountry("vardia")
    entity.Logic = logic
}
