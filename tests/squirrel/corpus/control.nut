local n = 0
if (n == 0) n = 1
if (n) { n = 2 } else { n = 3 }
if (n == 1) n = 4; else if (n == 2) n = 5; else n = 6
while (n < 10) n++
while (true) { if (n > 20) break; n++; continue }
do { n-- } while (n > 0)
do n++ while (n < 3)
for (local i = 0; i < 10; i++) { if (i % 2) continue; n += i }
for (n = 0; n < 5; n++) {}
for (;;) { break }
for (local i = 0, j = 10; i < j; i++, j--) n = i * j
foreach (v in [1, 2, 3]) n += v
foreach (k, v in { a = 1, b = 2 }) { if (k == "a") continue; n += v }
foreach (i, ch in "string") n = ch
switch (n)
{
    case 1:
        n = 10
    case 2:
        n = 20
        break
    case "three":
    {
        local inner = 3
        n = inner
        break
    }
    default:
        n = 0
}
switch (n) { default: n = 1 }
switch (n) { case 1: break }
switch (n) {}
for (local i = 0; i < 3; i++)
{
    switch (i) { case 0: continue; case 1: break; default: n = i }
}
try { throw "error" } catch (e) { n = e }
try { n = 1 } catch (e) {}
for (local i = 0; i < 3; i++)
{
    try
    {
        try { if (i == 1) break; if (i == 2) continue } catch (inner) { throw inner }
    }
    catch (outer) { n = outer }
}
function withTry() { try { return withTry() } catch (e) { return e } }
function thrower() { throw { code = 1 } }
;;
{ local blockLocal = 1 }
{}
