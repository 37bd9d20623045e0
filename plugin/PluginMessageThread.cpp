// The client's message thread class needs the X window system's declarations.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "PluginMessageThread.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX || JUCE_BSD
 #include <juce_audio_plugin_client/utility/juce_LinuxMessageThread.h>
 #include <juce_events/native/juce_linux_EventLoopInternal.h>

 #include <poll.h>
 #include <sys/eventfd.h>
 #include <unistd.h>

 #include <vector>

namespace
{
/** An event counter a poll can wait for: readable from signal() until clear(). */
class EventDescriptor
{
public:
    EventDescriptor() : fd (eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
    ~EventDescriptor() { close (fd); }

    int get() const noexcept { return fd; }

    void signal() const noexcept
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = write (fd, &one, sizeof (one));
    }

    void clear() const noexcept
    {
        std::uint64_t count = 0;
        [[maybe_unused]] const auto read = ::read (fd, &count, sizeof (count));
    }

private:
    const int fd;

    JUCE_DECLARE_NON_COPYABLE (EventDescriptor)
};

/** Keeps the framework and the client's message thread alive from the first instance until the library is
    unloaded, and lets that thread sleep while it has nothing to do.

    Why the framework stays initialised: the client destroys its message thread with the last instance that refers
    to it, and that thread's destructor stops the message loop for good while the framework lives on; an instance
    created later then gets no timers, repaints or asynchronous updates. Holding only the thread until the
    framework's own shutdown is no cure either: the shutdown deletes the framework's singletons (timer thread,
    image cache, desktop) one by one while the thread still dispatches their messages, which crashed hosts that
    destroy their last instance and create a new one. Holding the framework as well means no shutdown happens
    while the library is loaded; when it is unloaded, the thread is stopped first, then the framework shuts down.

    Why the thread sleeps: the client's loop polls its descriptors every millisecond when idle, about 4 % of a core
    for as long as any instance exists with no editor open. Here one more descriptor is registered with the loop and
    kept ready; its callback, on the plug-in's own thread, waits until any other descriptor of the loop (messages,
    timers, the display) has something or the thread is asked to stop. While a host's run loop drives the messages
    (an editor is open) the descriptor is left unready, so the host never sees it ready again and again; a timer on
    the plug-in's own thread readies it once that thread takes over again. */
class MessageThreadKeeper final : private juce::Timer,
                                  private juce::Thread::Listener,
                                  private juce::LinuxEventLoopInternal::Listener
{
public:
    MessageThreadKeeper()
    {
        juce::LinuxEventLoop::registerFdCallback (idleRequest.get(), [this] (int) { idle(); });
        juce::LinuxEventLoopInternal::registerLinuxEventLoopListener (*this);
        messageThread->addListener (this);

        idleRequest.signal();
        startTimer (takeOverCheckIntervalMs);
    }

    ~MessageThreadKeeper() override
    {
        stopTimer();

        // The thread ends before anything it might dispatch or wait on goes.
        messageThread->stop();
        messageThread->removeListener (this);
        juce::LinuxEventLoopInternal::deregisterLinuxEventLoopListener (*this);
        juce::LinuxEventLoop::unregisterFdCallback (idleRequest.get());
    }

private:
    static constexpr int takeOverCheckIntervalMs = 500;

    bool onPluginMessageThread() const { return juce::Thread::getCurrentThread() == &messageThread.get(); }

    void idle()
    {
        if (! onPluginMessageThread())
        {
            idleRequest.clear();
            return;
        }

        std::vector<pollfd> descriptors;

        for (auto fd : juce::LinuxEventLoopInternal::getRegisteredFds())
            if (fd != idleRequest.get())
                descriptors.push_back ({ fd, POLLIN, 0 });

        descriptors.push_back ({ wake.get(), POLLIN, 0 });

        if (! messageThread->threadShouldExit())
            poll (descriptors.data(), (nfds_t) descriptors.size(), -1);

        wake.clear();
    }

    void timerCallback() override
    {
        if (onPluginMessageThread())
            idleRequest.signal();
    }

    void exitSignalSent() override { wake.signal(); }
    void fdCallbacksChanged() override { wake.signal(); }

    // In this order: the framework outlives the thread, and the thread the descriptors it waits on.
    juce::ScopedJuceInitialiser_GUI framework;
    EventDescriptor idleRequest, wake;
    juce::SharedResourcePointer<juce::MessageThread> messageThread;

    JUCE_DECLARE_NON_COPYABLE (MessageThreadKeeper)
};

bool loadedAsVst3() { return juce::PluginHostType::getPluginLoadedAs() == juce::AudioProcessor::wrapperType_VST3; }
} // namespace

void keepPluginMessageThreadAlive()
{
    // Made by the first instance; destroyed when the library is unloaded (or the host exits).
    if (loadedAsVst3())
    {
        static MessageThreadKeeper keeper;
    }
}

void InstanceTeardownLock::hold()
{
    if (loadedAsVst3())
        lock = std::make_unique<juce::MessageManagerLock>();
}
#else
void keepPluginMessageThreadAlive() {}
void InstanceTeardownLock::hold() {}
#endif
