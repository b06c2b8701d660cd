// holey_shadow.fx - the planar shadow of a holey.fx node: half-transparent black like shad.fx,
// with the same holes (texture alpha below one half casts no shadow).
texture tex0;

technique holey_shadow
{
    pass p0
    {
        Lighting         = false;
        ZWriteEnable     = false;
        AlphaBlendEnable = true;
        SrcBlend         = SrcAlpha;
        DestBlend        = InvSrcAlpha;
        AlphaTestEnable  = true;
        AlphaFunc        = Greater;
        AlphaRef         = 64;
        TextureFactor    = 0x80000000;
        ColorOp[0]       = SelectArg1;
        ColorArg1[0]     = TFactor;
        AlphaOp[0]       = Modulate;
        AlphaArg1[0]     = Texture;
        AlphaArg2[0]     = TFactor;
        ColorOp[1]       = Disable;
        Texture[0]       = <tex0>;
    }
}
