# Both kinds of each layer library from one compilation.
#
# A layer's static library (kova_base, ...) is what the tests, the programs and the benchmarks
# link. Its objects are position-independent, so that with KOVA_SHARED the shared library
# (target kova_base_shared, file libkova_base.so.MAJOR) is linked from the very same objects
# instead of compiling every source a second time.
#
# The shared library exports only the public interface named in cmake/kova.map; everything
# else stays local to it.

set(KOVA_EXPORT_MAP ${CMAKE_CURRENT_LIST_DIR}/kova.map)

# kova_library_kinds(NAME [SHARED_DEPS dep...] [PRIVATE_DEPS dep...])
#   NAME          the static library target, already made
#   SHARED_DEPS   other layers' shared targets the shared library links publicly
#   PRIVATE_DEPS  outside libraries only the shared library's own code uses
function(kova_library_kinds name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SHARED_DEPS;PRIVATE_DEPS")
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON EXPORT_NAME ${name}_static)
    # GCC would otherwise keep every global function open to interposition under -fPIC and
    # stop inlining them; the library never means its own functions to be replaced.
    target_compile_options(${name} PRIVATE -fno-semantic-interposition)
    install(TARGETS ${name} EXPORT KOVATargets
            ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
    if(NOT KOVA_SHARED)
        return()
    endif()

    add_library(${name}_shared SHARED $<TARGET_OBJECTS:${name}>)
    add_dependencies(${name}_shared ${name})
    set_target_properties(${name}_shared PROPERTIES
        OUTPUT_NAME ${name} EXPORT_NAME ${name}_shared
        VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR}
        LINK_DEPENDS ${KOVA_EXPORT_MAP}
        # The layers find each other beside themselves wherever the prefix is.
        INSTALL_RPATH "$ORIGIN")
    get_target_property(includes ${name} INTERFACE_INCLUDE_DIRECTORIES)
    target_include_directories(${name}_shared PUBLIC ${includes})
    target_compile_features(${name}_shared PUBLIC cxx_std_20)
    # Every reference must be resolved by the libraries named here, so that a symbol missing
    # from another layer's export list fails the build, not a program at start-up. (Sanitizer
    # runtimes come with the program, so instrumented builds leave their symbols open.)
    target_link_options(${name}_shared PRIVATE -Wl,--version-script=${KOVA_EXPORT_MAP})
    if(NOT KOVA_SANITIZE AND NOT KOVA_FUZZ)
        target_link_options(${name}_shared PRIVATE -Wl,--no-undefined)
    endif()
    target_link_libraries(${name}_shared PUBLIC ${arg_SHARED_DEPS}
                          PRIVATE ${arg_PRIVATE_DEPS} $<BUILD_INTERFACE:kova_flags>)
    install(TARGETS ${name}_shared EXPORT KOVATargets
            LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime
                    NAMELINK_COMPONENT dev)
endfunction()
