-- Compound assignment and increment of instance fields and table slots.
local Acc = {}
Acc.__index = Acc
function Acc.new() return setmetatable({ x = 0, y = 0, n = 0 }, Acc) end
function Acc:add(o) self.x = self.x + o.x; self.x = self.x % 10007; self.y = self.y - o.y; self.n = self.n + 1; return self end
local a = Acc.new()
local b = Acc.new()
b.x = 3
b.y = 4
local t = { hits = 0, total = 0 }
for i = 0, 499999 do
    a:add(b)
    t.hits = t.hits + 1
    t.total = t.total + i % 7
end
print((a.x + a.y + a.n + t.hits + t.total) % 1000003)
