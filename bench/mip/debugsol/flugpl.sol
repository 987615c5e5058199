<mipsol>
	<constraints>
		<conitem name="ANZ1" idx="0" status="TvoStaBa" s="6.00000000000000000000e+01" y="0" />
		<conitem name="STD1" idx="1" status="TvoStaBa" s="8.40000000000000000000e+03" y="0" />
		<conitem name="UEB1" idx="2" status="TvoStaBa" s="-1.20000000000000000000e+03" y="0" />
		<conitem name="ANZ2" idx="3" status="TvoStaBa" s="0.00000000000000000000e+00" y="0" />
		<conitem name="STD2" idx="4" status="TvoStaBa" s="9.00000000000000000000e+03" y="0" />
		<conitem name="UEB2" idx="5" status="TvoStaBa" s="-6.00000000000000000000e+02" y="0" />
		<conitem name="ANZ3" idx="6" status="TvoStaBa" s="0.00000000000000000000e+00" y="0" />
		<conitem name="STD3" idx="7" status="TvoStaBa" s="8.00000000000000000000e+03" y="0" />
		<conitem name="UEB3" idx="8" status="TvoStaBa" s="-6.00000000000000000000e+02" y="0" />
		<conitem name="ANZ4" idx="9" status="TvoStaBa" s="0.00000000000000000000e+00" y="0" />
		<conitem name="STD4" idx="10" status="TvoStaBa" s="1.00000000000000000000e+04" y="0" />
		<conitem name="UEB4" idx="11" status="TvoStaBa" s="-1.20000000000000000000e+03" y="0" />
		<conitem name="ANZ5" idx="12" status="TvoStaBa" s="0.00000000000000000000e+00" y="0" />
		<conitem name="STD5" idx="13" status="TvoStaBa" s="9.30000000000000000000e+03" y="0" />
		<conitem name="UEB5" idx="14" status="TvoStaBa" s="-1.40000000000000000000e+03" y="0" />
		<conitem name="ANZ6" idx="15" status="TvoStaBa" s="0.00000000000000000000e+00" y="0" />
		<conitem name="STD6" idx="16" status="TvoStaBa" s="1.20000000000000000000e+04" y="0" />
		<conitem name="UEB6" idx="17" status="TvoStaBa" s="-7.50000000000000000000e+02" y="0" />
	</constraints>
	<variables>
		<varitem name="STM1" idx="0" status="TvoStaSb" x="6.00000000000000000000e+01" rc="0" />
		<varitem name="ANM1" idx="1" status="TvoStaSb" x="6.00000000000000000000e+00" rc="0" />
		<varitem name="UE1" idx="2" status="TvoStaSb" x="0.00000000000000000000e+00" rc="0" />
		<varitem name="STM2" idx="3" status="TvoStaSb" x="6.00000000000000000000e+01" rc="0" />
		<varitem name="ANM2" idx="4" status="TvoStaSb" x="6.00000000000000000000e+00" rc="0" />
		<varitem name="UE2" idx="5" status="TvoStaSb" x="6.00000000000000000000e+02" rc="0" />
		<varitem name="STM3" idx="6" status="TvoStaSb" x="6.00000000000000000000e+01" rc="0" />
		<varitem name="ANM3" idx="7" status="TvoStaSb" x="1.60000000000000000000e+01" rc="0" />
		<varitem name="UE3" idx="8" status="TvoStaSb" x="6.00000000000000000000e+02" rc="0" />
		<varitem name="STM4" idx="9" status="TvoStaSb" x="7.00000000000000000000e+01" rc="0" />
		<varitem name="ANM4" idx="10" status="TvoStaSb" x="7.00000000000000000000e+00" rc="0" />
		<varitem name="UE4" idx="11" status="TvoStaSb" x="2.00000000000000000000e+02" rc="0" />
		<varitem name="STM5" idx="12" status="TvoStaSb" x="7.00000000000000000000e+01" rc="0" />
		<varitem name="ANM5" idx="13" status="TvoStaSb" x="1.20000000000000000000e+01" rc="0" />
		<varitem name="UE5" idx="14" status="TvoStaSb" x="0.00000000000000000000e+00" rc="0" />
		<varitem name="STM6" idx="15" status="TvoStaSb" x="7.50000000000000000000e+01" rc="0" />
		<varitem name="ANM6" idx="16" status="TvoStaSb" x="0.00000000000000000000e+00" rc="0" />
		<varitem name="UE6" idx="17" status="TvoStaSb" x="7.50000000000000000000e+02" rc="0" />
	</variables>
</mipsol>
