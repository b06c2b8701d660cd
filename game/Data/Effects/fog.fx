// fog.fx - the haze round the edge of a level: the texture's colour blended over what lies
// behind by its alpha, unlit, seen from both sides, never hiding anything behind it.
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
        ColorOp[0]       = SelectArg1;
        ColorArg1[0]     = Texture;
        AlphaOp[0]       = SelectArg1;
        AlphaArg1[0]     = Texture;
        ColorOp[1]       = Disable;
        Texture[0]       = <tex0>;
    }
}
