// How much memory a comparison takes, so that a program can refuse a pair it cannot judge before it
// allocates anything for it.
#pragma once

#include "quorvagpu/quorvagpu.h"

// Bytes that comparing images of clos × rows pixels with the given window and levels takes: the workspace
// Malloc_Binocular_Compare_cuda_Export creates and what the checks add while they run (tables and working
// buffers of every thread). 0 when no workspace can be made for this geometry.
QUORVAGPU_API unsigned long long Binocular_Compare_bytes_Export(int clos, int rows, int windowsize,
                                                                int endlevel, int startlevel);
