// bloom.fx - the first stage of the glow: keeps what is brighter than the threshold, scaled
// back to 0..1, and blurs it sideways. The renderer draws it over the whole 256 x 192 bloom
// target, with every texture parameter bound to the shrunken picture of the world.
texture tex0;
float  threshold = 0.55;
float4 texelSize = {0.00390625, 0.0052083333, 0, 0};   // one texel of the 256 x 192 target

technique bright_blur_x
{
    pass p0
    {
        ZEnable          = false;
        ZWriteEnable     = false;
        AlphaBlendEnable = false;
        Lighting         = false;
        CullMode         = None;
        Texture[0]       = <tex0>;
        AddressU[0]      = Clamp;
        AddressV[0]      = Clamp;
        MinFilter[0]     = Linear;
        MagFilter[0]     = Linear;
        PixelShader = glsl
        {
            void main()
            {
                const float weights[5] = float[5](0.227027, 0.194595, 0.121622, 0.054054, 0.016216);
                vec3 sum = vec3(0.0);
                for (int i = -4; i <= 4; ++i) {
                    vec3 c = texture(tex0, vTex0 + vec2(float(i) * 2.0 * texelSize.x, 0.0)).rgb;
                    vec3 bright = max(c - vec3(threshold), vec3(0.0)) / (1.0 - threshold);
                    sum += weights[abs(i)] * bright;
                }
                fragColor = vec4(sum, 1.0);
            }
        };
    }
}
