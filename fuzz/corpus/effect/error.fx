// error.fx - stands in for an effect that does not compile: flat, unlit magenta, so the broken
// material is easy to spot. Keep it simple: it must always compile.
technique error
{
    pass p0
    {
        Lighting      = false;
        TextureFactor = 0xFFFF00FF;
        ColorOp[0]    = SelectArg1;
        ColorArg1[0]  = TFactor;
        ColorOp[1]    = Disable;
    }
}
