technique t { pass p { AlphaRef = 1e99; AlphaTestEnable = true; } }
