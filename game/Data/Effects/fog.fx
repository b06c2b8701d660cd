// fog.fx - the haze round the edge of a level: the texture's colour blended over what lies
// behind by its alpha, unlit, seen from both sides, never hiding anything behind it. The
// texture is clamped across the sheet so that its thick edge never bleeds into the clear one.
texture tex0;

technique fog
{
    pass p0
    {
        Lighting         = false;
        ZWriteEnable     = false;
        AlphaBlendEnable = true;
        SrcBlend         = SrcAlpha;
        DestBlend        = InvSrcAlpha;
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
    }
}
