// The exit statuses every front end of the program ends with.
#pragma once

namespace quorva {

enum ExitStatus : int {
  kExitVerdict = 0,      // either verdict was given
  kExitInformation = 0,  // --help or --version was answered
  kExitFailure = 1,      // an image, the device, memory or a copy failed
  kExitUsage = 2,        // the command line or the viewing conditions allow no judgement
};

}  // namespace quorva
