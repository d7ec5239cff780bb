/*
 * Checks create_workspace and release_workspace against a FaultyBackend that counts mallocs,
 * frees, memsets and copies and can fail the n-th of each. For a 430×263 image with windows of 43,
 * it pins the level sizes, their offsets in the pyramid buffers, which levels get an uploaded
 * frequency filter and how many allocations that takes. Other cases cover a zeroed colour result,
 * an empty window grid and each failure path. Creation prints the window grid to stdout, so each
 * test captures it.
 */
#include "checks/compare_workspace.h"

#include <gtest/gtest.h>

#include "support/faulty_backend.h"

namespace quorva {
namespace {

class CompareWorkspaceTest : public testing::Test {
 protected:
  // Also runs after tests that already released the workspace or never finished creating it, so
  // release_workspace must accept a workspace released twice or built only in part.
  void TearDown() override { release_workspace(backend_, ws_); }

  test::FaultyBackend backend_;
  CompareWorkspace ws_;
};

TEST_F(CompareWorkspaceTest, Window43HasFiveLevelsWithFiltersForTheUsedOnes) {
  testing::internal::CaptureStdout();
  ASSERT_TRUE(create_workspace(backend_, ws_, 430, 263, 43, 5, 1));
  // 430/43 = 10 window columns; 263 holds 6 whole windows of 43 (258 pixels), with 5 rows left
  // over.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "x_threads=10, y_threads=6\n");
  // 10 × 6 windows.
  const int n = 60;
  const int sizes[] = {43, 21, 11, 5, 3};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(ws_.level_table[k].level_windowsize, sizes[k]);
  EXPECT_EQ(ws_.level_table[0].level_offset, 0);
  // Each level takes size² floats per window, times 6 per pixel, so level 1 starts after
  // 43·43·60·6 = 665640 floats of level 0.
  EXPECT_EQ(ws_.level_table[1].level_offset, 43 * 43 * n * 6);
  EXPECT_EQ(ws_.level_table[2].level_offset, (43 * 43 + 21 * 21) * n * 6);
  EXPECT_EQ(ws_.level_table[3].level_offset, (43 * 43 + 21 * 21 + 11 * 11) * n * 6);
  EXPECT_EQ(ws_.level_table[4].level_offset, (43 * 43 + 21 * 21 + 11 * 11 + 5 * 5) * n * 6);
  EXPECT_EQ(ws_.pyr_length, (43u * 43 + 21 * 21 + 11 * 11 + 5 * 5 + 3 * 3) * n * 6) << "the levels, no more";
  EXPECT_EQ(ws_.dev_freq_filter[0], nullptr);
  // Only levels from startlevel 1 up to endlevel 5 − 1 get a filter; level 0 and the slot past
  // level 4 stay null.
  for (int k = 1; k < 5; ++k) EXPECT_NE(ws_.dev_freq_filter[k], nullptr);
  EXPECT_EQ(ws_.dev_freq_filter[5], nullptr);
  EXPECT_EQ(backend_.mallocs, 5 + 6 + 4);
  EXPECT_EQ(ws_.dev_freq_filter[1][0], 1.0f);  // the uploaded filter, in Fourier order

  release_workspace(backend_, ws_);
  EXPECT_EQ(backend_.frees_of_non_null, 15);  // everything, filters of levels 1 to 4 included
}

TEST_F(CompareWorkspaceTest, TheColourResultPlaneStartsZero) {
  testing::internal::CaptureStdout();
  // 50/9 gives 5 columns and 60/9 gives 6 rows of windows, with endlevel 2 and startlevel 0.
  ASSERT_TRUE(create_workspace(backend_, ws_, 50, 60, 9, 2, 0));
  testing::internal::GetCapturedStdout();
  for (std::size_t i = 0; i < ws_.result_floats(); ++i) ASSERT_EQ(ws_.dev_result[i], 0.0f);
  // 3000 = 50 × 60: the host copy of the colour result holds one float per pixel, not one per
  // window.
  EXPECT_EQ(ws_.host_result.size(), 3000u);
}

TEST_F(CompareWorkspaceTest, StartlevelEqualToEndlevelNeedsNoFilter) {
  testing::internal::CaptureStdout();
  ASSERT_TRUE(create_workspace(backend_, ws_, 100, 100, 21, 4, 4));
  testing::internal::GetCapturedStdout();
  for (int k = 0; k < kMaxLevels; ++k) {
    EXPECT_EQ(ws_.dev_freq_filter[k], nullptr);
    // With no level used, no filter is uploaded and every level offset stays 0.
    EXPECT_EQ(ws_.level_table[k].level_offset, 0);
  }
}

TEST_F(CompareWorkspaceTest, AnImageSmallerThanTheWindowHasNoWindows) {
  testing::internal::CaptureStdout();
  ASSERT_TRUE(create_workspace(backend_, ws_, 40, 100, 43, 5, 1));
  // 40 < 43 leaves no window column, so the grid is empty even though 100/43 gives 2 rows.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "x_threads=0, y_threads=2\n");
  EXPECT_EQ(ws_.windows(), 0);
  EXPECT_EQ(ws_.pyr_length, 0u);
}

TEST_F(CompareWorkspaceTest, EveryFailedAllocationStopsCreationWithItsMessage) {
  const int allocations = 5 + 6 + 4;  // colour planes, pyramids and luminances, four filters
  for (int failing = 1; failing <= allocations; ++failing) {
    test::FaultyBackend backend;
    // Fails exactly the failing-th malloc, stepping through every allocation in turn.
    backend.fail_malloc_at = failing;
    CompareWorkspace ws;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(create_workspace(backend, ws, 430, 263, 43, 5, 1));
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("cudaMalloc error, please configure your cuda device!\n"), std::string::npos)
        << failing;
    EXPECT_EQ(err.rfind("QUORVA: out of memory: ", 0), 0u) << err;
    // Creation stops at the failing malloc; no malloc is attempted after it.
    EXPECT_EQ(backend.mallocs, failing);
    release_workspace(backend, ws);
    // Only the failing − 1 buffers that succeeded are non-null, and release frees each of them.
    EXPECT_EQ(backend.frees_of_non_null, failing - 1) << "what was allocated is released";
  }
}

TEST_F(CompareWorkspaceTest, AResultPlaneTheDeviceCannotClearStopsCreation) {
  // Clearing the result plane is the first memset; when it fails, creation must abort with only
  // this stderr line.
  backend_.fail_memset_at = 1;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(create_workspace(backend_, ws_, 430, 263, 43, 5, 1));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "QUORVA: the device could not clear the result plane\n");
}

TEST_F(CompareWorkspaceTest, AFailedFilterUploadStopsCreation) {
  backend_.fail_copy_to_device_at = 2;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(create_workspace(backend_, ws_, 430, 263, 43, 5, 1));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "x_threads=10, y_threads=6\nCUDA Memcpy error\n");
  // The first copy succeeded; the second upload fails, and no further copy is tried.
  EXPECT_EQ(backend_.copies_to_device, 2);
}

TEST_F(CompareWorkspaceTest, RefusesAGeometryWhoseBuffersTheKernelsCannotIndex) {
  testing::internal::CaptureStderr();
  // 32768 × 32768 is 2^30 pixels, and three floats per pixel already exceed the int range of 2^31
  // − 1; creation must refuse before any malloc.
  EXPECT_FALSE(create_workspace(backend_, ws_, 32768, 32768, 43, 5, 1));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("QUORVA: cannot build a comparison workspace"),
            std::string::npos);
  EXPECT_EQ(backend_.mallocs, 0);
}

}  // namespace
}  // namespace quorva
