// What a file's header claims against the size of the file, asked before any memory is taken for the
// pixels: a file too short to hold what its own header claims is refused, never decoded part way.
#pragma once

#include <OpenImageIO/imageio.h>

#include <cstdint>
#include <string>

namespace quorva {

// The fewest bytes a file must have to hold the pixels its header (`spec`) claims. Uncompressed TIFF,
// OpenEXR and DPX files, binary PNM and PFM files store every sample as it is; PNM files written as text take
// a digit a sample and a space between them (bitmaps a digit a pixel); PNG's deflate shrinks nothing more
// than 1032 times, so a PNG needs at least that share of the smallest rows it can store (one bit a pixel). 0
// for every other case: their compression can make any image small, and only the size limit applies.
std::uint64_t least_file_bytes(const OIIO::ImageSpec& spec, const std::string& format_name);

// Empty when a file of `file_bytes` can hold what `spec` claims; otherwise the sentence that refuses it,
// saying how many bytes are missing at the least (the file's own header takes some too).
std::string short_file_reason(const OIIO::ImageSpec& spec, const std::string& format_name,
                              std::uint64_t file_bytes);

}  // namespace quorva
