# The two libraries of a subsystem and the checks that keep them apart.
#
# Every subsystem has an engine library vimbo_<sub> (business code: data,
# rules, no widgets) and a window library vimbo_<sub>_ui (Qt Widgets classes);
# a folder may have only one of them. Engine libraries link neither Qt Widgets
# nor Qt Print Support and include none of their headers: the build fails
# otherwise.

# vimbo_add_subsystem(<sub> [LINKS libs...] [UI_LINKS libs...] [WINDOW_DIRS dirs...])
# The folder says the library: sources (.cpp, .h, .ui) below windows/ and below
# each of WINDOW_DIRS go to vimbo_<sub>_ui, the rest to vimbo_<sub>. Both link
# LINKS; the window library also links the engine library, UI_LINKS and Qt Widgets.
function(vimbo_add_subsystem sub)
  cmake_parse_arguments(ARG "" "" "LINKS;UI_LINKS;WINDOW_DIRS" ${ARGN})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  file(GLOB_RECURSE all CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h ${dir}/*.ui)
  set(engine "")
  set(windows "")
  foreach(f ${all})
    file(RELATIVE_PATH rel ${dir} ${f})
    set(window FALSE)
    foreach(w windows ${ARG_WINDOW_DIRS})
      if(rel MATCHES "^${w}/")
        set(window TRUE)
      endif()
    endforeach()
    if(window)
      list(APPEND windows ${f})
    else()
      list(APPEND engine ${f})
    endif()
  endforeach()
  if(engine)
    add_library(vimbo_${sub} STATIC ${engine})
    target_include_directories(vimbo_${sub} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(vimbo_${sub} PUBLIC ${ARG_LINKS})
  endif()
  if(windows)
    add_library(vimbo_${sub}_ui STATIC ${windows})
    # Tests drive generated form widgets by name.
    target_include_directories(vimbo_${sub}_ui PUBLIC ${PROJECT_SOURCE_DIR}/src
      ${CMAKE_CURRENT_BINARY_DIR}/vimbo_${sub}_ui_autogen/include)
    target_link_libraries(vimbo_${sub}_ui PUBLIC ${ARG_LINKS} ${ARG_UI_LINKS} Qt6::Widgets)
    if(TARGET vimbo_${sub})
      target_link_libraries(vimbo_${sub}_ui PUBLIC vimbo_${sub})
    endif()
  endif()
endfunction()

# The libraries a target links, followed through the program's own targets.
function(_vimbo_link_closure target out)
  set(seen "")
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue t)
    if(t IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${t})
    if(TARGET ${t})
      get_target_property(aliased ${t} ALIASED_TARGET)
      if(aliased)
        list(APPEND queue ${aliased})
      endif()
      get_target_property(type ${t} TYPE)
      set(props INTERFACE_LINK_LIBRARIES)
      if(NOT type STREQUAL "INTERFACE_LIBRARY")
        list(APPEND props LINK_LIBRARIES)
      endif()
      foreach(p ${props})
        get_target_property(libs ${t} ${p})
        if(libs)
          foreach(l ${libs})
            # Generator expressions of imported targets: keep the target names.
            string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" l "${l}")
            if(NOT l MATCHES "^\\$<")
              list(APPEND queue ${l})
            endif()
          endforeach()
        endif()
      endforeach()
    endif()
  endwhile()
  list(REMOVE_ITEM seen ${target})
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Fails the configuration when an engine library links a window module, and
# adds to each engine library a build step that fails when one of its sources
# includes a header of Qt Widgets or Qt Print Support. Writes the link closures
# to ${CMAKE_BINARY_DIR}/engine_links.txt for the build test.
function(vimbo_check_engine_layers)
  set(headers "")
  foreach(module Widgets PrintSupport)
    get_target_property(dirs Qt6::${module} INTERFACE_INCLUDE_DIRECTORIES)
    foreach(d ${dirs})
      if(d MATCHES "Qt${module}$")
        file(GLOB names RELATIVE ${d} ${d}/Q*)
        list(APPEND headers ${names})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES headers)
  set(headerFile ${CMAKE_BINARY_DIR}/window_headers.txt)
  string(REPLACE ";" "\n" text "${headers}")
  file(WRITE ${headerFile} "${text}\n")

  set(report "")
  foreach(lib ${ARGN})
    _vimbo_link_closure(${lib} closure)
    string(REPLACE ";" " " joined "${closure}")
    string(APPEND report "${lib}: ${joined}\n")
    foreach(dep ${closure})
      if(dep MATCHES "^Qt[0-9]*::(Widgets|PrintSupport)$")
        message(FATAL_ERROR "${lib} is an engine library and links ${dep}. "
                            "Windows belong in ${lib}_ui (a windows/ folder of the subsystem).")
      endif()
    endforeach()

    get_target_property(srcs ${lib} SOURCES)
    get_target_property(srcDir ${lib} SOURCE_DIR)
    set(files "")
    foreach(s ${srcs})
      if(NOT IS_ABSOLUTE ${s})
        set(s ${srcDir}/${s})
      endif()
      if(s MATCHES "\\.(cpp|h)$" AND NOT s MATCHES "_autogen/")
        list(APPEND files ${s})
        # The header of a source, when the target does not list it.
        string(REGEX REPLACE "\\.cpp$" ".h" h ${s})
        if(EXISTS ${h} AND NOT h IN_LIST srcs)
          list(APPEND files ${h})
        endif()
      endif()
    endforeach()
    list(REMOVE_DUPLICATES files)
    _vimbo_include_check(${lib} ${lib} "${files}" "includes no window headers"
                         -DHEADERS=${headerFile} -DLIBRARY=${lib})
  endforeach()
  file(WRITE ${CMAKE_BINARY_DIR}/engine_links.txt "${report}")
endfunction()

# A build step of <lib> named <id> that runs CheckEngineSources.cmake over
# files with the given -D arguments.
function(_vimbo_include_check lib id files what)
  set(listFile ${CMAKE_BINARY_DIR}/layercheck/${id}.sources)
  string(REPLACE ";" "\n" text "${files}")
  file(WRITE ${listFile} "${text}\n")
  set(stamp ${CMAKE_BINARY_DIR}/layercheck/${id}.ok)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DSOURCES=${listFile} ${ARGN}
            -P ${PROJECT_SOURCE_DIR}/cmake/CheckEngineSources.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${files} ${listFile} ${PROJECT_SOURCE_DIR}/cmake/CheckEngineSources.cmake
    COMMENT "Checking that ${id} ${what}"
    VERBATIM)
  add_custom_target(${id}_layercheck DEPENDS ${stamp})
  add_dependencies(${lib} ${id}_layercheck)
endfunction()

# vimbo_check_folder_layer(<library> <folder> ALLOW <header>...)
# Adds to <library> a build step that fails when a source below <folder>
# includes, in quotes, a header of the program other than its folder's own and
# those allowed (leaf helpers below every layer): the data layer (core/db)
# names no library above it.
function(vimbo_check_folder_layer lib folder)
  cmake_parse_arguments(ARG "" "" "ALLOW" ${ARGN})
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${folder}/*.cpp ${folder}/*.h)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/src ${folder})
  string(MAKE_C_IDENTIFIER "${rel}" id)
  string(REPLACE ";" "," allowed "${ARG_ALLOW}")
  _vimbo_include_check(${lib} ${id} "${files}" "includes nothing above it" -DOWN=${rel}/
                       -DALLOW=${allowed})
endfunction()
