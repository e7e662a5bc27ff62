// Loops with integer and float arithmetic.
local sum = 0;
local f = 0.0;
for (local i = 0; i < 3000000; i++) {
    sum = (sum + i * 7 - (i / 3) + (i % 5)) % 1000003;
    f = f * 0.5 + i;
}
return sum + (f > 0 ? 1 : 0);
