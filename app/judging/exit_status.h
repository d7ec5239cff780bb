// The exit statuses every front end of the program ends with.
#pragma once

#include "quorvagpu/status.h"

namespace quorva {

enum ExitStatus : int {
  kExitVerdict = 0,      // either verdict was given
  kExitInformation = 0,  // --help or --version was answered
  kExitFailure = 1,      // an image, the device, memory or a copy failed
  kExitUsage = 2,        // the command line or the viewing conditions allow no judgement
};

// The exit status a run ends with for a status that is not ok: conditions that allow no judgement are the
// user's (kExitUsage), every other failure kExitFailure.
inline int exit_status_of(const Status& status) { return status.refused ? kExitUsage : kExitFailure; }

}  // namespace quorva
