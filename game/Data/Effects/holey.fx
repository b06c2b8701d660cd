// holey.fx - lit, textured and cut out where the texture's alpha is below one half (leaves,
// fences, burnt spots). Also the effect of burning nodes' fire material.
texture tex0;

technique holey
{
    pass p0
    {
        Lighting        = true;
        AlphaTestEnable = true;
        AlphaFunc       = Greater;
        AlphaRef        = 128;
        CullMode        = None;
        ColorOp[0]      = Modulate;
        ColorArg1[0]    = Texture;
        ColorArg2[0]    = Diffuse;
        AlphaOp[0]      = SelectArg1;
        AlphaArg1[0]    = Texture;
        ColorOp[1]      = Disable;
        Texture[0]      = <tex0>;
    }
}
