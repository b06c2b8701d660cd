// shad.fx - the planar shadows of layer 16: casters flattened onto the ground by the layer's
// matrix, drawn as a half-transparent black that darkens what lies below. No depth writes, so
// the ground keeps its depth.
technique shadow
{
    pass p0
    {
        Lighting         = false;
        ZWriteEnable     = false;
        AlphaBlendEnable = true;
        SrcBlend         = SrcAlpha;
        DestBlend        = InvSrcAlpha;
        TextureFactor    = 0x80000000;
        ColorOp[0]       = SelectArg1;
        ColorArg1[0]     = TFactor;
        AlphaOp[0]       = SelectArg1;
        AlphaArg1[0]     = TFactor;
        ColorOp[1]       = Disable;
    }
}
