// Strings: literals, escapes, concatenation, indexing, comparison and conversions to text.
local s = "Hello";
print(s + ", " + "world" + "\n");
print("tab[\t] quote[\"] backslash[\\] hex[\x41] nul-free\n");
print(@"verbatim \n ""quoted""" + "\n");
print("s[0] = " + s[0] + ", s[4] = " + s[4] + "\n");
try { print(s[5]); } catch (e) { print("s[5]: " + e + "\n"); }
try { print(s[-1]); } catch (e) { print("s[-1]: " + e + "\n"); }
print("" + 1 + 2 + "\n");
print(1 + 2 + "" + "\n");
print("true: " + true + ", null: " + null + ", float: " + 2.0 + ", small: " + 0.000015 + "\n");
// null as text is the pointer form of the original 32-bit build, on either side of + and in tostring.
print((null + "a") + " " + ("a" + null) + "\n");
print("compare: " + ("abc" < "abd") + " " + ("b" > "abc") + " " + ("" < "a") + "\n");
local t = "x";
t += "y";
t += 1;
print(t + "\n");
local s2 = "abc";
local s3 = "ab" + "c";
print("interned equal: " + (s2 == s3) + "\n");
print("in: " + (0 in s) + " " + (9 in s) + "\n");
local count = 0;
foreach (c in "héllo") count++;
print("bytes: " + count + "\n");
print(typeof "x" + "\n");
local multi = @"line1
line2";
print(multi + "\n");
