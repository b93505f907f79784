// The desktop window's entry points, looked up by the server with dlsym
// once it has chosen its desktop mode.  Each makes the program's
// QApplication, which lives as long as the call.
#include <QApplication>
#include <type_traits>

#include "server/DesktopHost.h"
#include "server/server_widgets/ServerWindow.h"

extern "C" __attribute__((visibility("default"))) int RVRunServerWindow(rv::TRVDesktopHost* host, int argc,
                                                                        char** argv) {
  QApplication app(argc, argv);
  return rv::RunServerWindowLoop(*host);
}

extern "C" __attribute__((visibility("default"))) void RVShowServerNotEnabled(int argc, char** argv) {
  QApplication app(argc, argv);
  rv::ShowServerNotEnabledMessage();
}

// The server calls them through these types.
static_assert(std::is_same_v<decltype(&RVRunServerWindow), rv::TRunServerWindowFunc>);
static_assert(std::is_same_v<decltype(&RVShowServerNotEnabled), rv::TShowServerNotEnabledFunc>);
