// Compound assignment and increment of instance fields and table slots.
class Acc {
    x = 0;
    y = 0;
    n = 0;
    function add(o) { x += o.x; x %= 10007; y -= o.y; n++; return this; }
}
local a = Acc();
local b = Acc();
b.x = 3;
b.y = 4;
local t = { hits = 0, total = 0 };
for (local i = 0; i < 500000; i++) {
    a.add(b);
    ++t.hits;
    t.total += i % 7;
}
return (a.x + a.y + a.n + t.hits + t.total) % 1000003;
