# Makes a folder mirror another: every file of SOURCE is copied to TARGET
# when it is new or differs (so unchanged files keep their times), and every
# file or folder of TARGET that SOURCE does not have is removed, so a shader
# deleted or renamed in data/ is not read from a stale copy. The one
# exception is the compiled tracks the build writes into
# TARGET/science/sync_<name>.track: those named in KEEP_TRACKS (track names,
# comma-separated) stay, any other compiled track goes.
#   cmake -DSOURCE=DIR -DTARGET=DIR [-DKEEP_TRACKS=a,b] -P MirrorData.cmake
cmake_minimum_required(VERSION 3.22)

if(NOT IS_DIRECTORY "${SOURCE}" OR NOT TARGET)
    message(FATAL_ERROR "MirrorData: give -DSOURCE=<existing folder> and -DTARGET=<folder>")
endif()

set(kept)
string(REPLACE "," ";" tracks "${KEEP_TRACKS}")
foreach(track IN LISTS tracks)
    list(APPEND kept "science/sync_${track}.track")
endforeach()

file(GLOB_RECURSE wanted LIST_DIRECTORIES true RELATIVE "${SOURCE}" "${SOURCE}/*")
if(EXISTS "${TARGET}" AND NOT IS_DIRECTORY "${TARGET}")
    file(REMOVE "${TARGET}")
endif()
file(MAKE_DIRECTORY "${TARGET}")

# Remove first: a file may have become a folder of the same name or back.
file(GLOB_RECURSE present LIST_DIRECTORIES true RELATIVE "${TARGET}" "${TARGET}/*")
foreach(entry IN LISTS present)
    if(NOT EXISTS "${TARGET}/${entry}" AND NOT IS_SYMLINK "${TARGET}/${entry}")
        continue() # inside a folder already removed
    endif()
    if(entry IN_LIST kept OR (entry STREQUAL "science" AND kept))
        continue()
    endif()
    set(stale FALSE)
    if(NOT entry IN_LIST wanted)
        set(stale TRUE)
    elseif(IS_DIRECTORY "${TARGET}/${entry}" AND NOT IS_DIRECTORY "${SOURCE}/${entry}")
        set(stale TRUE)
    elseif(NOT IS_DIRECTORY "${TARGET}/${entry}" AND IS_DIRECTORY "${SOURCE}/${entry}")
        set(stale TRUE)
    endif()
    if(stale)
        file(REMOVE_RECURSE "${TARGET}/${entry}")
    endif()
endforeach()

foreach(entry IN LISTS wanted)
    if(IS_DIRECTORY "${SOURCE}/${entry}")
        file(MAKE_DIRECTORY "${TARGET}/${entry}")
    else()
        file(COPY_FILE "${SOURCE}/${entry}" "${TARGET}/${entry}" ONLY_IF_DIFFERENT)
    endif()
endforeach()
