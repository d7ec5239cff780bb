// The two checks in both modes on every backend that is built and has a device: the host always, the cuda
// backend where a GPU is present (skipped otherwise, never faked). Each backend must find what each pair
// holds, and every backend other than the host must give the host's counts, flags and planes float for
// float, with its own block size.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "checks/compare_workspace.h"
#include "checks/contour_check.h"
#include "checks/lumcolor_check.h"
#include "device/host_backend.h"
#include "support/seeded_values.h"
#if QUORVA_WITH_CUDA
#include "cuda/cuda_backend.h"
#endif

namespace quorva {
namespace {

// Windows of 11 with their three levels, on images that are no whole number of windows: small enough for
// the element forms to run in a moment.
constexpr int kClos = 4 * 11 + 5, kRows = 3 * 11 + 4, kWindow = 11, kLevels = 3;

struct CheckRun {
  int lumcolor = 0;
  int contour = 0;
  std::vector<float> flags;   // the colour check's result plane
  std::vector<float> planes;  // the contour check's level planes, merged plane and band images
};

std::vector<float> copied_back(device::Backend& backend, const float* device, std::size_t floats) {
  std::vector<float> host(floats);
  EXPECT_TRUE(backend.memcpy_to_host(host.data(), device, floats * sizeof(float)));
  return host;
}

CheckRun run_checks(device::Backend& backend, int threads_per_block, TransformMode mode,
                    const std::vector<float>& image0, const std::vector<float>& image1) {
  CheckRun run;
  CompareWorkspace ws;
  ws.messages = {};
  EXPECT_TRUE(create_workspace(backend, ws, kClos, kRows, kWindow, kLevels, 0));
  ws.transform_mode = mode;
  run.lumcolor = lumcolor_check(backend, ws, image0.data(), image1.data(), 25.0f, threads_per_block);
  run.flags = copied_back(backend, ws.dev_result, ws.result_floats());
  run.contour = contour_check(backend, ws, 160.0f, 6.5f, 2.3f, 2, threads_per_block);
  // What the check leaves defined: the level planes, the merged plane, and both eyes' band images.
  const std::size_t windows = static_cast<std::size_t>(ws.windows());
  run.planes = copied_back(backend, ws.dev_pyr[0], kLevels * windows);
  const std::vector<float> merged = copied_back(backend, ws.dev_pyr[1], windows);
  run.planes.insert(run.planes.end(), merged.begin(), merged.end());
  for (int k = 0; k < kLevels; ++k) {
    const std::size_t w = static_cast<std::size_t>(ws.level_table[k].level_windowsize);
    for (const float* eye : {ws.dev_pyr[0], ws.dev_pyr[1]}) {
      const std::vector<float> band =
          copied_back(backend, eye + ws.level_table[k].level_offset, windows * w * w * 6);
      run.planes.insert(run.planes.end(), band.begin(), band.end());
    }
  }
  release_workspace(backend, ws);
  return run;
}

struct PairCase {
  const char* name;
  bool colour_flags;
  bool contour_flags;
};

// Soft noise for the first eye; the second eye the same, with a colour cast, or with a dark bar.
std::vector<float> first_eye() {
  std::vector<float> image = test::seeded_floats(static_cast<std::size_t>(kClos) * kRows * 3, 61, 100, 140);
  for (float& v : image) v = std::floor(v);
  return image;
}

std::vector<float> second_eye(const PairCase& c) {
  std::vector<float> image = first_eye();
  const std::string name = c.name;
  for (int y = 5; y < 25; ++y) {
    for (int x = 8; x < 30; ++x) {
      float* pixel = &image[(static_cast<std::size_t>(y) * kClos + x) * 3];
      if (name == "colour_cast") pixel[0] = std::min(255.0f, pixel[0] + 90.0f);
      if (name == "contour_bar" && x >= 14 && x < 16 && y >= 8 && y < 18)
        pixel[0] = pixel[1] = pixel[2] = 0.0f;
    }
  }
  return image;
}

class EveryBackendTest : public testing::TestWithParam<std::tuple<const char*, PairCase, TransformMode>> {
 protected:
  void SetUp() override {
    const std::string name = std::get<0>(GetParam());
    if (name == "host") {
      backend_ = std::make_unique<device::HostBackend>();
    } else {
#if QUORVA_WITH_CUDA
      auto gpu = std::make_unique<cuda::CudaBackend>(cuda::cuda_runtime_api());
      if (gpu->device_count() == 0) GTEST_SKIP() << "no CUDA device on this machine";
      gpu->set_device(0);
      backend_ = std::move(gpu);
#else
      GTEST_SKIP() << "the cuda backend is not built";
#endif
    }
    device::DeviceProperties properties;
    ASSERT_TRUE(backend_->device_properties(0, properties));
    threads_per_block_ = properties.maxThreadsPerBlock;
  }

  std::unique_ptr<device::Backend> backend_;
  int threads_per_block_ = 0;
};

TEST_P(EveryBackendTest, FindsWhatThePairHoldsWithTheHostsFloats) {
  const PairCase& c = std::get<1>(GetParam());
  const TransformMode mode = std::get<2>(GetParam());
  const std::vector<float> image0 = first_eye(), image1 = second_eye(c);
  const CheckRun run = run_checks(*backend_, threads_per_block_, mode, image0, image1);
  EXPECT_EQ(run.lumcolor > 0, c.colour_flags);
  EXPECT_EQ(run.contour > 0, c.contour_flags);
  // The host is the yardstick; its fast forms are held to its element forms by the host's own tests.
  if (std::string(std::get<0>(GetParam())) == "host") return;
  device::HostBackend host;
  const CheckRun expected = run_checks(host, device::HostBackend::kMaxThreadsPerBlock, mode, image0, image1);
  EXPECT_EQ(run.lumcolor, expected.lumcolor);
  EXPECT_EQ(run.contour, expected.contour);
  EXPECT_TRUE(test::same_floats(run.flags, expected.flags)) << "colour flags";
  EXPECT_TRUE(test::same_floats(run.planes, expected.planes)) << "level planes, merged plane, band images";
}

INSTANTIATE_TEST_SUITE_P(Backends, EveryBackendTest,
                         testing::Combine(testing::Values("host", "cuda"),
                                          testing::Values(PairCase{"identical", false, false},
                                                          PairCase{"colour_cast", true, false},
                                                          PairCase{"contour_bar", false, true}),
                                          testing::Values(TransformMode::exact, TransformMode::fast)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name +
                                  (std::get<2>(info.param) == TransformMode::fast ? "_fast" : "_exact");
                         });

}  // namespace
}  // namespace quorva
