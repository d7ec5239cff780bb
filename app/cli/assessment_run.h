// One assessment of a pair of images, from the command line to the verdict.
#pragma once

#include "judging/exit_status.h"

namespace quorva {

int run_assessment(int argc, const char* const* argv);

}  // namespace quorva
