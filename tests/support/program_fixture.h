// A test that runs the program on images it writes: the images live in one folder and the program runs in
// another, so that anything it writes where it should not shows.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/bmp_writer.h"
#include "support/program_run.h"
#include "support/temp_dir.h"

namespace quorva::test {

class ProgramFixture : public testing::Test {
 protected:
  std::string image(const std::string& name, const RgbImage& picture) {
    std::string path = images_.file(name);
    write_bmp(path, picture);
    return path;
  }
  ProgramRun run(const std::vector<std::string>& arguments) {
    ProgramRun r = run_quorva(arguments, work_.path());
    EXPECT_TRUE(work_.entries().empty()) << "the program wrote into its working folder";
    return r;
  }

  TempDir images_;
  TempDir work_;
};

}  // namespace quorva::test
