// _default.fx - draws a material whose effect file is missing: the first texture modulated by
// the lit colour, opaque. Keep it simple: it must always compile.
texture tex0;

technique lit_textured
{
    pass p0
    {
        Lighting     = true;
        ColorOp[0]   = Modulate;
        ColorArg1[0] = Texture;
        ColorArg2[0] = Diffuse;
        ColorOp[1]   = Disable;
        Texture[0]   = <tex0>;
    }
}
