# The cuda backend: QUORVA_CUDA=AUTO builds it when CMake finds nvcc (on the PATH, in CUDACXX, or in
# /usr/local/cuda/bin), ON insists on it, OFF leaves it out. The CPU build never needs the toolkit.
set(QUORVA_CUDA AUTO CACHE STRING "Build the cuda backend: AUTO (when nvcc is found), ON or OFF")
set_property(CACHE QUORVA_CUDA PROPERTY STRINGS AUTO ON OFF)

set(QUORVA_WITH_CUDA OFF)
if(NOT QUORVA_CUDA STREQUAL "OFF")
  if(NOT DEFINED CMAKE_CUDA_COMPILER AND NOT DEFINED ENV{CUDACXX} AND EXISTS /usr/local/cuda/bin/nvcc)
    set(CMAKE_CUDA_COMPILER /usr/local/cuda/bin/nvcc)
  endif()
  include(CheckLanguage)
  check_language(CUDA)
  if(CMAKE_CUDA_COMPILER)
    set(QUORVA_WITH_CUDA ON)
  elseif(QUORVA_CUDA STREQUAL "ON")
    message(FATAL_ERROR "QUORVA_CUDA=ON, but no CUDA compiler (nvcc) was found")
  endif()
endif()

if(QUORVA_WITH_CUDA)
  # One real architecture and its PTX: the driver compiles the PTX for any newer GPU when it loads the
  # library, and the build stays one device compilation per file.
  if(NOT DEFINED CMAKE_CUDA_ARCHITECTURES)
    set(CMAKE_CUDA_ARCHITECTURES 75)
  endif()
  enable_language(CUDA)
  set(CMAKE_CUDA_STANDARD 17)
  set(CMAKE_CUDA_STANDARD_REQUIRED ON)
  set(CMAKE_CUDA_VISIBILITY_PRESET hidden)
  find_package(CUDAToolkit REQUIRED)
  # Only what the kernels fuse explicitly is fused; divisions and square roots correctly rounded, as on the
  # host. The host compiler's own flags reach it through -Xcompiler.
  add_compile_options("$<$<COMPILE_LANGUAGE:CUDA>:-fmad=false;--prec-div=true;--prec-sqrt=true;--ftz=false>"
                      "$<$<COMPILE_LANGUAGE:CUDA>:-Xcompiler=-Wall,-Wextra,-ffp-contract=off,-fno-fast-math>")
  message(STATUS "QUORVA: the cuda backend is built (${CMAKE_CUDA_COMPILER})")
else()
  message(STATUS "QUORVA: the cuda backend is not built")
endif()
