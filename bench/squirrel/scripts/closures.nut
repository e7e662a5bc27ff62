// Closures: a function made on every round with a free variable, called directly and passed on.
function makeAdder(n) { return function(x) : (n) { return x + n; }; }
function apply(f, v) { return f(v); }
local total = 0;
for (local i = 0; i < 300000; i++) {
    local add = makeAdder(i % 100);
    total = (total + apply(add, i) + add(1)) % 1000003;
}
return total;
