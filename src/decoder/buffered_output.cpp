/*
 * Flushes a stream; its failure state stays set, so any earlier failed write shows.
 */
#include "decoder/buffered_output.h"

namespace zarvo {

std::optional<std::string> StandardOutputFailure(std::ostream& out) {
  out.flush();
  if (out) return std::nullopt;
  return "cannot write standard output";
}

}  // namespace zarvo
