// particle.fx - smoke, dust and ground spots: the texture times the vertex colour, blended over
// what lies behind by its alpha, unlit, never hiding anything behind it.
texture tex0;

technique particle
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
    }
}
