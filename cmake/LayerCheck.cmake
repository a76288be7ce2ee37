# Keeps the libraries in layers: each library of the project links only
# libraries of its own layer or below, so no library cycle can appear.
# A library's layer is that of the folder it is defined in; a folder without a
# layer (tests, tools, benchmarks) is not checked.

# Lowest first; a folder names the first one or two path segments of its
# libraries' source dir (two segments win: the relay stand-in in platform/vesk
# connects through net, so it sits above the rest of platform).
set(VANTREL_LAYERS
  "platform"
  "net,platform/vesk"
  "wsman"
  "cim"
  "core"
  "help"
  "commands,events,redirection"
  "app,viewer,launcher")

function(vantrel_layer_of target out)
  get_target_property(dir ${target} SOURCE_DIR)
  file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${dir})
  string(REGEX REPLACE "/.*" "" top "${relative}")
  string(REGEX REPLACE "^([^/]+/[^/]+)/.*" "\\1" two "${relative}")
  foreach(name IN ITEMS ${two} ${top})
    set(rank 0)
    foreach(layer IN LISTS VANTREL_LAYERS)
      string(REPLACE "," ";" folders "${layer}")
      if(name IN_LIST folders)
        set(${out} ${rank} PARENT_SCOPE)
        return()
      endif()
      math(EXPR rank "${rank} + 1")
    endforeach()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

function(vantrel_collect_libraries dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  set(libraries "")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(STATIC|SHARED|OBJECT|MODULE)_LIBRARY$")
      list(APPEND libraries ${target})
    endif()
  endforeach()
  get_property(children DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(child IN LISTS children)
    vantrel_collect_libraries(${child} found)
    list(APPEND libraries ${found})
  endforeach()
  set(${out} ${libraries} PARENT_SCOPE)
endfunction()

# Fails the configure step when a library links one of a higher layer.
function(vantrel_check_layers)
  vantrel_collect_libraries(${PROJECT_SOURCE_DIR} libraries)
  foreach(library IN LISTS libraries)
    vantrel_layer_of(${library} rank)
    if(rank STREQUAL "")
      continue()
    endif()
    get_target_property(links ${library} LINK_LIBRARIES)
    if(NOT links)
      continue()
    endif()
    foreach(link IN LISTS links)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      if(NOT TARGET ${link} OR NOT link IN_LIST libraries)
        continue()
      endif()
      vantrel_layer_of(${link} linkRank)
      if(NOT linkRank STREQUAL "" AND linkRank GREATER rank)
        message(FATAL_ERROR "${library} links ${link}, a library of a higher layer: "
                            "libraries link only their own layer or those below (cmake/LayerCheck.cmake)")
      endif()
    endforeach()
  endforeach()
endfunction()
