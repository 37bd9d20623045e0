#pragma once

/** A host application keeps running through X errors; a console program's Xlib exits on the first one. A bare
    virtual display has no window manager, so the framework's queries of window-manager properties fail there. */
void keepRunningThroughXErrors();
