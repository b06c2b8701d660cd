// interface.fx - the interface's windows, buttons, glyphs and cursor: the texture as it is,
// blended by its alpha over what lies below, in screen pixels. Quads carry no colour and no
// normal, so nothing is lit; depth is neither tested nor written, so later quads lie on top.
texture tex0;

technique flat
{
    pass p0
    {
        Lighting         = false;
        ZEnable          = false;
        ZWriteEnable     = false;
        CullMode         = None;
        AlphaBlendEnable = true;
        SrcBlend         = SrcAlpha;
        DestBlend        = InvSrcAlpha;
        AlphaTestEnable  = false;
        ColorOp[0]       = SelectArg1;
        ColorArg1[0]     = Texture;
        AlphaOp[0]       = SelectArg1;
        AlphaArg1[0]     = Texture;
        ColorOp[1]       = Disable;
        Texture[0]       = <tex0>;
        AddressU[0]      = Clamp;
        AddressV[0]      = Clamp;
        MinFilter[0]     = Linear;
        MagFilter[0]     = Linear;
        MipFilter[0]     = None;
    }
}
