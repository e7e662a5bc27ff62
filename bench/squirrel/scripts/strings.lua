-- String building: concatenation of text and numbers, length and slicing.
local total = 0
local s = ""
for i = 0, 199999 do
    s = s .. ("x" .. (i % 100))
    if #s > 200 then
        total = (total + #string.sub(s, 11, 20) + #s) % 1000003
        s = ""
    end
end
print(total + #s)
