// PTextureEffectFactory.h - builds a texture effect from a "vertexeffect" entry of a render
// description: a kind name and its parameter texts.
#pragma once
#include "Render/textures/PTextureEffect.h"

#include <memory>
#include <string>
#include <vector>

// The kinds, compared in lower case, and their parameters:
//   "anim"      columns (integer), rows (integer), rate (real, cells per second)
//   "flick"     speed (real), low (integer), high (integer; both use their low 8 bits)
//   "movingtex" speed u (real), speed v (real)
//   "fade"      speed (real)
// Every parameter may hold only digits, "." and "-"; integers are read up to the first other
// character ("1.5" reads 1). The first wrong count or wrong parameter is logged at level 1 and
// answers null; so do a real that is not finite and an atlas with no cells or more than
// CPAnimTextureEffect::kMaxCells. An unknown kind answers null without a message.
std::unique_ptr<CPTextureEffect> CPTextureEffectFactory(std::string kind, const std::vector<std::string>& parameters);
