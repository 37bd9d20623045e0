# JUCE 7.0.5's VST3 client allocates on the audio thread in every block: ClientBufferMapperData's
# setUpInputChannels (juce_VST3Common.h) copies each bus mapping, and with it the mapping's std::vector<int>,
# where later JUCE versions take a reference. The client is compiled inside this build, so the build compiles a
# copy of that one header with the reference, made here from the installed file. JUCE's own code is
# never committed; a JUCE whose header no longer holds the copy stops the configure rather than ship unpatched.

function(carvelle_patch_vst3_client target)
    get_target_property(modules juce::juce_audio_processors INTERFACE_JUCE_MODULE_PATH)
    set(header_in_module "juce_audio_processors/format_types/juce_VST3Common.h")
    set(installed "${modules}/${header_in_module}")
    set(patched_root "${CMAKE_CURRENT_BINARY_DIR}/patched_juce")

    file(READ "${installed}" text)
    set(copying "const auto mapping = map[busIndex];")
    set(referring "const auto& mapping = map[busIndex];")

    string(FIND "${text}" "${copying}" first)
    string(FIND "${text}" "${copying}" last REVERSE)
    if(first EQUAL -1 OR NOT first EQUAL last)
        message(FATAL_ERROR "${installed} does not hold the per-block copy '${copying}' exactly once: "
                            "check whether this JUCE still allocates in the VST3 client's process call "
                            "and update or remove cmake/PatchJuceVst3Client.cmake")
    endif()
    string(REPLACE "${copying}" "${referring}" text "${text}")

    # Written through a staging file so an unchanged result keeps its time stamp and nothing recompiles.
    file(WRITE "${patched_root}/staging/juce_VST3Common.h" "${text}")
    configure_file("${patched_root}/staging/juce_VST3Common.h" "${patched_root}/${header_in_module}" COPYONLY)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${installed}")

    # The client includes the header as <juce_audio_processors/format_types/juce_VST3Common.h>; this folder comes
    # first in the search path of the target and of everything that compiles against its headers (the VST3 target
    # compiles the client). JUCE's VST3 hosting includes the header from its own folder, as "juce_VST3Common.h",
    # and so keeps the installed copy; it uses none of the client's buffer mapping, so the only definition of the
    # mended function in the bundle is the patched one.
    target_include_directories(${target} BEFORE PRIVATE "${patched_root}")
endfunction()
