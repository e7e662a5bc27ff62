// Literals of every kind, with both kinds of comment.
// integers: decimal, hexadecimal, octal, character constants
local a = 0, b = 123, c = 2147483647, d = -2147483648
local h = 0x0, h2 = 0xFF, h3 = 0xffffffff, h4 = 0X7fffFFFF
local o = 0777, o2 = 00
local ch = 'a', esc = '\n', quote = '\'', hex = '\x41', nul = '\0'
/* floats */
local f = 1.5, f2 = 0.0, f3 = 1e10, f4 = 2.5E-3, f5 = 3e+2, f6 = 10., f7 = 1.17549435e-38
/* a block comment
   over several lines */
local s = "plain", s2 = "", s3 = "tab\tnewline\nquote\"backslash\\bell\a"
local s4 = "hex \x41\x4a end", s5 = "zero \0 inside", s6 = "\v\f\b\r"
local v = @"verbatim with ""quotes"" and \n no escapes
and a second line"
local v2 = @""
local n = null, t = true, fl = false
local line = __LINE__, file = __FILE__
