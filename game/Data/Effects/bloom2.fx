// bloom2.fx - the second stage of the glow: blurs the bright picture of bloom.fx upwards and
// downwards and sets its strength. The renderer adds the result onto the screen (one + one).
texture tex0;
float  strength = 1.2;
float4 texelSize = {0.00390625, 0.0052083333, 0, 0};   // one texel of the 256 x 192 target

technique blur_y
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
                for (int i = -4; i <= 4; ++i)
                    sum += weights[abs(i)] * texture(tex0, vTex0 + vec2(0.0, float(i) * 2.0 * texelSize.y)).rgb;
                fragColor = vec4(sum * strength, 1.0);
            }
        };
    }
}
