// Method calls on class instances.
class Vec {
    x = 0;
    y = 0;
    constructor(ax, ay) { x = ax; y = ay; }
    function add(o) { x = (x + o.x) % 10007; y = (y + o.y) % 10007; return this; }
    function dot(o) { return x * o.x + y * o.y; }
}
local a = Vec(1, 2);
local b = Vec(3, 4);
local total = 0;
for (local i = 0; i < 500000; i++) {
    a.add(b);
    total = (total + a.dot(b)) % 1000003;
}
return total;
