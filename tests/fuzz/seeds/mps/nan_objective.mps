NAME NANCOEF
ROWS
 N obj
 L c1
COLUMNS
 x obj nan c1 1
RHS
 rhs c1 3
ENDATA
