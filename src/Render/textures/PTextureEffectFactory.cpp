/*
 * Turns a kind name and its parameter texts into a texture effect. The lowered name is matched
 * against a table of kinds. Build checks the parameter count and reads each text as an integer or
 * a real, logging the kind's own message for the first failure. It then passes the values to the
 * kind's maker, which may still refuse them. An unknown kind gives null without a log.
 */
#include "Render/textures/PTextureEffectFactory.h"

#include "Render/textures/PAnimTextureEffect.h"
#include "Render/textures/PFadeTextureEffect.h"
#include "Render/textures/PFlickTextureEffect.h"
#include "Render/textures/PMovingTextureEffect.h"
#include "base/PLog.h"
#include "core/PUtilities.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

// This is the most parameters any kind takes, and it sizes both the tables and Build's value
// array.
constexpr int kMaxParameters = 3;

enum class EPParameter { Integer, Real };

// One kind: its parameters, the texts of its checks and how it is built from the values read.
struct SPEffectKind {
    const char* name;
    int         count;
    // Only the first count entries of types and wrongParameter are ever read.
    EPParameter types[kMaxParameters];
    const char* wrongCount;
    const char* wrongParameter[kMaxParameters];
    std::unique_ptr<CPTextureEffect> (*make)(const double* values);
};

std::unique_ptr<CPTextureEffect> MakeAnim(const double* v)
{
    const int32_t columns = int32_t(v[0]), rows = int32_t(v[1]);
    // rows is known to be at least 1 before the division, and dividing instead of multiplying
    // keeps saturated counts from overflowing. For example, 64 x 64 passes because 64 is not above
    // 4096 / 64, while 65 x 64 is refused.
    if (columns < 1 || rows < 1 || columns > CPAnimTextureEffect::kMaxCells / rows) {
        GetLog().Printf(EPLogLevel::Warning, EPLogTag::Render, "Render: an animated texture of %d x %d cells cannot be played (1 to %d cells)\n",
                        int(columns), int(rows), int(CPAnimTextureEffect::kMaxCells));
        return nullptr;
    }
    return std::make_unique<CPAnimTextureEffect>(columns, rows, float(v[2]));
}

std::unique_ptr<CPTextureEffect> MakeFlick(const double* v)
{
    return std::make_unique<CPFlickTextureEffect>(float(v[0]), uint8_t(int32_t(v[1])), uint8_t(int32_t(v[2])));
}

std::unique_ptr<CPTextureEffect> MakeMoving(const double* v)
{
    return std::make_unique<CPMovingTextureEffect>(float(v[0]), float(v[1]));
}

std::unique_ptr<CPTextureEffect> MakeFade(const double* v) { return std::make_unique<CPFadeTextureEffect>(float(v[0])); }

// Tested in this order.
const SPEffectKind kKinds[] = {
    {"anim", 3, {EPParameter::Integer, EPParameter::Integer, EPParameter::Real},
     "Неправильное количество параметров для эффекта анимированнях текстур\n",
     {"Эффект анимарованных текстур: первый параметр должен быть целым числом\n",
      "Эффект анимарованных текстур: второй параметр должен быть целым числом\n",
      "Эффект анимарованных текстур: третий параметр должен быть действительным числом\n"},
     MakeAnim},
    {"flick", 3, {EPParameter::Real, EPParameter::Integer, EPParameter::Integer},
     "Неправильное количество параметров для мерцания\n",
     {"Эффект мерцания: первый параметр должен быть действительным числом\n",
      "Эффект мерцания: второй параметр должен быть целым числом\n",
      "Эффект мерцания: третий параметр должен быть целым числом\n"},
     MakeFlick},
    {"movingtex", 2, {EPParameter::Real, EPParameter::Real},
     "Неправильное количество параметров для движущейся текстуры\n",
     {"Эффект движущейся текстуры: первый параметр должен быть действительным числом\n",
      "Эффект движущейся текстуры: второй параметр должен быть действительным числом\n"},
     MakeMoving},
    {"fade", 1, {EPParameter::Real},
     "Неправильное количество параметров для эффекта растворения\n",
     {"Эффект растворения: первый параметр должен быть действительным числом\n"},
     MakeFade},
};

// The value of one parameter text; false when the text is not a number of that type.
bool ReadParameter(const std::string& text, EPParameter type, double& value)
{
    if (!IsFloatString(text))
        return false;
    // strtol stops at the first character that is not part of an integer, so a real text gives its
    // integer part. The clamp keeps the value within int32 where long is wider.
    if (type == EPParameter::Integer) {       // leading digits; too long a number saturates
        const long number = std::strtol(text.c_str(), nullptr, 10);
        value = double(std::min<long>(std::max<long>(number, INT32_MIN), INT32_MAX));
        return true;
    }
    value = std::strtod(text.c_str(), nullptr);
    // A real that overflows to infinity, such as 1e999, is refused.
    return std::isfinite(value);
}

std::unique_ptr<CPTextureEffect> Build(const SPEffectKind& kind, const std::vector<std::string>& parameters)
{
    if (int(parameters.size()) != kind.count) {
        // The text goes in as the argument of %s, so it is never read as a format.
        GetLog().Printf(EPLogLevel::Warning, EPLogTag::Render, "%s", kind.wrongCount);
        return nullptr;
    }
    // The array is zeroed so that the values handed to make are all set, whatever the kind's
    // count.
    double values[kMaxParameters] = {};
    for (int i = 0; i < kind.count; ++i) {
        if (!ReadParameter(parameters[size_t(i)], kind.types[i], values[i])) {
            GetLog().Printf(EPLogLevel::Warning, EPLogTag::Render, "%s", kind.wrongParameter[i]);
            return nullptr;
        }
    }
    // The maker may still return null, as MakeAnim does for an atlas of the wrong size.
    return kind.make(values);
}

} // namespace

std::unique_ptr<CPTextureEffect> CPTextureEffectFactory(std::string kind, const std::vector<std::string>& parameters)
{
    // kind is a copy, so lowering it leaves the caller's string alone and lets "Anim" match
    // "anim".
    ToLowerString(kind);
    for (const SPEffectKind& candidate : kKinds)
        if (kind == candidate.name)
            return Build(candidate, parameters);
    return nullptr;
}
