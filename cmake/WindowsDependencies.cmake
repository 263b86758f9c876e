# The libraries of the Windows build, from the static prefix that
# scripts/windows-deps builds. Each becomes the same target name the Linux
# build gets from pkg-config, so the rest of the tree does not tell them
# apart; the link lines are pkg-config's --static ones, and everything is
# linked -static so that the programs import nothing but Windows's own DLLs.
if(NOT KELMIRAPUT_WIN64_DEPS)
    message(FATAL_ERROR "KELMIRAPUT_WIN64_DEPS is not set: configure with "
        "-DKELMIRAPUT_WIN64_DEPS=$(scripts/windows-deps)")
endif()

# pkg-config's answers are cached; a new prefix (new source versions, a
# changed toolchain file) must ask again.
set(WINDOWS_PACKAGES GLFW GLEW SNDFILE SDL2 KISSFFT)
if(NOT "${KELMIRAPUT_WIN64_DEPS}" STREQUAL "${KELMIRAPUT_WIN64_DEPS_ASKED}")
    foreach(name ${WINDOWS_PACKAGES})
        unset(__pkg_config_checked_${name} CACHE)
    endforeach()
    set(KELMIRAPUT_WIN64_DEPS_ASKED ${KELMIRAPUT_WIN64_DEPS} CACHE INTERNAL "")
endif()

function(kelmiraput_static_package name module)
    pkg_check_modules(${name} REQUIRED ${module})
    # Libraries go after the objects on the link line (link options would go
    # before them, where a static library resolves nothing).
    set(directories)
    set(libraries)
    set(options)
    foreach(flag ${${name}_STATIC_LDFLAGS})
        if(flag MATCHES "^-L(.*)")
            list(APPEND directories ${CMAKE_MATCH_1})
        elseif(flag MATCHES "^-l(.*)")
            list(APPEND libraries ${CMAKE_MATCH_1})
        else()
            list(APPEND options ${flag})
        endif()
    endforeach()
    # SDL's flags would make a windowed (GUI) program with SDL's own main;
    # the show is a console program with its own.
    list(REMOVE_ITEM options -mwindows)
    list(REMOVE_ITEM libraries SDL2main mingw32)
    set(cflags ${${name}_STATIC_CFLAGS_OTHER})
    list(REMOVE_ITEM cflags -Dmain=SDL_main)
    add_library(PkgConfig::${name} INTERFACE IMPORTED GLOBAL)
    set_target_properties(PkgConfig::${name} PROPERTIES
        INTERFACE_INCLUDE_DIRECTORIES "${${name}_STATIC_INCLUDE_DIRS}"
        INTERFACE_COMPILE_OPTIONS "${cflags}"
        INTERFACE_LINK_DIRECTORIES "${directories}"
        INTERFACE_LINK_LIBRARIES "${libraries}"
        INTERFACE_LINK_OPTIONS "${options}")
endfunction()

kelmiraput_static_package(GLFW glfw3)
kelmiraput_static_package(GLEW glew)
kelmiraput_static_package(SNDFILE sndfile)
kelmiraput_static_package(SDL2 sdl2)
kelmiraput_static_package(KISSFFT kissfft-float)
# mpg123 (inside libsndfile) resolves paths with the shell's light API, and
# its .pc file does not say so.
set_property(TARGET PkgConfig::SNDFILE APPEND PROPERTY INTERFACE_LINK_LIBRARIES shlwapi)
# The static GLEW's declarations must not ask for a DLL; SDL must leave main
# alone (the programs have their own, and no SDL_main).
set_property(TARGET PkgConfig::GLEW APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS GLEW_STATIC)
set_property(TARGET PkgConfig::SDL2 APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS SDL_MAIN_HANDLED)

# Header-only libraries, copied into the prefix from the Linux -dev packages.
# stb's implementation is compiled in one file of ours (engine/gfx/StbImage.cpp).
foreach(header_only glm::glm CLI11::CLI11 PkgConfig::STB)
    add_library(${header_only} INTERFACE IMPORTED GLOBAL)
    set_target_properties(${header_only} PROPERTIES
        INTERFACE_INCLUDE_DIRECTORIES ${KELMIRAPUT_WIN64_DEPS}/include)
endforeach()

# Stripped in release builds: the zip carries the program, not its symbols.
add_link_options(-static $<$<CONFIG:Release>:-s>)
