// The sine tables of the kernels, filled from the C library before the first frame that needs
// them.
#include "render/sine_tables.h"

#include <cmath>

#include "render/shape_formulas.h"

alignas(64) ParameterSinCosEntry parameterTable[ParameterTableLength];
alignas(64) UAngleSinCosEntry uAngleTable[ParameterTableLength];

namespace {
bool parameterTableFilled = false;
bool uAngleTableFilled = false;
}  // namespace

// The flag is a plain bool, so the first call must finish before another thread calls this or
// reads the table.
void NeedParameterTable() {
    if (parameterTableFilled) return;
    for (std::uint32_t k = 0; k < ParameterTableLength; ++k) {
        // Each angle is multiplied out from k rather than summed, so rounding errors do not build
        // up along the table.
        const double x = k * static_cast<double>(AngleUnit);
        parameterTable[k] = {std::sin(x), std::cos(x)};
    }
    parameterTableFilled = true;
}

void NeedUAngleTable() {
    if (uAngleTableFilled) return;
    // The index is |u|; it runs up to 32768 because u can be -32768.
    for (std::uint32_t k = 0; k < ParameterTableLength; ++k) {
        const double U = k * static_cast<double>(UnitScale);
        const double first = UAngleShape::UAngle(0, U), second = UAngleShape::UAngle(1, U);
        uAngleTable[k] = {std::sin(first), std::cos(first), std::sin(second), std::cos(second)};
    }
    uAngleTableFilled = true;
}
