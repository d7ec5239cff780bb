// The cuda backend against a scripted CUDA runtime: which devices it lists, what it launches and how, and
// what it does when the runtime fails. The kernels themselves do not run here; on a machine with a GPU the
// suites of every_backend_test.cpp run them.
#include "cuda/cuda_backend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "checks/compare_workspace.h"
#include "checks/contour_check.h"
#include "checks/device_selection.h"
#include "checks/kernel_catalogue.h"
#include "checks/lumcolor_check.h"
#include "cuda/cuda_kernels.h"
#include "device/host_backend.h"
#include "device/runtime.h"
#include "support/collected_messages.h"
#include "support/scripted_cuda_api.h"
#include "support/seeded_values.h"

namespace quorva {
namespace {

using device::DeviceProperties;
using kernels::KernelId;
using test::ScriptedCudaApi;

// Builds scripted device properties whose per-block thread limit defaults to 1024 and grid limit
// to 2147483647; only CudaConfigurationTest lowers them, to 256 and 100, so that its launches can
// exceed them.
DeviceProperties gpu(const char* name, int major, int minor, int threads = 1024, int grid = 2147483647) {
  return {name, major, minor, threads, grid};
}

// The scripted runtime keys argument sizes and recorded launches by this function pointer, so
// tests compare each launch against it rather than against a kernel name.
const void* function_of(KernelId id) { return cuda::kernel_function(static_cast<int>(id)); }

// A scripted runtime that knows the argument size of every kernel of the list.
ScriptedCudaApi scripted_api(std::vector<DeviceProperties> devices) {
  ScriptedCudaApi api;
  api.devices = std::move(devices);
// The macro expands once per entry of QUORVA_KERNEL_LIST and uses only the handle and Args
// parameters. It records each kernel's argument struct size under its function, and a launch's
// recorded bytes then match that size.
#define QUORVA_ARGS_SIZE(handle, body, Args, stage) \
  api.args_sizes[function_of(KernelId::handle)] = sizeof(kernels::Args);
  QUORVA_KERNEL_LIST(QUORVA_ARGS_SIZE)
#undef QUORVA_ARGS_SIZE
  return api;
}

// Of the four scripted devices the backend is expected to list only two, "first" and "second", as
// its ordinals 0 and 1. Ordinal 2 must then be refused.
TEST(CudaBackendDevices, ListsTheDevicesThatRunTheKernelsUnderTheirOwnOrdinals) {
  ScriptedCudaApi api =
      scripted_api({gpu("old", 1, 1), gpu("first", 1, 3), gpu("emulation", 9999, 9999), gpu("second", 7, 5)});
  cuda::CudaBackend backend(api);
  ASSERT_EQ(backend.device_count(), 2);
  DeviceProperties p;
  ASSERT_TRUE(backend.device_properties(0, p));
  EXPECT_EQ(p.name, "first");
  ASSERT_TRUE(backend.device_properties(1, p));
  EXPECT_EQ(p.name, "second");
  EXPECT_EQ(p.maxThreadsPerBlock, 1024);
  EXPECT_FALSE(backend.device_properties(2, p));
  backend.set_device(1);
  // Backend ordinal 1 becomes runtime ordinal 3, the place of "second" in the scripted list, so
  // set_device translates ordinals rather than passing them through.
  EXPECT_EQ(api.current, 3);
}

// The process's device list as the runtime builds it: the cuda backend's devices, then the host.
device::Runtime gpus_then_host(ScriptedCudaApi& api) {
  // The CUDA backend is pushed first, so its devices precede the host in the runtime's list and
  // are considered for selection before it.
  std::vector<std::unique_ptr<device::Backend>> backends;
  backends.push_back(std::make_unique<cuda::CudaBackend>(api));
  backends.push_back(std::make_unique<device::HostBackend>());
  return device::Runtime(std::move(backends));
}

struct NoGpuCase {
  const char* what;
  // Copied into the scripted api; kNoDriver stands for a runtime that reports no driver, 0 for a
  // working count call.
  int device_count_error;
  std::vector<DeviceProperties> devices;
};

class NoUsableGpuTest : public testing::TestWithParam<NoGpuCase> {};

// In each case the runtime ends up listing only the host. The expected stdout line is therefore
// the host's reported capability of 1.3, and stderr must stay empty.
TEST_P(NoUsableGpuTest, SelectsTheHostSayingNothingBeyondItsOwnLine) {
  const NoGpuCase& c = GetParam();
  ScriptedCudaApi api = scripted_api(c.devices);
  api.device_count_error = c.device_count_error;
  device::Runtime runtime = gpus_then_host(api);
  DeviceProperties selected;
  // Both streams are captured before select_device, so the test also sees anything written to
  // stderr, not only the selection line.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_TRUE(select_device(runtime, selected)) << c.what;
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.what;
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Using device with major 1, minor 3 !\n") << c.what;
  EXPECT_EQ(runtime.device_count(), 1) << c.what;
  EXPECT_EQ(selected.name.rfind("host CPU", 0), 0u) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Machines, NoUsableGpuTest,
                         testing::Values(NoGpuCase{"no driver", ScriptedCudaApi::kNoDriver, {}},
                                         NoGpuCase{"a driver but no GPU", 0, {}},
                                         NoGpuCase{"only a GPU of capability 1.1", 0, {gpu("old", 1, 1)}}));

TEST(CudaBackendDevices, AGpuIsSelectedBeforeTheHostAndTakesTheWork) {
  ScriptedCudaApi api = scripted_api({gpu("Scripted GPU", 7, 5)});
  device::Runtime runtime = gpus_then_host(api);
  DeviceProperties selected;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(select_device(runtime, selected));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Using device with major 7, minor 5 !\n");
  EXPECT_EQ(selected.name, "Scripted GPU");
  // The single scripted GPU is runtime ordinal 0. The malloc below goes through the runtime to the
  // scripted api, which counts it, showing the GPU rather than the host received the allocation.
  EXPECT_EQ(api.current, 0);
  void* buffer = nullptr;
  ASSERT_TRUE(runtime.malloc(&buffer, 16));
  EXPECT_EQ(api.mallocs, 1);
  runtime.free(buffer);
}

class CudaBackendTest : public testing::Test {
 protected:
  // Every test of the fixture runs on the one scripted 7.5 GPU, made current here before any
  // workspace exists.
  CudaBackendTest() : api_(scripted_api({gpu("Scripted GPU", 7, 5)})), backend_(api_) {
    backend_.set_device(0);
  }
  // A workspace for 9 × 6 pixels, windows of 3 and one level, quiet.
  void create() {
    // Cleared messages keep workspace creation quiet; tests that check output install their own
    // streams afterwards.
    ws_.messages = {};
    ASSERT_TRUE(create_workspace(backend_, ws_, kClos, kRows, 3, 1, 0));
    // Resetting the counter after creation means later checks count only the uploads the checks
    // themselves perform.
    api_.copies_to_device = 0;
  }
  void TearDown() override { release_workspace(backend_, ws_); }

  // kClos and kRows give the image width and height in pixels; kT is the thread count per block
  // passed to every check.
  static constexpr int kClos = 9, kRows = 6, kT = 1024;
  ScriptedCudaApi api_;
  cuda::CudaBackend backend_;
  CompareWorkspace ws_;
  // Three floats per pixel, all 50, so both eyes see an identical uniform image.
  std::vector<float> image_ = std::vector<float>(kClos * kRows * 3, 50.0f);
};

class CudaTransformModeTest : public CudaBackendTest, public testing::WithParamInterface<TransformMode> {};

struct ExpectedLaunch {
  KernelId kernel;
  int blocks;
  int block_size;
};

TEST_F(CudaBackendTest, LaunchesEachKernelsWrapperWithTheGridAndBlockTheChecksAsk) {
  create();
  ASSERT_EQ(lumcolor_check(backend_, ws_, image_.data(), image_.data(), 25.0f, kT), 0);
  ASSERT_GE(contour_check(backend_, ws_, 160.0f, 6.5f, 2.3f, 1, kT), 0);

  // Pixels: one block of 1024 threads; windows (3 × 2): 8 blocks of one thread; band pixels: one block.
  std::vector<ExpectedLaunch> expected;
  // Expected order: both eyes' two colour conversions, the luminance-colour comparison, then the
  // contour check's kernels. That gives 4 + 1 + 2 + 18 + 4 + 2 + 2 = 33 launches.
  for (int g = 0; g < 2; ++g)
    expected.insert(expected.end(), {{KernelId::RGB2XYZ, 1, kT}, {KernelId::XYZ2LAB, 1, kT}});
  expected.push_back({KernelId::CompareLumColor, 1, kT});
  expected.insert(expected.end(), 2, {KernelId::AdaptationLuminance, 8, 1});
  expected.insert(expected.end(), 2 * 9, {KernelId::FourierLevel0, 8, 1});
  for (int g = 0; g < 2; ++g)
    expected.insert(expected.end(), {{KernelId::FilterLevels, 8, 1}, {KernelId::InverseLevels, 8, 1}});
  expected.insert(expected.end(), 2, {KernelId::BandLab, 1, kT});
  expected.insert(expected.end(), {{KernelId::CompareLevel, 8, 1}, {KernelId::MergeLevels, 8, 1}});

  ASSERT_EQ(api_.launches.size(), expected.size());
  for (std::size_t n = 0; n < expected.size(); ++n) {
    EXPECT_EQ(api_.launches[n].function, function_of(expected[n].kernel)) << "launch " << n;
    EXPECT_EQ(api_.launches[n].blocks, expected[n].blocks) << "launch " << n;
    EXPECT_EQ(api_.launches[n].block_size, expected[n].block_size) << "launch " << n;
  }
  // The arguments arrive as the check gave them.
  kernels::CompareLumColorArgs a{};
  // Launch 4 is CompareLumColor, since the two conversions of each of the two eyes come before it.
  std::memcpy(&a, api_.launches[4].args.data(), sizeof a);
  EXPECT_EQ(a.threads, kT);
  EXPECT_EQ(a.cuda_lab0, ws_.dev_lab[0]);
  EXPECT_EQ(a.cuda_lab1, ws_.dev_lab[1]);
  EXPECT_EQ(a.cuda_result, ws_.dev_result);
  EXPECT_EQ(a.windowsize, 3);
  EXPECT_EQ(a.threshold, 25.0f);
  EXPECT_EQ(a.xsamples, kClos);
  EXPECT_EQ(a.ysamples, kRows);
}

// A landscape pair goes to the eye's Lab plane, which holds nothing yet, and is turned from there into its
// colour plane on the device, before the conversion.
TEST_F(CudaBackendTest, ALandscapePairIsCopiedIntoTheLabPlanesAndTurnedIntoTheColourPlanes) {
  create();
  std::vector<float> wide(image_.size());  // kRows across, kClos down
  // Values i % 251 vary along the buffer, so the equality check below can tell the eye's data from
  // a shifted or partial copy.
  for (std::size_t i = 0; i < wide.size(); ++i) wide[i] = static_cast<float>(i % 251);
  ASSERT_EQ(lumcolor_check(backend_, ws_, wide.data(), image_.data(), 25.0f, kT, nullptr, true), 0);
  // One upload per eye: the landscape data goes straight into the Lab planes, and nothing else is
  // copied.
  EXPECT_EQ(api_.copies_to_device, 2);
  // The scripted device memory is host memory, so the device pointer can be read directly.
  EXPECT_TRUE(std::equal(wide.begin(), wide.end(), ws_.dev_lab[0])) << "the first eye as given";
  ASSERT_GE(api_.launches.size(), 4u);
  for (int g = 0; g < 2; ++g) {
    const ScriptedCudaApi::Launch& l = api_.launches[g];
    EXPECT_EQ(l.function, function_of(KernelId::TurnToPortrait)) << "eye " << g;
    EXPECT_EQ(l.blocks, 1);
    EXPECT_EQ(l.block_size, kT);
    kernels::TurnToPortraitArgs a{};
    std::memcpy(&a, l.args.data(), sizeof a);
    EXPECT_EQ(a.threads, kT);
    EXPECT_EQ(a.landscape, ws_.dev_lab[g]);
    EXPECT_EQ(a.portrait, ws_.dev_rgb[g]);
    EXPECT_EQ(a.clos, kClos);
    EXPECT_EQ(a.rows, kRows);
  }
  // Launches 0 and 1 turn the two eyes, so the first conversion is at index 2.
  EXPECT_EQ(api_.launches[2].function, function_of(KernelId::RGB2XYZ)) << "converted after both are turned";
}

bool same_twiddle(const kernels::Twiddle& a, const kernels::Twiddle& b) {
  // Compares bit patterns instead of values, so a NaN or a zero of the other sign counts as a
  // difference.
  return test::same_bits(&a.cosine, &b.cosine, 1) && test::same_bits(&a.sine, &b.sine, 1);
}

// The argument struct a recorded launch was given.
template <class Args>
Args arguments_of(const ScriptedCudaApi::Launch& launch) {
  // Zero-initialising before the copy leaves no indeterminate bytes; the recorded bytes have the
  // size registered for the kernel's Args in scripted_api.
  Args a{};
  std::memcpy(&a, launch.args.data(), sizeof a);
  return a;
}

// The scripted device's memory is the host's, so a test reads the tables the plan uploaded.
TEST_P(CudaTransformModeTest, TheTransformsReadTwiddlesTheHostComputedAndTheOthersNone) {
  create();
  // The mode is set after creation and before the checks, so the plan built during the checks
  // follows it.
  ws_.transform_mode = GetParam();
  ASSERT_EQ(lumcolor_check(backend_, ws_, image_.data(), image_.data(), 25.0f, kT), 0);
  ASSERT_GE(contour_check(backend_, ws_, 160.0f, 6.5f, 2.3f, 1, kT), 0);
  const int W = 3;
  int transforms = 0;
  for (const ScriptedCudaApi::Launch& launch : api_.launches) {
    if (launch.function == function_of(KernelId::FourierLevel0)) {
      const auto a = arguments_of<kernels::ForwardTransformArgs>(launch);
      ASSERT_NE(a.twiddles, nullptr);
      for (int c = 0; c < W; ++c) {
        for (int r = 0; r < W; ++r) {
          // The forward table holds W × W entries indexed c * W + r. Each must match what
          // forward_twiddle computes from this launch's own arguments, including u and v.
          EXPECT_TRUE(same_twiddle(a.twiddles[c * W + r], kernels::forward_twiddle(a, c, r)))
              << a.u << " " << a.v << " " << c << " " << r;
        }
      }
    } else if (launch.function == function_of(KernelId::InverseLevels)) {
      const auto a = arguments_of<kernels::InverseTransformArgs>(launch);
      ASSERT_NE(a.twiddles, nullptr);
      for (int p = 0; p < W; ++p) {
        for (int q = 0; q < W; ++q) {
          for (int s = 0; s < W; ++s) {
            for (int t = 0; t < W; ++t) {
              // The inverse table holds W⁴ entries, 81 for W = 3, indexed ((p * W + q) * W + s) *
              // W + t.
              EXPECT_TRUE(same_twiddle(a.twiddles[((p * W + q) * W + s) * W + t],
                                       kernels::inverse_twiddle(W, p, q, s, t)));
            }
          }
        }
      }
    } else if (launch.function == function_of(KernelId::SeparableForwardRows) ||
               launch.function == function_of(KernelId::SeparableInverseColumns)) {
      // Both passes of a transform read the same axis table; the first of each is checked.
      const bool forward = launch.function == function_of(KernelId::SeparableForwardRows);
      // The two kernels take different argument structs, so the table pointer is read through the
      // matching type.
      const kernels::Twiddle* table =
          forward ? arguments_of<kernels::SeparableForwardRowsArgs>(launch).twiddles
                  : arguments_of<kernels::SeparableInverseColumnsArgs>(launch).twiddles;
      ASSERT_NE(table, nullptr);
      for (int k = 0; k < W; ++k) {
        for (int n = 0; n < W; ++n) {
          EXPECT_TRUE(same_twiddle(table[k * W + n], forward ? kernels::forward_axis_twiddle(k, n, W)
                                                             : kernels::inverse_axis_twiddle(k, n, W)));
        }
      }
    } else {
      // Other kernels are skipped without being counted as transforms.
      continue;
    }
    ++transforms;
  }
  // Requires at least one transform launch, so a mode that launched none would not pass vacuously.
  EXPECT_GT(transforms, 0);
}

// The screening mode converts colours in its own arithmetic, the exact mode in the method's.
TEST_P(CudaTransformModeTest, EveryColourConversionTakesItsModesArithmetic) {
  create();
  ws_.transform_mode = GetParam();
  ASSERT_EQ(lumcolor_check(backend_, ws_, image_.data(), image_.data(), 25.0f, kT), 0);
  ASSERT_GE(contour_check(backend_, ws_, 160.0f, 6.5f, 2.3f, 1, kT), 0);
  // The fast mode maps to screening arithmetic, and the exact mode to exact arithmetic.
  const kernels::Arithmetic expected =
      GetParam() == TransformMode::fast ? kernels::Arithmetic::screening : kernels::Arithmetic::exact;
  int conversions = 0;
  for (const ScriptedCudaApi::Launch& launch : api_.launches) {
    if (launch.function == function_of(KernelId::RGB2XYZ) ||
        launch.function == function_of(KernelId::XYZ2LAB)) {
      EXPECT_EQ(arguments_of<kernels::ColourConversionArgs>(launch).arithmetic, expected);
      ++conversions;
    } else if (launch.function == function_of(KernelId::BandLab)) {
      EXPECT_EQ(arguments_of<kernels::BandLabArgs>(launch).arithmetic, expected);
      ++conversions;
    }
  }
  EXPECT_EQ(conversions, 6) << "two eyes to XYZ and to Lab, and both eyes' bands of the one level";
}

INSTANTIATE_TEST_SUITE_P(Modes, CudaTransformModeTest,
                         testing::Values(TransformMode::exact, TransformMode::fast));

struct ConfigurationCase {
  int blocks;
  int block_size;
  bool launched;
};

class CudaConfigurationTest : public testing::TestWithParam<ConfigurationCase> {};

TEST_P(CudaConfigurationTest, AConfigurationBeyondTheDevicesLimitsIsSkippedSilently) {
  const ConfigurationCase c = GetParam();
  // This device allows at most 256 threads per block and 100 blocks. Cases at those limits launch,
  // while 257, 101 or a zero in either dimension launch nothing.
  ScriptedCudaApi api = scripted_api({gpu("small", 2, 0, 256, 100)});
  cuda::CudaBackend backend(api);
  backend.set_device(0);
  std::vector<float> plane(8);
  testing::internal::CaptureStderr();
  // launch still returns true for a skipped configuration, and stderr stays empty.
  EXPECT_TRUE(launch(backend, catalogue::MergeLevels, c.blocks, c.block_size,
                     kernels::LevelMergeArgs{c.block_size, 0, 0, plane.data(), plane.data(), 2, 2}));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(api.launches.size(), c.launched ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Limits, CudaConfigurationTest,
                         testing::Values(ConfigurationCase{1, 256, true}, ConfigurationCase{100, 1, true},
                                         ConfigurationCase{1, 257, false}, ConfigurationCase{101, 1, false},
                                         ConfigurationCase{0, 32, false}, ConfigurationCase{4, 0, false}));

TEST_F(CudaBackendTest, AFailedCopyMakesTheCheckReturnMinusOneAndSaysWhy) {
  create();
  ws_.messages = standard_streams();
  // One pass fails the second upload, the other the first download; the counters are reset so each
  // failure index counts from that pass's start.
  for (const bool upload : {true, false}) {
    api_.copies_to_device = api_.copies_to_host = 0;
    // A zero index leaves that direction working: the download pass needs both uploads to succeed
    // before the result copy fails.
    api_.fail_copy_to_device_at = upload ? 2 : 0;
    api_.fail_copy_to_host_at = upload ? 0 : 1;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(lumcolor_check(backend_, ws_, image_.data(), image_.data(), 25.0f, kT), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              std::string("QUORVA: cudaMemcpy to the ") + (upload ? "device" : "host") +
                  " failed on the CUDA device 'Scripted GPU': unspecified launch failure\n");
    // Each failure is expected both as the library's line on stderr and as a separate stdout line,
    // worded differently for each direction.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              upload ? "CUDA Memcpy error!\n" : "cudaMemcpy error! \n");
  }
}

TEST_F(CudaBackendTest, TheDevicesFailuresGoToTheSinkTheCallerSet) {
  create();
  test::CollectedMessages said;
  // The sink is process-wide, so it is restored before any expectation runs; otherwise later tests
  // would write into the destroyed collector.
  set_library_messages(said.sink());
  // The first launch, RGB2XYZ for the first eye, fails, and its message must reach only the
  // collector.
  api_.fail_launch_at = 1;
  testing::internal::CaptureStderr();
  EXPECT_EQ(lumcolor_check(backend_, ws_, image_.data(), image_.data(), 25.0f, kT), -1);
  const std::string on_standard_error = testing::internal::GetCapturedStderr();
  set_library_messages(standard_streams());
  EXPECT_EQ(on_standard_error, "");
  ASSERT_EQ(said.lines.size(), 1u);
  EXPECT_EQ(said.lines[0].first, MessageKind::failure);
  EXPECT_EQ(said.lines[0].second,
            "QUORVA: the launch of RGB2XYZ_cuda_kernel failed on the CUDA device 'Scripted GPU': unspecified "
            "launch failure\n");
}

TEST_F(CudaBackendTest, AFailedLaunchMakesTheCheckReturnMinusOneAndNamesTheKernel) {
  create();
  // The second launch, XYZ2LAB, fails. No copy to the host follows, so the check stops before
  // downloading a result.
  api_.fail_launch_at = 2;
  testing::internal::CaptureStderr();
  EXPECT_EQ(lumcolor_check(backend_, ws_, image_.data(), image_.data(), 25.0f, kT), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "QUORVA: the launch of XYZ2LAB_cuda_kernel failed on the CUDA device 'Scripted GPU': unspecified "
            "launch failure\n");
  EXPECT_EQ(api_.copies_to_host, 0);
}

TEST_F(CudaBackendTest, AnAllocationFailureStopsTheWorkspaceWithAClearError) {
  // The first allocation fails; 648 bytes is one 9 × 6 image of three 4-byte floats.
  api_.fail_malloc_at = 1;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_FALSE(create_workspace(backend_, ws_, kClos, kRows, 3, 1, 0));
  const std::string errors = testing::internal::GetCapturedStderr();
  // rfind at position 0 tests only the prefix, allowing further lines after the allocation
  // message.
  EXPECT_EQ(
      errors.rfind(
          "QUORVA: cudaMalloc of 648 bytes failed on the CUDA device 'Scripted GPU': out of memory\n", 0),
      0u)
      << errors;
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "cudaMalloc error, please configure your cuda device!\n");
}

TEST_F(CudaBackendTest, AKernelOutsideTheListIsRefusedWithItsName) {
  // A kernel with index −1 and no function. launch must return false, name it on stderr and record
  // no launch.
  const device::Kernel<kernels::LevelMergeArgs> outside{{"outside_kernel", -1, nullptr}};
  std::vector<float> plane(4);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(
      launch(backend_, outside, 1, 4, kernels::LevelMergeArgs{4, 0, 0, plane.data(), plane.data(), 2, 2}));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "QUORVA: the kernel outside_kernel has no CUDA form\n");
  EXPECT_TRUE(api_.launches.empty());
}

}  // namespace
}  // namespace quorva
