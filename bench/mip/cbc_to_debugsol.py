#!/usr/bin/env python3
"""Writes a MIP solution that cbc printed (its -solu file) as a solution file in the library's
format, the one TvoReadMipDebugSol and TvoReadSolution read: every variable's value and every
constraint's activity, computed from the model's MPS file (plain or .gz).

Usage: cbc_to_debugsol.py model.mps[.gz] cbc.sol out.sol

Prints the objective the values give (with the MPS objective constant) so that the caller can
check it against the known optimum before keeping the file.
"""
import gzip
import sys


def read_mps(path):
    opener = gzip.open if path.endswith(".gz") else open
    rows = []          # constraint names in file order (N rows left out)
    obj_row = None
    entries = {}       # row -> list of (col, value)
    obj = {}
    obj_const = 0.0
    cols = []
    section = None
    with opener(path, "rt") as f:
        for line in f:
            if not line.strip() or line.startswith("*"):
                continue
            if not line[0].isspace():
                section = line.split()[0].upper()
                continue
            fields = line.split()
            if section == "ROWS":
                kind, name = fields[0].upper(), fields[1]
                if kind == "N":
                    if obj_row is None:
                        obj_row = name
                    continue
                rows.append(name)
                entries[name] = []
            elif section == "COLUMNS":
                if len(fields) >= 3 and "'MARKER'" in fields[1:]:
                    continue
                col = fields[0]
                if not cols or cols[-1] != col:
                    cols.append(col)
                for k in range(1, len(fields) - 1, 2):
                    row, value = fields[k], float(fields[k + 1])
                    if row == obj_row:
                        obj[col] = obj.get(col, 0.0) + value
                    elif row in entries:
                        entries[row].append((col, value))
            elif section == "RHS":
                start = 1 if len(fields) % 2 == 1 else 0
                for k in range(start, len(fields) - 1, 2):
                    if fields[k] == obj_row:
                        obj_const = -float(fields[k + 1])
    return rows, entries, obj, obj_const, cols


def read_cbc(path):
    values = {}
    with open(path) as f:
        first = f.readline()
        if "objective value" not in first:
            raise SystemExit("no cbc solution in %s: %s" % (path, first.strip()))
        for line in f:
            fields = line.split()
            if fields and fields[0] == "**":
                fields = fields[1:]
            if len(fields) >= 3:
                values[fields[1]] = float(fields[2])
    return first.strip(), values


def main():
    if len(sys.argv) != 4:
        raise SystemExit(__doc__)
    rows, entries, obj, obj_const, cols = read_mps(sys.argv[1])
    header, values = read_cbc(sys.argv[2])
    unknown = [name for name in values if name not in set(cols)]
    if unknown:
        raise SystemExit("cbc names columns the model lacks: %s" % unknown[:5])
    with open(sys.argv[3], "w") as out:
        out.write("<mipsol>\n\t<constraints>\n")
        for i, row in enumerate(rows):
            s = sum(a * values.get(col, 0.0) for col, a in entries[row])
            out.write('\t\t<conitem name="%s" idx="%d" status="TvoStaBa" s="%.20e" y="0" />\n' % (row, i, s))
        out.write("\t</constraints>\n\t<variables>\n")
        for j, col in enumerate(cols):
            out.write('\t\t<varitem name="%s" idx="%d" status="TvoStaSb" x="%.20e" rc="0" />\n'
                      % (col, j, values.get(col, 0.0)))
        out.write("\t</variables>\n</mipsol>\n")
    objective = obj_const + sum(c * values.get(col, 0.0) for col, c in obj.items())
    print("%s: objective %.10g (cbc: %s)" % (sys.argv[3], objective, header))


if __name__ == "__main__":
    main()
