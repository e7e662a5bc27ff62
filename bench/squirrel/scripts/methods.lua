-- Method calls on class instances.
local Vec = {}
Vec.__index = Vec
function Vec.new(x, y) return setmetatable({ x = x, y = y }, Vec) end
function Vec:add(o) self.x = (self.x + o.x) % 10007; self.y = (self.y + o.y) % 10007; return self end
function Vec:dot(o) return self.x * o.x + self.y * o.y end
local a = Vec.new(1, 2)
local b = Vec.new(3, 4)
local total = 0
for i = 0, 499999 do
    a:add(b)
    total = (total + a:dot(b)) % 1000003
end
print(total)
