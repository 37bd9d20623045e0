#pragma once

/** Keeps the VST3 client's plug-in message thread on Linux running until the framework shuts down.

    The client destroys that thread with the last instance that refers to it, and its destructor stops the message
    loop for good (the message manager's quit flag stays set while anything keeps the framework initialised). A
    host that releases its instances and creates new ones while the library stays loaded then gets instances whose
    timers, repaints and asynchronous updates never run: an editor that stays black. Holding one more reference
    until shutdown keeps the thread, and so the loop, alive; at shutdown it goes with the message manager. Does
    nothing on other platforms and in other wrappers. */
void keepPluginMessageThreadAlive();
