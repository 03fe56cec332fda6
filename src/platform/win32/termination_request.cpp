#include "platform/termination_request.h"

namespace vlm::platform {

// WM_QUERYENDSESSION / WM_ENDSESSION reach the window without help.
bool CloseOnTerminationRequest(WindowHandle /*hWnd*/) { return true; }

}  // namespace vlm::platform
