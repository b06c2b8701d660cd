float f = 12abc;
technique t { pass p { AlphaRef = 12abc; MaterialPower = 3x; } }
