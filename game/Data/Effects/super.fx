// super.fx - the super weapon's flash over the whole screen: the quad's colour added onto the
// picture, unlit, untextured, over everything (no depth test). At black the picture shows as it
// is; the brighter the colour, the nearer the picture comes to white. A player never sees a
// black screen.
technique flash
{
    pass p0
    {
        Lighting         = false;
        ZEnable          = false;
        ZWriteEnable     = false;
        CullMode         = None;
        AlphaBlendEnable = true;
        SrcBlend         = One;
        DestBlend        = One;
        AlphaTestEnable  = false;
        ColorOp[0]       = SelectArg1;
        ColorArg1[0]     = Diffuse;
        AlphaOp[0]       = SelectArg1;
        AlphaArg1[0]     = Diffuse;
        ColorOp[1]       = Disable;
    }
}
