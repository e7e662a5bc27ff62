// String building: concatenation of text and numbers, length and slicing.
local total = 0;
local s = "";
for (local i = 0; i < 200000; i++) {
    s += "x" + (i % 100);
    if (s.len() > 200) {
        total = (total + s.slice(10, 20).len() + s.len()) % 1000003;
        s = "";
    }
}
return total + s.len();
