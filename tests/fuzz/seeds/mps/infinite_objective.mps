NAME INFCOEF
ROWS
 N obj
 L c1
COLUMNS
 x obj inf c1 1
RHS
 rhs c1 3
ENDATA
