﻿technique t { pass p { AlphaBlendEnable = true; } }
