# cmake -DSOURCES=<file listing sources> -DHEADERS=<file listing window headers>
#       [-DLIBRARY=<name>] -P CheckEngineSources.cmake
# Fails when a source includes a header of Qt Widgets or Qt Print Support.
#
# cmake -DSOURCES=<file listing sources> -DOWN=<folder prefix, "core/db/">
#       -DALLOW=<header,header,...> -P CheckEngineSources.cmake
# Fails when a source includes, in quotes, a header of the program that is
# neither below its own folder nor allowed.
cmake_minimum_required(VERSION 3.25)
set(forbidden "")
if(HEADERS)
  file(STRINGS ${HEADERS} forbidden)
endif()
string(REPLACE "," ";" allowed "${ALLOW}")
file(STRINGS ${SOURCES} sources)
get_filename_component(base ${SOURCES} DIRECTORY)
set(found "")
foreach(src ${sources})
  if(NOT IS_ABSOLUTE ${src})
    set(src ${base}/${src})
  endif()
  if(NOT EXISTS ${src})
    message(FATAL_ERROR "${src} is missing")
  endif()
  file(STRINGS ${src} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"].*$" "\\1" name "${line}")
    if(OWN)
      string(FIND "${name}" "${OWN}" at)
      if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"" AND NOT at EQUAL 0
         AND NOT name IN_LIST allowed)
        list(APPEND found "${src}: ${name}")
      endif()
    elseif(name MATCHES "^Qt(Widgets|PrintSupport)(/|$)" OR name IN_LIST forbidden)
      list(APPEND found "${src}: ${name}")
    endif()
  endforeach()
endforeach()
if(found AND OWN)
  string(REPLACE ";" "\n  " text "${found}")
  message(FATAL_ERROR "${OWN} includes headers of the layers above it (pass what it needs "
                      "through a hook the upper layer registers):\n  ${text}")
elseif(found)
  string(REPLACE ";" "\n  " text "${found}")
  message(FATAL_ERROR "The engine library ${LIBRARY} includes window headers "
                      "(move the file to the subsystem's window library):\n  ${text}")
endif()
