# Link options that make a program linked statically against KOVA start faster and smaller.
#
# kova_program_start_up(TARGET)
#   - The C++ runtime is linked into the program: none of the system libraries a KOVA program
#     loads is C++, so loading, relocating and mapping all of libstdc++.so (about 1 MB resident)
#     buys nothing; the program keeps only the parts it calls. The library's operator new stays
#     the program's, as before.
#   - Relative relocations are packed (DT_RELR) where the linker and C library support it: a
#     position-independent program then carries a few hundred bytes of them instead of about
#     140 KB that the loader reads and applies at every start.
# Not for sanitizer builds, whose runtimes bring their own expectations about the C++ runtime.
include(CheckLinkerFlag)
check_linker_flag(CXX "-Wl,-z,pack-relative-relocs" KOVA_LINKER_PACKS_RELOCS)

function(kova_program_start_up target)
    if(KOVA_SANITIZE OR KOVA_FUZZ)
        return()
    endif()
    if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
    endif()
    if(KOVA_LINKER_PACKS_RELOCS)
        target_link_options(${target} PRIVATE -Wl,-z,pack-relative-relocs)
    endif()
endfunction()
