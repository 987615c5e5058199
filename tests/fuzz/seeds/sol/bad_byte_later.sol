<lpsol>
	<constraints>
		<conitem name="c1" idx="0" status="TvoStaBa" s="4.00000000000000000000e+00"ÿ y="0.00000000000000000000e+00" />
		<conitem name="c2" idx="1" status="TvoStaUp" s="6.00000000000000000000e+00" y="6.66666666666666629659e-01" />
	</constraints>
	<variables>
		<varitem name="x" idx="0" status="TvoStaUp" x="3.00000000000000000000e+00" rc="2.33333333333333348136e+00" />
		<varitem name="y" idx="1" status="TvoStaBa" x="1.00000000000000000000e+00" rc="0.00000000000000000000e+00" />
	</variables>
</lpsol>
