// The pairs on which the agreement of the two transform modes is measured: the scenes of the tests, and a
// generated corpus of ordinary and faulty stereo pairs in several sizes and viewing conditions.
#pragma once

#include <string>
#include <vector>

namespace quorva::bench {

struct CorpusPair {
  std::string name;
  std::string kind;  // what the second eye has: "identical", "shifted", "cast", …
  int clos = 0;      // width as the library sees it (portrait or not, it does not matter to the checks)
  int rows = 0;
  std::vector<float> image0;  // float colour images with whole-number samples, as the program makes them
  std::vector<float> image1;
  int Display_Resolution = 1280;
  float Ratio = 1.0f;
  float Highest_Lum = 160.0f;
};

// The scenes the tests judge, with the viewing conditions they use.
std::vector<CorpusPair> test_pairs();

// `count` generated pairs, the same ones on every run: textures and photograph-like noise, seen by the
// second eye shifted by 0–8 pixels, with a colour cast, blurred, with spots or stripes of its own, with a bar
// of a contrast near the visibility threshold, or with sensor noise.
std::vector<CorpusPair> generated_pairs(int count);

// `count` pairs near the colour check's threshold, the same ones on every run: the second eye is the first
// with a colour cast whose mean CIE 1976 difference sweeps from 23 to 27 across the pairs, over the whole
// image or growing from left to right, so that window means lie on both sides of 25 and some within a hair
// of it.
std::vector<CorpusPair> cast_sweep_pairs(int count);

}  // namespace quorva::bench
