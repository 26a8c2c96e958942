// The socket files of the endpoints in the endpoint folder.
//
// A file is named "qw-" + 16 hex digits of its creation mark + "-" + 8 hex
// digits of the window handle. Creation marks grow with time, so the names in
// byte order list the windows in the order they were created.
#pragma once

#include "platform/windows/windowendpoint.h"

#include <string>
#include <vector>

namespace platform::windows {

struct EndpointFile {
    WindowHandle handle = 0;
    std::string path;
};

// A mark later than every mark this process handed out before.
uint64_t NextCreationMark();
std::string EndpointFileName(uint64_t mark, WindowHandle handle);
// The handle a file name carries; 0 for a name that is not an endpoint's.
WindowHandle HandleOfFileName(const std::string& name);

// The socket files of the current user in the folder, in creation order.
std::vector<EndpointFile> EndpointFiles(const std::string& folder);
// The socket file of a handle, empty when there is none.
std::string FindEndpoint(const std::string& folder, WindowHandle handle);

} // namespace platform::windows
