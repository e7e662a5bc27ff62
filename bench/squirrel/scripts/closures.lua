-- Closures: a function made on every round with a free variable, called directly and passed on.
local function makeAdder(n) return function(x) return x + n end end
local function apply(f, v) return f(v) end
local total = 0
for i = 0, 299999 do
    local add = makeAdder(i % 100)
    total = (total + apply(add, i) + add(1)) % 1000003
end
print(total)
