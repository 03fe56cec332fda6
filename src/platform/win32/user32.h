#pragma once
// <windows.h> for the window layer's backend, without the A/W macros that would rename
// the window layer's own functions (SendMessage, GetWindowText, SetProp...).
#include <windows.h>

#undef CallWindowProc
#undef DefWindowProc
#undef GetProp
#undef GetWindowText
#undef PostMessage
#undef RegisterWindowMessage
#undef RemoveProp
#undef SendMessage
#undef SetProp
#undef SetWindowText
