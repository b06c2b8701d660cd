// land.fx - the ground: the colour map, lit, roughened by two detail textures
texture tex0;                 // colour.dds
texture tex1;                 // detail1.dds
texture tex2;                 // detail2.dds

technique land
{
    pass p0
    {
        Lighting         = true;
        Texture[0]       = <tex0>;
        TexCoordIndex[0] = 0;
        ColorOp[0]       = Modulate;
        ColorArg1[0]     = Texture;
        ColorArg2[0]     = Diffuse;
        Texture[1]       = <tex1>;
        TexCoordIndex[1] = 1;
        ColorOp[1]       = Modulate2x;
        ColorArg1[1]     = Texture;
        ColorArg2[1]     = Current;
        Texture[2]       = <tex2>;
        TexCoordIndex[2] = 1;
        ColorOp[2]       = AddSigned;
        ColorArg1[2]     = Texture;
        ColorArg2[2]     = Current;
        ColorOp[3]       = Disable;
    }
}
