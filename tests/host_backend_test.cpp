/*
 * Tests the host backend that runs kernels on the CPU. An index-counting kernel is launched with
 * each block configuration under 1, 2 and 4 OpenMP threads, and must visit every covered element
 * exactly once when the configuration is accepted and none when it is refused. Further tests check
 * that memory copies keep offsets, that an impossible allocation is refused, that fast forms are
 * registered per kernel id, and that the runtime lists the host last with capability 1.3.
 */
#include "device/host_backend.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <atomic>
#include <vector>

#include "device/host_form.h"
#include "device/host_loop.h"
#include "device/runtime.h"
#include "kernels/kernel_list.h"

namespace quorva::device {
namespace {

struct CountArgs {
  int threads;
  std::atomic<int>* visits;
  int elements;
};

// The flat index is threads * block + thread. The atomic count exposes a double visit even when
// OpenMP threads run at once. Indices past elements are dropped: with 9 x 512, block 8 spans
// 4096..4607, but only 4096..4098 exist.
void count_visit(int block, int thread, const CountArgs& a) {
  const int i = a.threads * block + thread;
  if (i < a.elements) a.visits[i].fetch_add(1);
}

const Kernel<CountArgs> kCountKernel{{"count_visit", -1, run_each_index_on_host<CountArgs, count_visit>}};

struct LaunchCase {
  int blocks;
  int block_size;
  bool runs;
};

class HostLaunchTest : public testing::TestWithParam<LaunchCase> {};

TEST_P(HostLaunchTest, RunsEveryIndexOnceOrSkipsARefusedConfiguration) {
  const LaunchCase c = GetParam();
  // This gives 4099 elements, three past eight full blocks of 512. So 9 x 512 exercises the tail
  // guard, and 8 x 511 (4088) leaves the last 11 unvisited.
  const int elements = 8 * 512 + 3;
  std::vector<std::atomic<int>> visits(elements);
  HostBackend host;
  for (int threads : {1, 2, 4}) {
    // The counters are reused for each thread count, so they are zeroed before every launch.
    for (auto& v : visits) v = 0;
    omp_set_num_threads(threads);
    // Launch must return true even for a refused configuration; the refusal shows only as no
    // visits at all.
    ASSERT_TRUE(
        launch(host, kCountKernel, c.blocks, c.block_size, CountArgs{c.block_size, visits.data(), elements}));
    // For example, 3 x 7 covers 21 indices, and 9 x 512 gives 4608, capped to 4099. The 1LL keeps
    // the product in 64 bits.
    const long long covered = c.runs ? std::min<long long>(1LL * c.blocks * c.block_size, elements) : 0;
    for (int i = 0; i < elements; ++i) ASSERT_EQ(visits[i], i < covered ? 1 : 0) << "index " << i;
  }
}

// The cases straddle the 512-thread block limit that the runtime reports for the host.
INSTANTIATE_TEST_SUITE_P(Configurations, HostLaunchTest,
                         testing::Values(LaunchCase{1, 1, true}, LaunchCase{3, 7, true},
                                         LaunchCase{8, 511, true}, LaunchCase{8, 512, true},
                                         LaunchCase{9, 512, true},
                                         LaunchCase{8, 513, false},  // above the block limit
                                         LaunchCase{0, 64, false},   // no blocks
                                         LaunchCase{4, 0, false}));

TEST(HostBackend, MemoryOperationsMoveBytesFaithfully) {
  HostBackend host;
  void* buffer = nullptr;
  ASSERT_TRUE(host.malloc(&buffer, 10 * sizeof(float)));
  ASSERT_TRUE(host.memset(buffer, 0, 10 * sizeof(float)));
  const std::vector<float> source{1, 2, 3, 4, 5};
  // The copy fills only the second half, so the first five floats must still read as the zeros
  // from memset.
  ASSERT_TRUE(host.memcpy_to_device(static_cast<float*>(buffer) + 5, source.data(), 5 * sizeof(float)));
  std::vector<float> back(10, -1);
  ASSERT_TRUE(host.memcpy_to_host(back.data(), buffer, 10 * sizeof(float)));
  EXPECT_EQ(back, (std::vector<float>{0, 0, 0, 0, 0, 1, 2, 3, 4, 5}));
  host.free(buffer);
}

TEST(HostBackend, RefusesAnAllocationThatCannotBeHad) {
  HostBackend host;
  void* buffer = nullptr;
  // No allocator can meet SIZE_MAX - 8 bytes, so malloc must report failure rather than throw or
  // abort.
  EXPECT_FALSE(host.malloc(&buffer, SIZE_MAX - 8));
}

// The forms register themselves when the library is loaded; one that did not would leave its kernel to the
// element form, and every test that holds a form to its element form would pass without running it.
TEST(HostForms, EveryFastFormIsRegisteredUnderItsKernel) {
  using kernels::KernelId;
  for (KernelId id : {KernelId::RGB2XYZ,
                      KernelId::XYZ2LAB,
                      KernelId::CompareLumColor,
                      KernelId::FourierLevel0,
                      KernelId::FilterLevels,
                      KernelId::InverseLevels,
                      KernelId::BandLab,
                      KernelId::AdaptationLuminance,
                      KernelId::CompareLevel,
                      KernelId::SeparableForwardRows,
                      KernelId::SeparableForwardColumns,
                      KernelId::SeparableInverseColumns,
                      KernelId::SeparableInverseRows,
                      KernelId::CensusTransform,
                      KernelId::MatchCost,
                      KernelId::AggregateRows,
                      KernelId::AggregateColumns,
                      KernelId::SelectDisparity,
                      KernelId::VerticalOffset,
                      KernelId::TurnToPortrait,
                      KernelId::MedianDisparity}) {
    EXPECT_NE(host_fast_form(static_cast<int>(id)).run, nullptr)
        << kernels::kKernelNames[static_cast<int>(id)];
  }
  EXPECT_NE(host_fast_form(static_cast<int>(KernelId::FourierLevel0)).run_many, nullptr);
  // MergeLevels has no fast form, and the out-of-range id -1 must also yield a null run rather
  // than fault.
  EXPECT_EQ(host_fast_form(static_cast<int>(KernelId::MergeLevels)).run, nullptr);
  EXPECT_EQ(host_fast_form(-1).run, nullptr);
}

TEST(Runtime, ListsTheHostAsTheLastDeviceWithCapability13) {
  Runtime& rt = runtime();
  ASSERT_GE(rt.device_count(), 1);
  DeviceProperties p;
  ASSERT_TRUE(rt.device_properties(rt.device_count() - 1, p));
  EXPECT_EQ(p.major, 1);
  EXPECT_EQ(p.minor, 3);
  EXPECT_EQ(p.maxThreadsPerBlock, 512);
  // An index equal to the device count is one past the last device and must be refused.
  EXPECT_FALSE(rt.device_properties(rt.device_count(), p));
}

}  // namespace
}  // namespace quorva::device
