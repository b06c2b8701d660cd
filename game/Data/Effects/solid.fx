// solid.fx - the look of most models: the first texture modulated by the lit colour, opaque.
// The ambient share is lowered so that lights and shade give the shapes their depth.
texture tex0;

technique solid
{
    pass p0
    {
        Lighting        = true;
        MaterialDiffuse = {0.9, 0.9, 0.9};
        MaterialAmbient = {0.42, 0.42, 0.45};
        ColorOp[0]      = Modulate;
        ColorArg1[0]    = Texture;
        ColorArg2[0]    = Diffuse;
        ColorOp[1]      = Disable;
        Texture[0]      = <tex0>;
    }
}
