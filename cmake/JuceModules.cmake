# JUCE's modules, compiled once per build folder into one static library that the plug-in, the tests, the host
# test, the benchmarks and the tools all link. A module is one large translation unit (one compile of
# juce_gui_basics takes about a minute and, with MinGW, over a gigabyte), so compiling them per target cost most
# of a clean build.
#
# Every translation unit that includes a JUCE header must see the same module configuration, so the settings
# live here and reach each consumer through this target:
#   - the configuration below (no FLAC or Ogg Vorbis, which Debian's JUCE does not ship, and a VST3 linked with
#     them enabled loads with undefined symbols; no web browser or curl; modal loops for the file choosers; no
#     splash screen; no usage reporting);
#   - VST3 hosting, which the host test needs: JUCE then compiles the VST3 SDK's sources once, with the hosting
#     code, and the plug-in's VST3 client includes only the SDK's headers;
#   - the patched VST3 client header (cmake/PatchJuceVst3Client.cmake), which hosting and client both include;
#   - the plug-in's identity (JucePlugin_*), which some modules read (the accessibility name, for one): the
#     modules are compiled exactly as the plug-in would compile them itself.

include(${CMAKE_CURRENT_LIST_DIR}/PatchJuceVst3Client.cmake)

function(carvelle_add_juce_modules name)
    cmake_parse_arguments(arg "" "PLUGIN" "" ${ARGN})

    add_library(${name} STATIC)

    # Linked privately, the module targets' sources compile in this library and nowhere else; consumers get only
    # their link requirements (system libraries), and their headers and definitions through the lines below.
    target_link_libraries(${name} PRIVATE juce::juce_audio_utils juce::juce_dsp)
    # JUCE's optimisation flags (-O3), except in the fuzz build, which keeps its own.
    if(NOT CARVELLE_FUZZ)
        target_link_libraries(${name} PUBLIC juce::juce_recommended_config_flags)
    endif()
    # The system's libpng and libjpeg, which JUCE's own targets link on Linux (Debian's JUCE has its copies
    # removed); the Windows build brings static ones (cmake/WindowsCrossBuild.cmake).
    if(TARGET juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
        target_link_libraries(${name} PRIVATE juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
    endif()

    target_compile_definitions(${name} PUBLIC
        JUCE_USE_FLAC=0
        JUCE_USE_OGGVORBIS=0
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_PLUGINHOST_VST3=1)

    # The plug-in's identity, as juce_add_plugin gave it to the plug-in's own code; copied rather than read
    # through a generator expression, which would refer back to this library through the plug-in's links.
    get_target_property(plugin_definitions ${arg_PLUGIN} COMPILE_DEFINITIONS)
    list(FILTER plugin_definitions INCLUDE REGEX "^(JucePlugin_|JUCE_STANDALONE_APPLICATION=)")
    target_compile_definitions(${name} PRIVATE ${plugin_definitions})

    carvelle_patch_vst3_client(${name})

    # As the plug-in's own code is built: position-independent (it ends up in the VST3's shared library) and
    # hidden, so the bundle exports its entry points only.
    set_target_properties(${name} PROPERTIES
        POSITION_INDEPENDENT_CODE TRUE
        VISIBILITY_INLINES_HIDDEN TRUE
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden)

    # Consumers compile against the same headers (the patched one first) and module definitions.
    target_include_directories(${name} INTERFACE $<TARGET_PROPERTY:${name},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${name} INTERFACE
        "$<FILTER:$<TARGET_PROPERTY:${name},COMPILE_DEFINITIONS>,EXCLUDE,^(JucePlugin_|JUCE_STANDALONE_APPLICATION=)>")
endfunction()
