<mipsol>
	<constraints>
		<conitem name="R114" idx="0" status="TvoStaBa" s="1.00000000000000000000e+00" y="0" />
		<conitem name="R115" idx="1" status="TvoStaBa" s="1.00000000000000000000e+00" y="0" />
		<conitem name="R116" idx="2" status="TvoStaBa" s="1.00000000000000000000e+00" y="0" />
		<conitem name="R117" idx="3" status="TvoStaBa" s="1.00000000000000000000e+00" y="0" />
		<conitem name="R118" idx="4" status="TvoStaBa" s="-2.30000000000000000000e+02" y="0" />
		<conitem name="R119" idx="5" status="TvoStaBa" s="2.65500000000000000000e+03" y="0" />
		<conitem name="R120" idx="6" status="TvoStaBa" s="-2.65500000000000000000e+03" y="0" />
		<conitem name="R121" idx="7" status="TvoStaBa" s="-2.00000000000000000000e+02" y="0" />
		<conitem name="R122" idx="8" status="TvoStaBa" s="-1.09000000000000000000e+03" y="0" />
		<conitem name="R123" idx="9" status="TvoStaBa" s="-1.69000000000000000000e+03" y="0" />
		<conitem name="R124" idx="10" status="TvoStaBa" s="-4.65000000000000000000e+02" y="0" />
		<conitem name="R125" idx="11" status="TvoStaBa" s="-1.06500000000000000000e+03" y="0" />
		<conitem name="R126" idx="12" status="TvoStaBa" s="-6.00000000000000000000e+02" y="0" />
		<conitem name="R127" idx="13" status="TvoStaBa" s="-6.00000000000000000000e+02" y="0" />
		<conitem name="R128" idx="14" status="TvoStaBa" s="-2.85000000000000000000e+02" y="0" />
		<conitem name="ZBESTROW" idx="15" status="TvoStaBa" s="0.00000000000000000000e+00" y="0" />
	</constraints>
	<variables>
		<varitem name="C157" idx="0" status="TvoStaSb" x="1.00000000000000000000e+00" rc="0" />
		<varitem name="C158" idx="1" status="TvoStaSb" x="0.00000000000000000000e+00" rc="0" />
		<varitem name="C159" idx="2" status="TvoStaSb" x="0.00000000000000000000e+00" rc="0" />
		<varitem name="C160" idx="3" status="TvoStaSb" x="0.00000000000000000000e+00" rc="0" />
		<varitem name="C161" idx="4" status="TvoStaSb" x="0.00000000000000000000e+00" rc="0" />
		<varitem name="C162" idx="5" status="TvoStaSb" x="0.00000000000000000000e+00" rc="0" />
		<varitem name="C163" idx="6" status="TvoStaSb" x="1.00000000000000000000e+00" rc="0" />
		<varitem name="C164" idx="7" status="TvoStaSb" x="1.00000000000000000000e+00" rc="0" />
		<varitem name="C165" idx="8" status="TvoStaSb" x="0.00000000000000000000e+00" rc="0" />
		<varitem name="C166" idx="9" status="TvoStaSb" x="1.00000000000000000000e+00" rc="0" />
		<varitem name="C167" idx="10" status="TvoStaSb" x="0.00000000000000000000e+00" rc="0" />
		<varitem name="C168" idx="11" status="TvoStaSb" x="0.00000000000000000000e+00" rc="0" />
		<varitem name="C169" idx="12" status="TvoStaSb" x="0.00000000000000000000e+00" rc="0" />
		<varitem name="C170" idx="13" status="TvoStaSb" x="1.00000000000000000000e+00" rc="0" />
		<varitem name="C171" idx="14" status="TvoStaSb" x="0.00000000000000000000e+00" rc="0" />
		<varitem name="C172" idx="15" status="TvoStaSb" x="0.00000000000000000000e+00" rc="0" />
		<varitem name="C173" idx="16" status="TvoStaSb" x="0.00000000000000000000e+00" rc="0" />
		<varitem name="C174" idx="17" status="TvoStaSb" x="1.00000000000000000000e+00" rc="0" />
		<varitem name="C175" idx="18" status="TvoStaSb" x="1.00000000000000000000e+00" rc="0" />
		<varitem name="C176" idx="19" status="TvoStaSb" x="0.00000000000000000000e+00" rc="0" />
		<varitem name="C177" idx="20" status="TvoStaSb" x="0.00000000000000000000e+00" rc="0" />
		<varitem name="C178" idx="21" status="TvoStaSb" x="1.00000000000000000000e+00" rc="0" />
		<varitem name="C179" idx="22" status="TvoStaSb" x="0.00000000000000000000e+00" rc="0" />
		<varitem name="C180" idx="23" status="TvoStaSb" x="1.00000000000000000000e+00" rc="0" />
		<varitem name="C181" idx="24" status="TvoStaSb" x="1.00000000000000000000e+00" rc="0" />
		<varitem name="C182" idx="25" status="TvoStaSb" x="1.00000000000000000000e+00" rc="0" />
		<varitem name="C183" idx="26" status="TvoStaSb" x="1.00000000000000000000e+00" rc="0" />
		<varitem name="C184" idx="27" status="TvoStaSb" x="1.00000000000000000000e+00" rc="0" />
		<varitem name="C185" idx="28" status="TvoStaSb" x="1.00000000000000000000e+00" rc="0" />
		<varitem name="C186" idx="29" status="TvoStaSb" x="1.00000000000000000000e+00" rc="0" />
		<varitem name="C187" idx="30" status="TvoStaSb" x="0.00000000000000000000e+00" rc="0" />
		<varitem name="C188" idx="31" status="TvoStaSb" x="0.00000000000000000000e+00" rc="0" />
		<varitem name="C189" idx="32" status="TvoStaSb" x="0.00000000000000000000e+00" rc="0" />
	</variables>
</mipsol>
