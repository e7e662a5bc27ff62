local a = 1, b = 2, c = 3
local r
r = a + b * c - a / b % c
r = (a + b) * c
r = -a + ~b - !c
r = a << 1 >> 2 >>> 3
r = a & b | c ^ a
r = a == b != c
r = a < b, r = a <= b, r = a > b, r = a >= b
r = a && b || c
r = !(a || b) && (c || a)
r = a ? b : c
r = a ? b ? 1 : 2 : c ? 3 : 4
r = a = b = c
r += 1; r -= 2; r *= 3; r /= 4; r %= 5
r++; r--; ++r; --r
r = r++ + ++r - r-- - --r
r = typeof a
r = typeof a == "integer"
local t = { x = 1, y = [1, 2, 3] }
t.x += 2
t.x++
++t.x
t["y"][0] = 5
t.y[1]++
t.z <- 10
r = "x" in t
r = delete t.z
r = clone t
r = t.y.len() > 2 ? t.y[0] : t.y[1]
::glob <- 1
::glob = ::glob + 1
glob += 1
r = (a, b, c)
r = -(-a)
r = - -1
r = -1.5
r = 1 + 2.5 * 3
r = "con" + "cat" + 1 + 2.5
r = t.y instanceof ::Array
