// The launch settings: what FillSettings gathers and the fetch run and the hand-off read.
#pragma once

#include <string>

namespace vorn {

// Nine texts; empty means not given. Filled once by FillSettings, never changed afterwards.
struct LaunchSettings {
    std::string sHost;
    std::string sPort;
    std::string sUserName;
    std::string sPassword;
    std::string sModule;
    std::string sQuery;
    std::string sArchive;
    std::string sDocumentId;
    std::string sProgram;
};

}  // namespace vorn
