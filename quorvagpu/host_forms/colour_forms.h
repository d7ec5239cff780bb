// Host forms of the per-pixel colour kernels: the conversion of the colour check's images to CIELAB and
// the band images' conversion. Each pixel gets exactly the element form's floats.
#pragma once

#include <array>

#include "kernels/float_powers.h"

namespace quorva::host_forms {

// The linear light of every whole channel value 0–255, made by the element form's function in the
// arithmetic P.
template <kernels::Arithmetic P>
const std::array<float, 256>& srgb_table();

}  // namespace quorva::host_forms
