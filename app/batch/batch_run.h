// A batch run: many pairs judged in one process, one result line each, a summary at the end.
#pragma once

namespace quorva {

// Exit status 0 when every pair got a verdict, 1 when any could not be judged (after all the others) or
// the run could not start, 2 for a usage error, 128 + the signal when Ctrl-C or a kill stopped it.
int run_batch(int argc, const char* const* argv);

}  // namespace quorva
