// The fetch run.
#include "fetch/FetchRun.h"

namespace vorn {

std::string GetVornArchiveImage(const LaunchSettings& /*settings*/, StatusWindow& /*window*/,
                                Desktop& /*desktop*/) {
    return {};
}

}  // namespace vorn
