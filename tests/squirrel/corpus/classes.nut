class Vec </ serialise = true, version = 3 />
{
    x = 0
    y = 0
    static count = 0
    static ORIGIN = null
    </ label = "length" />
    len = null
    constructor(ax, ay) { x = ax; y = ay; Vec.count++ }
    function add(o) { return Vec(x + o.x, y + o.y) }
    function _add(o) { return add(o) }
    function _tostring() { return "(" + x + ", " + y + ")" }
    ["dyn" + "amic"] = 1;
    </ hidden = true /> static function make() { return Vec(0, 0) }
}
class Vec3 extends Vec
{
    z = 0
    constructor(ax, ay, az) { Vec.constructor(ax, ay); z = az }
    function add(o) { local r = Vec.add(o); return Vec3(r.x, r.y, z + o.z) }
}
class ::Namespaced {}
local ns = {}
class ns.Inner extends ::Namespaced </ tag = 1 /> { function f() { return 1 } }
local Anon = class { value = 1 }
local AnonDerived = class extends Anon { function get() { return value } }
local v = Vec3(1, 2, 3)
local isVec = v instanceof Vec
local sum = v + Vec(1, 1)
Vec.extra <- function() { return 1 }
local inst = Anon()
local c = v.constructor
