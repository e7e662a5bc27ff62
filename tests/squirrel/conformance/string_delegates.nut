// The default delegate of strings.
local s = "Hello, World";
print("len: " + s.len() + " " + "".len() + "\n");
print("case: " + s.toupper() + " " + s.tolower() + " " + "MiXeD 123 _x".tolower() + "\n");
print("bytes beyond ASCII keep their case: " + "ÀÉ".tolower() + "\n");
print("tostring: " + s.tostring() + " " + (s.tostring() == s) + "\n");

// slice(start, [end]): negative positions count from the end.
foreach (args in [[0], [7], [0, 5], [7, -1], [-5], [-5, -2], [3, 3], [12], [0, 12]]) {
    local r = args.len() == 1 ? s.slice(args[0]) : s.slice(args[0], args[1]);
    print("slice(" + args[0] + (args.len() > 1 ? ", " + args[1] : "") + "): \"" + r + "\"\n");
}
foreach (args in [[5, 2], [0, 13], [-13], [13], [3, -20]]) {
    try { s.slice(args[0], args.len() > 1 ? args[1] : s.len()); }
    catch (e) { print("slice(" + args[0] + (args.len() > 1 ? ", " + args[1] : "") + "): " + e + "\n"); }
}
try { s.slice("a"); } catch (e) { print("slice(\"a\"): " + e + "\n"); }

// find(text, [start]): the first position at or after start, or null.
print("find: " + s.find("o") + " " + s.find("o", 5) + " " + s.find("World") + " " + s.find("xyz") + " " +
      s.find("") + " " + s.find("o", 100) + " " + s.find("o", -1) + " " + s.find("d", 11) + "\n");
try { s.find(1); } catch (e) { print("find(1): " + e + "\n"); }

// tointeger and tofloat: the number the text starts with. An integer outside 32 bits keeps its low 32
// bits, as 2.2.5 does (past 64 bits it saturates there first).
foreach (t in ["42", "-17", "  8", "12abc", "3.75", "-0.5x", "2147483648", "-2147483649", "007", "99999999999",
               "99999999999999999999"]) {
    print("\"" + t + "\": " + t.tointeger() + " " + t.tofloat() + "\n");
}
foreach (t in ["", "abc", ".", "x1"]) {
    try { t.tointeger(); } catch (e) { print("\"" + t + "\".tointeger(): " + e + "\n"); }
    try { t.tofloat(); } catch (e) { print("\"" + t + "\".tofloat(): " + e + "\n"); }
}
print("type: " + typeof "5".tointeger() + " " + typeof "5".tofloat() + " " + typeof "5.5".tointeger() + "\n");
print("chained: " + "  Trim Me ".slice(2, -1).toupper().len() + "\n");
try { s.reverse(); } catch (e) { print("no reverse: " + e + "\n"); }
