#pragma once

#include <juce_events/juce_events.h>

#include <memory>

/** On Linux, keeps the VST3 client's plug-in message thread (and the framework it runs) alive from the first
    instance until the library is unloaded, and lets that thread sleep whenever it has nothing to dispatch.

    Without it, a host that releases its instances and creates new ones while the library stays loaded gets
    instances whose timers, repaints and asynchronous updates never run (the client's thread stops the message
    loop for good when it goes), and every instance with its editor closed costs a few percent of a core (the
    client's loop polls every millisecond). Does nothing on other platforms and in other wrappers. */
void keepPluginMessageThreadAlive();

/** Held by an instance across its own teardown, in the Linux VST3 (elsewhere it holds nothing).

    With the message thread kept alive, that thread may be running one of the processor's timers while a host
    releases the processor: the client tears its component down under the message manager's lock, but the
    processor's last reference may be the edit controller's, released later on the host's own thread. */
class InstanceTeardownLock
{
public:
    /** Takes the message manager's lock until this object is destroyed. */
    void hold();

private:
    std::unique_ptr<juce::MessageManagerLock> lock;
};
