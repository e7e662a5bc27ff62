const MAX = 100
const NEG = -5
const RATE = 0.25
const NEGRATE = -1.5
const NAME = "gavrolt"
enum Colour { Red, Green, Blue }
enum Mixed { First = 10, Second, Third = "three", Fourth = 4.5, Fifth }
local limit = MAX * 2 + NEG
local rate = RATE
local name = NAME + Colour.Green
local blue = Colour.Blue
local second = Mixed.Second
function useInside() { return MAX + Colour.Red }
local MAX = 1
local shadowed = MAX
