/*
 * Installs an Xlib error handler that ignores every X error.
 */
#include "XErrorHandling.h"

#include <X11/Xlib.h>

void keepRunningThroughXErrors()
{
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
}
