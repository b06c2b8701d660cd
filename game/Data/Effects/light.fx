// light.fx - the explosion's flipbook layers: the texture added onto what lies behind, weighted by
// its alpha, unlit, never hiding anything.
texture tex0;

technique light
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
    }
}
