// sky.fx - the sky drum: its texture as it is, unlit, seen from inside.
texture tex0;

technique sky
{
    pass p0
    {
        Lighting     = false;
        CullMode     = None;
        ColorOp[0]   = SelectArg1;
        ColorArg1[0] = Texture;
        ColorOp[1]   = Disable;
        Texture[0]   = <tex0>;
        AddressV[0]  = Clamp;
    }
}
