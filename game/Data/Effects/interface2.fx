// interface2.fx - the "smooth" interface effect: like interface.fx, with mip-mapped sampling
// for quads drawn smaller than their image or turned (an in-game arrow). Quads carry no colour
// and no normal, so nothing is lit; depth is neither tested nor written.
texture tex0;

technique smooth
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
        MipFilter[0]     = Linear;
    }
}
