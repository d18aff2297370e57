#include "RtfReader.h"

namespace platform {

std::optional<std::string> ReadRtfText(std::string_view) { return std::nullopt; }

} // namespace platform
