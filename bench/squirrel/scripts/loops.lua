-- Loops with integer and float arithmetic.
local sum = 0
local f = 0.0
for i = 0, 2999999 do
    sum = (sum + i * 7 - (i // 3) + (i % 5)) % 1000003
    f = f * 0.5 + i
end
print(sum + (f > 0 and 1 or 0))
