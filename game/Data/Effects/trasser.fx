// trasser.fx - tracer streaks, beams and the laser sight: the streak texture added onto what
// lies behind, weighted by its alpha, unlit, seen from both sides, never hiding anything. The
// texture is clamped along the streak (u), so its bright head never wraps onto the faint tail.
texture tex0;

technique trasser
{
    pass p0
    {
        Lighting         = false;
        ZWriteEnable     = false;
        AlphaBlendEnable = true;
        SrcBlend         = SrcAlpha;
        DestBlend        = One;
        CullMode         = None;
        ColorOp[0]       = Modulate;
        ColorArg1[0]     = Texture;
        ColorArg2[0]     = Diffuse;
        AlphaOp[0]       = Modulate;
        AlphaArg1[0]     = Texture;
        AlphaArg2[0]     = Diffuse;
        ColorOp[1]       = Disable;
        Texture[0]       = <tex0>;
        AddressU[0]      = Clamp;
        AddressV[0]      = Clamp;
    }
}
