// The default delegate of integers, floats and booleans.
foreach (v in [7, -3, 2.75, -2.75, 0.0, true, false]) {
    print(v + ": tofloat " + v.tofloat() + ", tointeger " + v.tointeger() + ", tostring \"" + v.tostring() +
          "\", type of tostring " + typeof v.tostring() + "\n");
}
print("tochar: " + (72).tochar() + (105).tochar() + (33.9).tochar() + ", len " + (65).tochar().len() + "\n");
print("integer division after tofloat: " + (7 / 2) + " " + ((7).tofloat() / 2) + "\n");
print("out-of-range floats give the integer minimum: " + (10000000000.0).tointeger() + " " + (-10000000000.0).tointeger() + "\n");
print("methods are shared: " + ((1).tostring == (2.5).tostring) + "\n");
print("a number has no other members: ");
try { (1).len(); } catch (e) { print(e + "\n"); }
try { (1).tointeger(2); } catch (e) { print("extra argument: " + e + "\n"); }
local f = (5).tofloat;
print("called on another value: " + f.call(9) + "\n");
try { f.pcall("x"); } catch (e) { print("on a string: " + e + "\n"); }
