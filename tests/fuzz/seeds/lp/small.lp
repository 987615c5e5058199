Minimize
 obj: x + 2 y - 3 z
Subject To
 c1: x + y + z <= 10
 c2: x - y >= -2
 r3: -5 <= x + z <= 8
 e4: y + z = 4
Bounds
 0 <= x <= 4
 y free
 -inf <= z <= 6
Generals
 z
End
