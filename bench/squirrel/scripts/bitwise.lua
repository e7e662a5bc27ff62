-- Bitwise operators in an integer loop: shifts, xor, and, or and the unsigned shift, as hashes and masks use them.
local h = 0
local c = 0
for i = 0, 2999999 do
    h = ((h << 5) ~ (h >> 3) ~ i) & 16777215
    c = (c + ((h >> 7) & 255) + (h | i) % 7) % 1000003
end
print(h + c)
